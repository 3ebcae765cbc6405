/*
 * Loads the style sheet, turns its roles into plain field values and writes those onto an
 * element's components. loadedSheet first flattens the "like" chains with resolveRole and then
 * replaces the "$" names with substitute, so applyUiStyle only has to look up a role and set its
 * parts through the reflected fields. The sheet is one shared static, kept together with its error
 * until the content folder changes or reloadUiStyle clears it.
 */
#include "platform/ui/UiStyle.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/ContentDir.h"
#include "platform/data/JsonText.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <map>
#include <optional>
#include <set>

namespace kz {

namespace {

// A sheet that failed to load is also marked loaded; error then holds the reason and roles stays
// empty.
struct Sheet {
    std::filesystem::path file;
    bool loaded = false;
    std::string error;
    std::map<std::string, Json, std::less<>> roles;  // "like" and "$names" resolved
};

Sheet& sheet() {
    static Sheet s;
    return s;
}

// Replaces "$name" strings by the colour set's or the sizes' entry.
bool substitute(Json& v, const Json& colours, const Json& sizes, std::string& error) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (!s.starts_with('$')) return true;
        const std::string name = s.substr(1);
        // Colours are looked up first, so a name found in both takes the colour. The entry
        // replaces the string with its own type, "$title" becoming the number 60 for example, and
        // is not itself searched for further names.
        if (colours.contains(name)) v = colours[name];
        else if (sizes.contains(name)) v = sizes[name];
        else return error = "\"" + s + "\" is in neither the colours nor the sizes", false;
        return true;
    }
    if (v.is_object() || v.is_array())
        for (auto& x : v)
            if (!substitute(x, colours, sizes, error)) return false;
    return true;
}

// Resolves the base role before the role's own parts. Finished roles are kept in done, so a base
// shared by several is worked out once. visiting holds the names on the current chain: if a is
// like b and b is like a, the second visit to a fails the insert and gives an error instead of
// endless recursion.
bool resolveRole(const std::string& name, const Json& all, std::map<std::string, Json, std::less<>>& done,
                 std::set<std::string>& visiting, std::string& error) {
    if (done.count(name)) return true;
    if (!all.contains(name) || !all[name].is_object()) return error = "no role \"" + name + "\"", false;
    if (!visiting.insert(name).second) return error = "role \"" + name + "\" is like itself", false;
    Json out = Json::object();
    const Json& own = all[name];
    if (own.contains("like")) {
        if (!own["like"].is_string()) return error = "role \"" + name + "\": \"like\" names a role", false;
        const std::string base = own["like"].get<std::string>();
        if (!resolveRole(base, all, done, visiting, error)) return false;
        out = done[base];
    }
    for (auto it = own.begin(); it != own.end(); ++it) {
        if (it.key() == "like") continue;
        if (it.key() != "image" && it.key() != "label" && it.key() != "labels" && it.key() != "widget")
            return error = "role \"" + name + "\": unknown part \"" + it.key() + "\" (image, label, labels, widget)", false;
        if (!it->is_object()) return error = "role \"" + name + "\": \"" + it.key() + "\" is a set of fields", false;
        if (!out.contains(it.key())) out[it.key()] = Json::object();
        // Merged field by field: a role that sets only the image's color keeps the sprite and
        // border of its base.
        for (auto f = it->begin(); f != it->end(); ++f) out[it.key()][f.key()] = *f;
    }
    done[name] = std::move(out);
    return true;
}

const Sheet& loadedSheet() {
    Sheet& s = sheet();
    const std::filesystem::path file = contentDir() / "ui" / "style.json";
    if (s.loaded && s.file == file) return s;
    s = Sheet{};
    s.file = file;
    // Set before the file is read, so a failed load is remembered and not tried again for each
    // element.
    s.loaded = true;
    JsonDocument doc;
    std::string error;
    if (!readJsonFile(file, doc, error)) {
        s.error = error;
        return s;
    }
    const Json colours = doc.value.value("colours", Json::object()), sizes = doc.value.value("sizes", Json::object());
    const Json roles = doc.value.value("roles", Json::object());
    std::map<std::string, Json, std::less<>> done;
    for (auto it = roles.begin(); it != roles.end(); ++it) {
        std::set<std::string> visiting;
        if (!resolveRole(it.key(), roles, done, visiting, error)) {
            s.error = file.string() + ": " + error;
            return s;
        }
    }
    for (auto& [name, role] : done)
        if (!substitute(role, colours, sizes, error)) {
            s.error = file.string() + ": role \"" + name + "\": " + error;
            return s;
        }
    // Handed over only once each role has resolved; one bad role leaves the whole sheet without
    // roles.
    s.roles = std::move(done);
    return s;
}

