/*
 * Builds scenes and templates of game objects from JSON, as detached objects that the caller or
 * the world then takes over. stage reads a scene file, and stageText drives a SceneBuild to its
 * end; a SceneBuild can also be stepped under a budget to spread the work. Scenes and templates
 * both go through Builder, which creates the objects first and sets their fields second. An entry
 * or field that names a template calls templateNamed, which may build it and, in turn, the
 * templates it uses. The library remembers finished templates for one world at a time.
 */
#include "platform/data/SceneFiles.h"

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/data/ContentDir.h"
#include "platform/data/JsonText.h"

#include <limits>
#include <optional>
#include <span>


namespace kz {

namespace fs = std::filesystem;

namespace {
// Not owned: whoever calls setContent keeps the library alive for as long as it is set here.
ContentLibrary* currentLibrary = nullptr;

// On failure v may hold part of the new values, so callers report the error and do not use it.
bool readVec3(const Json& j, Vec3& v) {
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<float>();
    }
    // A number such as 1e300 is finite as a double but not as a float, so the test comes after the
    // conversion.
    return isFinite(v);
}
}  // namespace

ContentLibrary* content() { return currentLibrary; }
void setContent(ContentLibrary* library) { currentLibrary = library; }

// Builds one file's objects in two passes: first every object and component (so "#id" can
// point forwards), then the field values.
struct ContentLibrary::Builder {
    ContentLibrary& lib;
    World& world;
    // Held by reference: pending points into its values and fail looks up its lines, so the
    // document must outlive the builder and stay unchanged.
    const JsonDocument& doc;
    std::string file;
    // Owns the objects until the build is done; ids and pending only point at them and their
    // components. Dropping this list destroys a build that failed.
    std::vector<std::unique_ptr<GameObject>> all;  // roots first in file order, then the rest
    // Ids belong to one file. A template is built by a Builder of its own, so "#id" in a scene
    // does not find an id given inside a template's file.
    std::map<std::string, GameObject*, std::less<>> ids;
    struct PendingFields {
        Component* component;
        const Json* fields;
        std::string pointer;
    };
    // Grows in the first pass only. A template loaded while fields are being set collects its
    // entries in another Builder, so this list does not change under the loop that reads it.
    std::vector<PendingFields> pending;
    std::string error;

    // The pointer has to be spelled as the parser spelled it, keys escaped, for lineOf to find the
    // exact line. For a key that is missing, the line of the nearest recorded parent is given.
    bool fail(const std::string& pointer, const std::string& what) {
        error = fmt::format("{}:{}: {} (at {})", file, doc.lineOf(pointer), what, pointer.empty() ? "/" : pointer);
        return false;
    }

