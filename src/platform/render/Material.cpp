/*
 * Resolves material properties by trying the material's own maps, then process-wide globals, then
 * a fixed table of built-in shaders. That table also decides which shader names are accepted and
 * which draw queue applies when a material sets none. Scene data enters through the field traits:
 * a string goes to materialAsset, which reads, parses and caches the file, while an object goes
 * straight to Material::fromJson. The globals and the asset cache are function-local statics that
 * last until the program ends.
 */
#include "platform/render/Material.h"

#include "platform/core/FieldTraits.h"
#include "platform/data/AssetFiles.h"
#include "platform/data/JsonText.h"

#include <fstream>
#include <iterator>

namespace kz {

namespace {

// Textures are listed by name only, for hasProperty, since they have no default value. Vectors
// have no list at all, so getVector reads the colour defaults instead.
struct ShaderDefaults {
    std::string name;
    int queue;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> floats;
    std::vector<std::string> textures;
};

// Built on the first call, so it is ready even for a Material constructed during static
// initialisation. It never changes afterwards, which is why defaultsOf can hand out pointers into
// it.
const std::vector<ShaderDefaults>& shaderTable() {
    static const std::vector<ShaderDefaults> t = [] {
        const Color white{1, 1, 1, 1};
        std::vector<ShaderDefaults> v;
        // "_DetailTex" repeated "_DetailScale" times over the map (0: none), near the camera:
        // it fades out towards "_DetailDistance" metres.
        ShaderDefaults lit{"lit", 2000,
                           {{"_Color", white}, {"_BaseColor", white}, {"_EmissionColor", {0, 0, 0, 1}}},
                           {{"_Glossiness", 0.5f}, {"_DetailScale", 0.f}, {"_DetailDistance", 100.f}},
                           {"_MainTex", "_DetailTex"}};
        v.push_back(lit);
        v.push_back({"unlit", 2000, {{"_Color", white}, {"_TintColor", white}}, {}, {"_MainTex"}});
        v.push_back({"particleAdditive", 3000, {{"_TintColor", white}}, {}, {"_MainTex"}});
        v.push_back({"particleAlpha", 3000, {{"_TintColor", white}}, {}, {"_MainTex"}});
        // A copy of lit, so a property added to lit above appears here too. push_back has already
        // copied lit, so the four additions below do not reach it.
        ShaderDefaults dissolve = lit;
        dissolve.name = "dissolve";
        dissolve.colors["_EdgeColor"] = {1, 0.45f, 0.1f, 1};
        dissolve.floats["_DissolveAmount"] = 0;
        dissolve.floats["_EdgeWidth"] = 0.05f;
        dissolve.floats["_NoiseScale"] = 4;
        v.push_back(dissolve);
        v.push_back({"skybox",
                     1000,
                     {{"_SkyColor", {0.25f, 0.45f, 0.8f, 1}},
                      {"_HorizonColor", {0.75f, 0.85f, 0.95f, 1}},
                      {"_GroundColor", {0.2f, 0.2f, 0.22f, 1}},
                      {"_Tint", white}},
                     {{"_Exposure", 1}, {"_Rotation", 0}},
                     {"_MainTex"}});
        return v;
    }();
    return t;
}

const ShaderDefaults* defaultsOf(std::string_view shader) {
    for (const auto& s : shaderTable())
        if (s.name == shader) return &s;
    return nullptr;
}

struct Globals {
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Vec4, std::less<>> vectors;
    std::map<std::string, TextureRef, std::less<>> textures;
};
Globals& globals() {
    static Globals g;
    return g;
}

// Keyed by the path exactly as the caller wrote it, so two spellings give two materials. Entries
// own their material and nothing here removes them, so an asset outlives its last user.
std::map<std::string, MaterialRef, std::less<>>& assetCache() {
    static std::map<std::string, MaterialRef, std::less<>> c;
    return c;
}

Json colorJson(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }

}  // namespace

// An unknown name falls back to lit without an error; setShader is the way to find out. The
// condition is evaluated before the move, so the check still sees the name.
Material::Material(std::string shader) : shader_(isKnownShader(shader) ? std::move(shader) : std::string("lit")) {}

std::shared_ptr<Material> Material::instanceCopy() const {
    auto m = std::make_shared<Material>(*this);
    m->name = (name.empty() ? shader_ : name) + " (Instance)";
    // The copy no longer stands for the file, so it must not report its path or write it as
    // "asset" in toJson.
    m->path_.clear();
    return m;
}

bool Material::isKnownShader(std::string_view s) { return defaultsOf(s) != nullptr; }

const std::vector<std::string>& Material::shaderNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& s : shaderTable()) n.push_back(s.name);
        return n;
    }();
    return names;
}