// Stops at the first field that fails. Fields set before it keep their new values.
bool setFields(Component& c, const Json& fields, const std::string& where, std::string& error) {
    LoadContext ctx;
    // Only checks the path with contentPath and gives it back unchanged; an empty string stands
    // for a failure.
    ctx.resolveAsset = [](std::string_view path, std::string& err) -> std::string {
        auto p = contentPath(path, err);
        return p ? std::string(path) : std::string();
    };
    ctx.resolveObject = [](std::string_view, std::string& err) -> GameObject* {
        err = "a style cannot point at objects";
        return nullptr;
    };
    const TypeInfo& type = c.type();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldInfo* f = type.field(it.key());
        // A field that exists but is not marked configured is refused like a missing one.
        if (!f || !f->configured) return error = where + ": " + type.name + " has no field \"" + it.key() + "\"", false;
        std::string err;
        if (!f->set(c, *it, ctx, err)) return error = where + ": " + type.name + "." + it.key() + ": " + err, false;
    }
    return true;
}

// The cast also finds derived types. Dead components are passed over, disabled ones are not.
template <typename T>
T* componentOf(GameObject& go) {
    for (const auto& c : go.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
    return nullptr;
}

}  // namespace

// Applies image, label, labels and widget in that order and returns at the first failure, leaving
// the earlier parts applied. A role with an image or a label needs that component on the element
// itself. The labels part reaches direct children only and passes over those without a label.
bool applyUiStyle(GameObject& go, std::string_view roleName, std::string& error) {
    const Sheet& s = loadedSheet();
    if (!s.error.empty()) return error = s.error, false;
    auto it = s.roles.find(roleName);
    if (it == s.roles.end()) return error = "no UI style role \"" + std::string(roleName) + "\"", false;
    const Json& role = it->second;
    const std::string where = "\"" + go.path() + "\" (" + std::string(roleName) + ")";
    if (role.contains("image")) {
        Image* img = componentOf<Image>(go);
        if (!img) return error = where + ": no image to style", false;
        if (!setFields(*img, role["image"], where, error)) return false;
    }
    if (role.contains("label")) {
        TextLabel* label = componentOf<TextLabel>(go);
        if (!label) return error = where + ": no label to style", false;
        if (!setFields(*label, role["label"], where, error)) return false;
    }
    if (role.contains("labels"))
        for (Transform* child : go.transform().children())
            if (TextLabel* label = componentOf<TextLabel>(child->gameObject()))
                if (!setFields(*label, role["labels"], where, error)) return false;
    // A button-looking element may take its presses another way (an event trigger): the state
    // colours are for widgets that have them.
    if (role.contains("widget"))
        if (Selectable* widget = componentOf<Selectable>(go))
            if (!setFields(*widget, role["widget"], where, error)) return false;
    return true;
}

std::vector<std::string> uiStyleRoles() {
    std::vector<std::string> out;
    for (const auto& [name, role] : loadedSheet().roles) out.push_back(name);
    return out;
}

// Elements already styled keep their values until the style is applied to them again.
void reloadUiStyle() { sheet() = Sheet{}; }

void UiStyle::onCreate() {
    std::string error;
    if (!applyUiStyle(gameObject(), role, error)) log::error("UI style: {}", error);
}

void UiStyle::reflect(TypeBuilder<UiStyle>& t) { t.field("role", &UiStyle::role); }

KZ_REGISTER_COMPONENT(UiStyle);

}  // namespace kz