    // Makes one entry and, through values, its children; parent is null for a root. It returns
    // null once error is set, and the objects made up to then stay in `all`. The parser's limit on
    // nesting also bounds how deep this recursion goes within one file.
    GameObject* object(const Json& j, const std::string& ptr, Transform* parent, std::vector<GameObject*>& order) {
        if (!j.is_object()) return fail(ptr, "an object entry must be a JSON object"), nullptr;
        static const char* known[] = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                      "scale", "components", "children", "template", "overrides"};
        if (!knownKeys(j, ptr, known)) return nullptr;
        std::string name = "GameObject", templateName;
        if (!str(j, ptr, "name", name) || !str(j, ptr, "template", templateName)) return nullptr;
        GameObject* made = nullptr;
        if (!templateName.empty()) {
            // A template placed in the scene: a copy of its tree, then this entry's own values.
            std::string err;
            // The "@" may be left out: "@Coin" and "Coin" name the same template.
            const std::string_view tn = templateName.starts_with('@') ? std::string_view(templateName).substr(1)
                                                                       : std::string_view(templateName);
            GameObject* t = lib.templateNamed(tn, world, err);
            if (!t) return fail(ptr + "/template", err), nullptr;
            const size_t first = all.size();
            made = &world.copyDetached(*t, all);
            for (size_t i = first; i < all.size(); ++i) order.push_back(all[i].get());
            // Only a name given in the entry is set; the default would otherwise replace the one
            // the copy brought along.
            if (j.contains("name")) made->setName(name);
        } else {
            if (j.contains("overrides"))
                return fail(ptr + "/overrides", "only a placed template has \"overrides\""), nullptr;
            auto owned = world.makeDetached(name);
            made = owned.get();
            all.push_back(std::move(owned));
            order.push_back(made);
        }
        GameObject& go = *made;
        if (parent) go.transform().setParent(parent, false);
        if (!values(go, j, ptr, order, !templateName.empty())) return nullptr;
        // Runs after the entry's own values, so the fields of overrides are also queued, and later
        // set, after the entry's own.
        if (j.contains("overrides") && !overrides(go, j["overrides"], ptr + "/overrides", templateName, order))
            return nullptr;
        return &go;
    }

    // A misspelt key becomes an error with its line instead of being ignored without a word.
    bool knownKeys(const Json& j, const std::string& ptr, std::span<const char* const> known) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = false;
            for (const char* k : known) ok = ok || it.key() == k;
            if (!ok) return fail(ptr + "/" + pointerEscape(it.key()), "unknown key \"" + it.key() + "\"");
        }
        return true;
    }

    // An absent key is no error and leaves `out` with the caller's default; false means a value of
    // the wrong type.
    bool str(const Json& j, const std::string& ptr, const char* key, std::string& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_string()) return fail(ptr + "/" + key, std::string("\"") + key + "\" must be a string");
        out = j[key].get<std::string>();
        return true;
    }

    // Values of a placed template's parts, keyed by their path below its root:
    //   "overrides": {"Stars/Star2": {"components": [{"type": "Image", "fields": {...}}]}}
    // Each takes what an object entry takes except "name", "template" and "overrides".
    bool overrides(GameObject& root, const Json& map, const std::string& ptr, const std::string& templateName,
                   std::vector<GameObject*>& order) {
        if (!map.is_object())
            return fail(ptr, "\"overrides\" must map paths below the template's root to their values");
        static const char* known[] = {"id", "tag", "layer", "active", "position", "rotation", "scale", "components",
                                      "children"};
        for (auto it = map.begin(); it != map.end(); ++it) {
            // The key "Stars/Star2" becomes "Stars~1Star2" in the pointer, as the parser stored
            // it, while the search for the part uses the plain key.
            const std::string optr = ptr + "/" + pointerEscape(it.key());
            // An empty path would mean the root, whose values belong in the entry itself, so it is
            // refused like a part that does not exist.
            Transform* part = it.key().empty() ? nullptr : root.transform().find(it.key());
            if (!part)
                return fail(optr, "the template \"" + templateName + "\" has no part \"" + it.key() + "\"");
            if (!it->is_object()) return fail(optr, "an override must be a JSON object");
            if (!knownKeys(*it, optr, known)) return false;
            // The part came with the template, so its components are matched with the entries
            // rather than added again.
            if (!values(part->gameObject(), *it, optr, order, true)) return false;
        }
        return true;
    }

    // An entry's own values on an object: id, tag, layer, active flag, placement, components and
    // new children. On a part of a placed template (merge), a component entry sets the fields of a
    // component the template gave the object: the first entry of a type the first component of
    // that type, the second the second, and so on; entries beyond those add components.
    bool values(GameObject& go, const Json& j, const std::string& ptr, std::vector<GameObject*>& order, bool merge) {
        // For these three an empty string counts as not given, so a placed template keeps its own
        // tag and layer.
        std::string tag, layer, id;
        if (!str(j, ptr, "tag", tag) || !str(j, ptr, "layer", layer) || !str(j, ptr, "id", id)) return false;
        if (!tag.empty()) go.setTag(tag);
        if (!layer.empty()) {
            auto index = Layers::index(layer);
            if (!index) return fail(ptr + "/layer", "unknown layer \"" + layer + "\"");
            go.setLayer(*index);
        }
        if (!id.empty()) {
            // The first pass enters the id at once, so a second use is caught here, before it
            // could redirect references meant for the first object.
            if (ids.count(id)) return fail(ptr + "/id", "id \"" + id + "\" is used twice");
            ids[id] = &go;
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) return fail(ptr + "/active", "\"active\" must be true or false");
            go.setActive(j["active"].get<bool>());
        }
        // Each placement value is set only when the entry has it. A placed template with just
        // "position" keeps the rotation and scale of its copy.
        Vec3 v;
        if (j.contains("position")) {
            if (!readVec3(j["position"], v)) return fail(ptr + "/position", "\"position\" must be [x, y, z]");
            go.transform().setLocalPosition(v);
        }
        if (j.contains("rotation")) {
            if (!readVec3(j["rotation"], v)) return fail(ptr + "/rotation", "\"rotation\" must be Euler degrees [x, y, z]");
            go.transform().setLocalEulerAngles(v);
        }
        if (j.contains("scale")) {
            if (!readVec3(j["scale"], v)) return fail(ptr + "/scale", "\"scale\" must be [x, y, z]");
            go.transform().setLocalScale(v);
        }
        if (j.contains("components")) {
            const Json& list = j["components"];
            if (!list.is_array()) return fail(ptr + "/components", "\"components\" must be a list");
            // Collected before any entry is handled, so a component added by one entry is not
            // mistaken for the template's by a later one. Without merge the list stays empty and
            // each entry adds a component.
            std::vector<Component*> given;  // the template's, matched in order by type
            if (merge)
                for (const auto& c : go.components()) given.push_back(c.get());
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string cptr = ptr + "/components/" + std::to_string(i);
                if (!component(go, list[i], cptr, given)) return false;
            }
        }
        if (j.contains("children")) {
            const Json& list = j["children"];
            if (!list.is_array()) return fail(ptr + "/children", "\"children\" must be a list");
            // Each child goes back through object with this object as its parent. Its pointer
            // carries on from here, for example "/objects/0/children/2", so errors deep in the
            // tree still find their line.
            for (size_t i = 0; i < list.size(); ++i)
                if (!object(list[i], ptr + "/children/" + std::to_string(i), &go.transform(), order)) return false;
        }
        return true;
    }

    // `given`: components the template gave the object and no entry has taken yet.
    bool component(GameObject& go, const Json& j, const std::string& ptr, std::vector<Component*>& given) {
        if (!j.is_object()) return fail(ptr, "a component entry must be a JSON object");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                return fail(ptr + "/" + pointerEscape(it.key()), "unknown key \"" + it.key() + "\"");
        if (!j.contains("type") || !j["type"].is_string()) return fail(ptr, "a component needs a \"type\" name");
        const std::string typeName = j["type"].get<std::string>();
        const TypeInfo* type = registry().find(typeName);
        if (!type) return fail(ptr + "/type", "unknown component type \"" + typeName + "\"");
        // A component that is taken leaves the list. If the template gave two of a type and there
        // are three entries for it, the first entry sets the first, the second the second, and the
        // third finds none and adds one. Types are compared by the address of their TypeInfo.
        Component* c = nullptr;
        for (auto it = given.begin(); it != given.end(); ++it)
            if (&(*it)->type() == type) {
                c = *it;
                given.erase(it);
                break;
            }
        if (!c) c = go.addComponent(*type);
        if (j.contains("enabled")) {
            if (!j["enabled"].is_boolean()) return fail(ptr + "/enabled", "\"enabled\" must be true or false");
            c->setEnabled(j["enabled"].get<bool>());
        }
        if (j.contains("fields")) {
            if (!j["fields"].is_object()) return fail(ptr + "/fields", "\"fields\" must be a JSON object");
            // Only noted here, since a field may refer to an object further down the file that
            // does not exist yet. The stored address leads into the document, not to a copy.
            pending.push_back({c, &j["fields"], ptr + "/fields"});
        }
        return true;
    }

    // Gives fields the means to turn text into objects and asset paths. The first function holds a
    // pointer to this builder, so the context must not be used after the builder is gone.
    LoadContext context() {
        LoadContext ctx;
        ctx.resolveObject = [this](std::string_view ref, std::string& err) -> GameObject* {
            if (ref.starts_with("#")) {
                const std::string_view body = ref.substr(1);
                // For "#door/Handle" the body is "door/Handle", slash is 4, the id is "door" and
                // the path below it "Handle". Without a slash substr takes the whole body as the
                // id.
                const size_t slash = body.find('/');
                const std::string_view id = body.substr(0, slash);
                auto it = ids.find(id);
                if (it == ids.end()) {
                    err = "no object with id \"" + std::string(id) + "\" in this file";
                    return nullptr;
                }
                if (slash == std::string_view::npos) return it->second;
                Transform* below = it->second->transform().find(body.substr(slash + 1));
                if (!below) {
                    err = "\"" + std::string(id) + "\" has no child \"" + std::string(body.substr(slash + 1)) + "\"";
                    return nullptr;
                }
                return &below->gameObject();
            }
            // Yields the kept template itself, not a copy as a placed template does, and builds it
            // now if it is not there yet.
            if (ref.starts_with("@")) return lib.templateNamed(ref.substr(1), world, err);
            err = "a reference is \"#id\" or \"@Template\", not \"" + std::string(ref) + "\"";
            return nullptr;
        };
        // The path is checked through contentPath but handed back as the file wrote it, not as a
        // place on disk. An empty string tells the field that it failed.
        ctx.resolveAsset = [](std::string_view path, std::string& err) -> std::string {
            auto p = contentPath(path, err);
            return p ? std::string(path) : std::string();
        };
        return ctx;
    }

    // The field values of one component entry.
    bool fieldsOf(const PendingFields& p, LoadContext& ctx) {
        const TypeInfo& type = p.component->type();
        for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
            const std::string fptr = p.pointer + "/" + pointerEscape(it.key());
            const FieldInfo* f = type.field(it.key());
            // A field that exists but is not marked configured gets the same message as an unknown
            // one.
            if (!f || !f->configured)
                return fail(fptr, "component " + type.name + " has no field \"" + it.key() + "\"");
            std::string err;
            if (!f->set(*p.component, *it, ctx, err)) return fail(fptr, type.name + "." + it.key() + ": " + err);
        }
        return true;
    }

    // Sets all pending entries in one go, as buildTemplate needs it. A SceneBuild calls fieldsOf
    // itself, one entry per step, to be able to pause between them.
    bool fields() {
        LoadContext ctx = context();
        for (const PendingFields& p : pending)
            if (!fieldsOf(p, ctx)) return false;
        return true;
    }
};