// Properties, keywords and an explicit queue stay as they were; only the defaults change. With no
// global set, an unset _Glossiness reads 0.5 under lit and 0 under unlit.
bool Material::setShader(std::string_view s) {
    if (!isKnownShader(s)) return false;
    shader_ = std::string(s);
    return true;
}

// Any negative stored value means no queue was chosen, so the shader decides: 2000 for lit, 3000
// for particleAlpha. Setting -1 therefore returns to the default, which follows a later setShader.
int Material::renderQueue() const {
    if (renderQueue_ >= 0) return renderQueue_;
    const ShaderDefaults* d = defaultsOf(shader_);
    return d ? d->queue : 2000;
}

// Names are not checked against the shader, so an undeclared property is stored and saved too.
// Colours and vectors live in separate maps, and setting one leaves the other in place.
void Material::setColor(std::string_view p, const Color& c) { colors_.insert_or_assign(std::string(p), c); }
void Material::setFloat(std::string_view p, float f) { floats_.insert_or_assign(std::string(p), f); }
void Material::setVector(std::string_view p, const Vec4& v) { vectors_.insert_or_assign(std::string(p), v); }
void Material::setTexture(std::string_view p, TextureRef t) { textures_.insert_or_assign(std::string(p), std::move(t)); }

// An own colour wins, then an own vector with x, y, z, w read as r, g, b, a. Of the globals only
// colours are consulted. The last resort has alpha 0, so it is transparent black.
Color Material::getColor(std::string_view p) const {
    if (auto it = colors_.find(p); it != colors_.end()) return it->second;
    if (auto it = vectors_.find(p); it != vectors_.end()) return {it->second.x, it->second.y, it->second.z, it->second.w};
    Color g;
    if (Shader::globalColor(p, g)) return g;
    if (const ShaderDefaults* d = defaultsOf(shader_))
        if (auto it = d->colors.find(p); it != d->colors.end()) return it->second;
    return {0, 0, 0, 0};
}

float Material::getFloat(std::string_view p) const {
    if (auto it = floats_.find(p); it != floats_.end()) return it->second;
    float g;
    if (Shader::globalFloat(p, g)) return g;
    if (const ShaderDefaults* d = defaultsOf(shader_))
        if (auto it = d->floats.find(p); it != d->floats.end()) return it->second;
    return 0;
}

// Mirrors getColor with the vector map first, so if both kinds are set under one name each getter
// returns its own. An unset _Tint of skybox reads (1, 1, 1, 1) when no global overrides it.
Vec4 Material::getVector(std::string_view p) const {
    if (auto it = vectors_.find(p); it != vectors_.end()) return it->second;
    if (auto it = colors_.find(p); it != colors_.end()) return {it->second.r, it->second.g, it->second.b, it->second.a};
    Vec4 g;
    if (Shader::globalVector(p, g)) return g;
    if (const ShaderDefaults* d = defaultsOf(shader_))
        if (auto it = d->colors.find(p); it != d->colors.end()) return {it->second.r, it->second.g, it->second.b, it->second.a};
    return Vec4(0);
}

// A name stored with a null texture counts as set and hides the global one.
TextureRef Material::getTexture(std::string_view p) const {
    if (auto it = textures_.find(p); it != textures_.end()) return it->second;
    return Shader::globalTexture(p);
}

// Globals are left out, so a property known only as a global has a value in the getters but
// reports false here.
bool Material::hasProperty(std::string_view p) const {
    if (colors_.count(p) || floats_.count(p) || vectors_.count(p) || textures_.count(p)) return true;
    const ShaderDefaults* d = defaultsOf(shader_);
    if (!d) return false;
    if (d->colors.count(p) || d->floats.count(p)) return true;
    for (const auto& t : d->textures)
        if (t == p) return true;
    return false;
}

void Material::enableKeyword(std::string_view k) { keywords_.insert(std::string(k)); }
void Material::disableKeyword(std::string_view k) {
    if (auto it = keywords_.find(k); it != keywords_.end()) keywords_.erase(it);
}
bool Material::isKeywordEnabled(std::string_view k) const { return keywords_.count(k) > 0; }

// Stops at the first problem. The material is filled aside and returned only once everything was
// read, so callers never get a partial one. Each comma expression assigns the message, then yields
// null.
std::shared_ptr<Material> Material::fromJson(const Json& j, std::string& error) {
    if (!j.is_object()) return error = "a material is a content path or an object", nullptr;
    // Checked before any value is read, so a misspelt key such as "color" is an error instead of
    // being ignored. A new key must be added here as well as read below.
    static const char* known[] = {"name", "shader", "colors", "floats", "vectors", "textures", "keywords", "renderQueue"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) return error = "unknown material key \"" + it.key() + "\"", nullptr;
    }
    auto m = std::make_shared<Material>();
    LoadContext ctx;
    if (j.contains("name")) {
        if (!j["name"].is_string()) return error = "material \"name\" must be a string", nullptr;
        m->name = j["name"].get<std::string>();
    }
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) return error = "material \"shader\" must be a string", nullptr;
        const std::string s = j["shader"].get<std::string>();
        if (!m->setShader(s)) {
            std::string list;
            for (const auto& n : shaderNames()) list += (list.empty() ? "" : ", ") + n;
            return error = "unknown shader \"" + s + "\" (known: " + list + ")", nullptr;
        }
    }
    // Runs a reader over one optional section; a missing section counts as success. The prefix
    // locates the problem, for example "colors._Color: " before the reader's message.
    auto section = [&](const char* key, auto&& each) -> bool {
        if (!j.contains(key)) return true;
        const Json& sec = j[key];
        if (!sec.is_object()) return error = std::string("material \"") + key + "\" must be an object", false;
        for (auto it = sec.begin(); it != sec.end(); ++it) {
            std::string err;
            if (!each(it.key(), it.value(), err)) return error = std::string(key) + "." + it.key() + ": " + err, false;
        }
        return true;
    };
    // The && chain stops at the first failing section, so no later section can overwrite its
    // message.
    bool ok = section("colors", [&](const std::string& k, const Json& v, std::string& e) {
        Color c;
        if (!FieldTraits<Color>::fromJson(c, v, ctx, e)) return false;
        m->setColor(k, c);
        return true;
    }) && section("floats", [&](const std::string& k, const Json& v, std::string& e) {
        float f;
        if (!FieldTraits<float>::fromJson(f, v, ctx, e)) return false;
        m->setFloat(k, f);
        return true;
    }) && section("vectors", [&](const std::string& k, const Json& v, std::string& e) {
        Vec4 x;
        if (!FieldTraits<Vec4>::fromJson(x, v, ctx, e)) return false;
        m->setVector(k, x);
        return true;
    }) && section("textures", [&](const std::string& k, const Json& v, std::string& e) {
        TextureRef t;
        if (!FieldTraits<TextureRef>::fromJson(t, v, ctx, e)) return false;
        m->setTexture(k, t);
        return true;
    });
    if (!ok) return nullptr;
    if (j.contains("keywords")) {
        const Json& k = j["keywords"];
        if (!k.is_array()) return error = "material \"keywords\" must be a list of names", nullptr;
        for (const Json& x : k) {
            if (!x.is_string()) return error = "material \"keywords\" must be a list of names", nullptr;
            m->enableKeyword(x.get<std::string>());
        }
    }
    // The integer test also rejects 3000.0. A negative number passes and acts like leaving the key
    // out.
    if (j.contains("renderQueue")) {
        if (!j["renderQueue"].is_number_integer()) return error = "material \"renderQueue\" must be an integer", nullptr;
        m->setRenderQueue(j["renderQueue"].get<int>());
    }
    return m;
}