ContentLibrary::ContentLibrary(fs::path contentDir) : dir_(std::move(contentDir)) {}

// Names are turned into file names, so separators, a leading dot and ".." are refused and a name
// cannot spell a path into another folder. "Level 2-b.v1" passes; "../Level" and ".Level" do not.
bool ContentLibrary::validName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    // unsigned char, because isalnum is undefined for the negative values a plain char can have.
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == ' ' || c == '.')) return false;
    return name.find("..") == std::string_view::npos;
}

bool ContentLibrary::exists(std::string_view scene) const {
    std::error_code ec;
    // The name is checked first, so a bad one is never looked up on disk. With the error_code form
    // a missing folder gives false instead of an exception.
    return validName(scene) && fs::is_regular_file(dir_ / "scenes" / (std::string(scene) + ".json"), ec);
}

std::vector<std::string> ContentLibrary::sceneNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    // If the folder cannot be opened, ec is set and the iterator starts at its end, so the list
    // comes back empty.
    for (const auto& e : fs::directory_iterator(dir_ / "scenes", ec))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    // A directory is listed in no fixed order; sorting makes the result the same each time.
    std::sort(names.begin(), names.end());
    return names;
}

bool ContentLibrary::stage(std::string_view scene, World& world, StagedScene& out, std::string& error) {
    if (!validName(scene)) {
        error = "\"" + std::string(scene) + "\" is not a scene name";
        return false;
    }
    const fs::path file = dir_ / "scenes" / (std::string(scene) + ".json");
    std::string text;
    if (!exists(scene)) {
        error = "there is no scene \"" + std::string(scene) + "\" (no file " + file.string() + ")";
        return false;
    }
    if (!readTextFile(file, text, error)) return false;
    if (!stageText(file.string(), text, world, out, error)) return false;
    // The name inside the file has to agree with the one asked for. This is known only after the
    // build, so the finished objects are dropped again.
    if (out.name != scene) {
        error = fmt::format("{}: the file names the scene \"{}\", not \"{}\"", file.string(), out.name, scene);
        out.objects.clear();
        return false;
    }
    return true;
}

bool ContentLibrary::stageText(std::string_view fileLabel, std::string_view text, World& world, StagedScene& out,
                               std::string& error) {
    JsonDocument doc;
    std::string perr;
    if (!parseJsonText(text, doc, perr)) {
        error = std::string(fileLabel) + ":" + perr;
        return false;
    }
    // The build takes over the document, because its objects' pending fields point into it until
    // the last step.
    SceneBuild build(*this, world, std::string(fileLabel), std::move(doc));
    StagingBudget all;
    // Enough units for a single call of step to run until the scene is ready or has failed.
    all.units = std::numeric_limits<int>::max();
    if (build.step(all) != SceneStaging::Status::Ready) return error = build.error(), false;
    out = std::move(build.result());
    return true;
}

// ---------------------------------------------------------------- SceneBuild

struct SceneBuild::Impl {
    // Declared before b, since members are initialised in this order and b binds a reference to
    // this member.
    JsonDocument doc;
    ContentLibrary::Builder b;
    std::vector<GameObject*> order, roots;
    // Where the next step goes on; they carry the progress of the build from one call to the next.
    size_t rootsTotal = 0, rootsDone = 0, fieldsDone = 0;
    bool checked = false;
    SceneStaging::Status status = SceneStaging::Status::Working;
    std::optional<LoadContext> ctx;
    StagedScene out;