// Writes what is set on this material, not what it resolves to, so globals and shader defaults
// never leak into saved data.
Json Material::toJson() const {
    Json j = Json::object();
    if (!path_.empty()) j["asset"] = path_;
    j["name"] = name;
    j["shader"] = shader_;
    if (!colors_.empty()) {
        Json c = Json::object();
        for (const auto& [k, v] : colors_) c[k] = colorJson(v);
        j["colors"] = c;
    }
    if (!floats_.empty()) {
        Json c = Json::object();
        for (const auto& [k, v] : floats_) c[k] = FieldTraits<float>::toJson(v);
        j["floats"] = c;
    }
    if (!vectors_.empty()) {
        Json c = Json::object();
        for (const auto& [k, v] : vectors_) c[k] = FieldTraits<Vec4>::toJson(v);
        j["vectors"] = c;
    }
    if (!textures_.empty()) {
        Json c = Json::object();
        for (const auto& [k, v] : textures_) c[k] = FieldTraits<TextureRef>::toJson(v);
        j["textures"] = c;
    }
    if (!keywords_.empty()) {
        Json c = Json::array();
        for (const auto& k : keywords_) c.push_back(k);
        j["keywords"] = c;
    }
    if (renderQueue_ >= 0) j["renderQueue"] = renderQueue_;
    return j;
}

// A cache hit leaves error alone. Failures are not cached, so a later call tries the file again.
// Callers share the object: a change made through it shows wherever the same path was loaded.
MaterialRef materialAsset(std::string_view path, std::string& error) {
    if (auto it = assetCache().find(path); it != assetCache().end()) return it->second;
    auto file = locateAsset(path, error);
    std::string text;
    if (!file || !readAsset(*file, text, error)) return nullptr;
    JsonDocument doc;
    std::string err;
    if (!parseJsonText(text, doc, err)) return error = std::string(path) + ": " + err, nullptr;
    auto m = Material::fromJson(doc.value, err);
    if (!m) return error = std::string(path) + ": " + err, nullptr;
    // A file without a name inside is named after itself: materials/Beam.json becomes "Beam".
    if (m->name.empty()) m->name = std::filesystem::path(path).stem().string();
    m->path_ = std::string(path);
    assetCache().emplace(std::string(path), m);
    return m;
}

void Shader::setGlobalColor(std::string_view p, const Color& c) { globals().colors.insert_or_assign(std::string(p), c); }
void Shader::setGlobalFloat(std::string_view p, float f) { globals().floats.insert_or_assign(std::string(p), f); }
void Shader::setGlobalVector(std::string_view p, const Vec4& v) { globals().vectors.insert_or_assign(std::string(p), v); }
void Shader::setGlobalTexture(std::string_view p, TextureRef t) {
    globals().textures.insert_or_assign(std::string(p), std::move(t));
}
// out is written only when the result is true, so the getters may pass an uninitialised value but
// must not read it after false. The empty test saves a map search when no global colour is set.
bool Shader::globalColor(std::string_view p, Color& out) {
    auto& g = globals();
    if (g.colors.empty()) return false;
    auto it = g.colors.find(p);
    if (it == g.colors.end()) return false;
    out = it->second;
    return true;
}
bool Shader::globalFloat(std::string_view p, float& out) {
    auto& g = globals();
    if (g.floats.empty()) return false;
    auto it = g.floats.find(p);
    if (it == g.floats.end()) return false;
    out = it->second;
    return true;
}
bool Shader::globalVector(std::string_view p, Vec4& out) {
    auto& g = globals();
    if (g.vectors.empty()) return false;
    auto it = g.vectors.find(p);
    if (it == g.vectors.end()) return false;
    out = it->second;
    return true;
}
TextureRef Shader::globalTexture(std::string_view p) {
    auto& g = globals();
    auto it = g.textures.find(p);
    return it == g.textures.end() ? nullptr : it->second;
}
// Drops all four maps at once; materials that relied on a global read their shader defaults from
// the next lookup on.
void Shader::clearGlobals() { globals() = Globals{}; }

KZ_FIELD_TYPE_FROM_TRAITS(MaterialRef)

Json FieldTraits<MaterialRef>::toJson(const MaterialRef& v) { return v ? v->toJson() : Json(nullptr); }

// A string yields the shared cached asset, while an inline object makes a new material each time.
// Null clears the field and succeeds. On failure v keeps its old value, since it is assigned only
// after the check.
bool FieldTraits<MaterialRef>::fromJson(MaterialRef& v, const Json& j, LoadContext&, std::string& e) {
    if (j.is_null()) {
        v.reset();
        return true;
    }
    MaterialRef m = j.is_string() ? materialAsset(j.get<std::string>(), e) : Material::fromJson(j, e);
    if (!m) return false;
    v = m;
    return true;
}

}  // namespace kz