    Impl(ContentLibrary& lib, World& world, std::string label, JsonDocument d)
        : doc(std::move(d)), b{lib, world, doc, std::move(label), {}, {}, {}, {}} {}

    // Destroys the objects made so far. ids and pending in b still point at them, but the Failed
    // status keeps step from going on to use them. The message stays in b.error.
    SceneStaging::Status failed() {
        status = SceneStaging::Status::Failed;
        b.all.clear();
        out.objects.clear();
        return status;
    }

    // The file's outline: a scene name and a list of objects.
    bool check() {
        const Json& j = doc.value;
        if (!j.is_object() || !j.contains("scene") || !j["scene"].is_string())
            return b.fail("", "a scene file is {\"scene\": name, \"objects\": [...]}");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "scene" && it.key() != "objects")
                return b.fail("/" + pointerEscape(it.key()), "unknown key \"" + it.key() + "\"");
        // The list may be absent: rootsTotal then stays 0 and the scene is ready without objects.
        if (j.contains("objects")) {
            if (!j["objects"].is_array()) return b.fail("/objects", "\"objects\" must be a list");
            rootsTotal = j["objects"].size();
        }
        out.name = j["scene"].get<std::string>();
        return true;
    }

    // Each round asks the budget once and does one piece of work: the outline check, one root with
    // its whole subtree, the fields of one component entry, or the final sorting. With 3 roots and
    // 5 pending entries that makes 1 + 3 + 5 + 1 = 10 rounds. When the budget gives no more, the
    // next call goes on from there; once Ready or Failed, a call just returns the status.
    SceneStaging::Status step(StagingBudget& budget) {
        while (status == SceneStaging::Status::Working && budget.take()) {
            if (!checked) {
                checked = true;
                if (!check()) return failed();
            } else if (rootsDone < rootsTotal) {
                // A root is built whole within one round, so a large subtree is not split over
                // several calls.
                const size_t i = rootsDone++;
                GameObject* root = b.object(doc.value["objects"][i], "/objects/" + std::to_string(i), nullptr, order);
                if (!root) return failed();
                roots.push_back(root);
            } else if (fieldsDone < b.pending.size()) {
                // Reached only when the last root is built, so "#id" can find any object of the
                // file. The context is made once and kept for the later steps.
                if (!ctx) ctx = b.context();
                if (!b.fieldsOf(b.pending[fieldsDone++], *ctx)) return failed();
            } else {
                // Roots first in file order, then the children.
                std::vector<std::unique_ptr<GameObject>> sorted;
                // b.all is in order of creation, so children stand between the roots: A, A1, B, B1
                // becomes A, B, A1, B1. A pointer that is moved out leaves null behind, which no
                // later root matches.
                for (GameObject* r : roots)
                    for (auto& o : b.all)
                        if (o.get() == r) sorted.push_back(std::move(o));
                // What is not null by now is a child; children keep their order of creation.
                for (auto& o : b.all)
                    if (o) sorted.push_back(std::move(o));
                out.objects = std::move(sorted);
                status = SceneStaging::Status::Ready;
            }
        }
        return status;
    }
};

SceneBuild::SceneBuild(ContentLibrary& library, World& world, std::string fileLabel, JsonDocument doc)
    : impl_(std::make_unique<Impl>(library, world, std::move(fileLabel), std::move(doc))) {}
SceneBuild::~SceneBuild() = default;

SceneStaging::Status SceneBuild::step(StagingBudget& budget) { return impl_->step(budget); }

float SceneBuild::progress() const {
    const Impl& i = *impl_;
    if (i.status == SceneStaging::Status::Ready) return 1;
    if (!i.checked) return 0;
    // Objects take most of the work; component fields the rest.
    const float objects = i.rootsTotal ? static_cast<float>(i.rootsDone) / static_cast<float>(i.rootsTotal) : 1.f;
    const float fields =
        i.b.pending.empty() ? 0.f : static_cast<float>(i.fieldsDone) / static_cast<float>(i.b.pending.size());
    // With 2 of 4 roots done this gives 0.6 * 0.5 = 0.3; with all roots and 3 of 6 entries done,
    // 0.6 + 0.39 * 0.5 = 0.795. Fields count only after the last root, because pending still grows
    // until then. 1 is kept for Ready, as the sorting is still to come.
    return std::min(0.99f, 0.6f * objects + (i.rootsDone == i.rootsTotal ? 0.39f * fields : 0.f));
}

const std::string& SceneBuild::error() const { return impl_->b.error; }
// Holds the objects only after step has returned Ready. It is a reference into the build, so take
// the scene out before the build is destroyed.
StagedScene& SceneBuild::result() { return impl_->out; }

// Looks first among the kept templates, then at offered documents and last on disk. The object
// returned belongs to the world and is shared by all who ask for this name.
GameObject* ContentLibrary::templateNamed(std::string_view name, World& world, std::string& error) {
    if (templatesWorld_ != &world) {  // a new world (tests) starts with no templates
        templates_.clear();
        templatesWorld_ = &world;
    }
    // A template the world has let go of (all objects destroyed) is read again.
    if (auto it = templates_.find(name); it != templates_.end()) {
        if (GameObject* kept = it->second.get()) return kept;
        templates_.erase(it);
    }
    if (!validName(name)) {
        error = "\"" + std::string(name) + "\" is not a template name";
        return nullptr;
    }
    // These are the templates being built right now. They are not in templates_ before they are
    // finished, so if A places B and B places A, only this check stops the two from loading each
    // other without end.
    for (const auto& n : loadingTemplates_)
        if (n == name) {
            error = "template \"" + std::string(name) + "\" refers to itself";
            return nullptr;
        }
    const fs::path file = dir_ / "templates" / (std::string(name) + ".json");
    JsonDocument doc;
    if (auto offered = offeredTemplates_.find(name); offered != offeredTemplates_.end()) {
        // Read and parsed already, off the main thread, by a background load.
        doc = std::move(*offered->second);
        // The content was moved out, so an offer serves once, even if the build then fails. A
        // later request reads the file unless a new document is offered.
        offeredTemplates_.erase(offered);
    } else {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            error = "there is no template \"" + std::string(name) + "\" (no file " + file.string() + ")";
            return nullptr;
        }
        if (!readJsonFile(file, doc, error)) return nullptr;
    }
    return buildTemplate(file.string(), doc, name, world, error);
}

GameObject* ContentLibrary::templateText(std::string_view fileLabel, std::string_view text, World& world,
                                         std::string& error) {
    // Kept templates belong to one world, so another world starts with an empty list, as in
    // templateNamed.
    if (templatesWorld_ != &world) {
        templates_.clear();
        templatesWorld_ = &world;
    }
    JsonDocument doc;
    std::string perr;
    if (!parseJsonText(text, doc, perr)) {
        error = std::string(fileLabel) + ":" + perr;
        return nullptr;
    }
    const Json& j = doc.value;
    // The text itself says what it is called, and the name is needed before the build to look for
    // circles. A missing name or one that is not a string ends in the error below.
    const std::string name = j.is_object() && j.contains("template") && j["template"].is_string()
                                 ? j["template"].get<std::string>()
                                 : std::string();
    if (!validName(name)) {
        error = fmt::format("{}: \"template\" must give a template name", fileLabel);
        return nullptr;
    }
    for (const auto& n : loadingTemplates_)
        if (n == name) {
            error = "template \"" + name + "\" refers to itself";
            return nullptr;
        }
    // No kept template is looked up first: the text is built on each call, and the result takes
    // the place of an earlier template of that name.
    return buildTemplate(std::string(fileLabel), doc, name, world, error);
}

GameObject* ContentLibrary::buildTemplate(const std::string& fileLabel, const JsonDocument& doc, std::string_view name,
                                          World& world, std::string& error) {
    // The name stays listed through both passes, so a field inside the template that refers to the
    // template itself is caught as well as a child that places it.
    loadingTemplates_.push_back(std::string(name));
    // Takes the name off on each way out, early returns included. Nested builds remove theirs
    // before they return, so the last name is this build's own.
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{loadingTemplates_};
    Builder b{*this, world, doc, fileLabel, {}, {}, {}, {}};
    const Json& j = doc.value;
    if (!j.is_object() || !j.contains("template") || !j["template"].is_string() || !j.contains("object")) {
        b.fail("", "a template file is {\"template\": name, \"object\": {...}}");
        error = b.error;
        return nullptr;
    }
    // The kept template is found by the name asked for, so a file that calls itself something else
    // is refused rather than kept under the wrong name.
    if (j["template"].get<std::string>() != name) {
        error = fmt::format("{}: the file names the template \"{}\", not \"{}\"", fileLabel,
                            j["template"].get<std::string>(), name);
        return nullptr;
    }
    std::vector<GameObject*> order;
    GameObject* root = b.object(j["object"], "/object", nullptr, order);
    // On failure the builder destroys its objects on return and templates_ is left alone, so the
    // next request starts afresh.
    if (!root || !b.fields()) {
        error = b.error;
        return nullptr;
    }
    // The world takes over the objects. templates_ gets just a Ref, by which templateNamed can
    // tell later that the object has gone.
    GameObject& kept = world.keepTemplate(std::move(b.all), std::string(name));
    templates_[std::string(name)] = Ref<GameObject>(&kept);
    return &kept;
}

// A null document is ignored, and a second offer under the same name replaces the first. Nothing
// is built until templateNamed asks for the name.
void ContentLibrary::offerTemplateDocument(std::string name, std::shared_ptr<JsonDocument> doc) {
    if (doc) offeredTemplates_[std::move(name)] = std::move(doc);
}

// Drops an offer that has not been used. A name without one, perhaps because templateNamed has
// used it up, is no error.
void ContentLibrary::withdrawTemplateDocument(std::string_view name) {
    if (auto it = offeredTemplates_.find(name); it != offeredTemplates_.end()) offeredTemplates_.erase(it);
}

std::vector<std::string> ContentLibrary::loadedTemplateNames(const World& world) const {
    std::vector<std::string> names;
    // The list belongs to the world last used for building; for any other world there is nothing
    // to name.
    if (templatesWorld_ != &world) return names;
    for (const auto& [name, kept] : templates_)
        if (kept.get()) names.push_back(name);
    return names;
}

bool ContentLibrary::loadLayerNames(std::string& error) const {
    const fs::path file = dir_ / "layers.json";
    std::error_code ec;
    // The file is optional: without it the call succeeds and the layer names stay as they are.
    if (!fs::is_regular_file(file, ec)) return true;
    JsonDocument doc;
    if (!readJsonFile(file, doc, error)) return false;
    const Json& j = doc.value;
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array()) {
        error = file.string() + ": expected {\"layers\": [names]}";
        return false;
    }
    // Collected in full before Layers::set is called, so a wrong entry further down leaves the
    // current layers untouched.
    std::vector<std::string> names;
    for (const auto& n : j["layers"]) {
        if (!n.is_string()) {
            error = file.string() + ": layer names must be strings";
            return false;
        }
        names.push_back(n.get<std::string>());
    }
    if (!Layers::set(names, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

}  // namespace kz
