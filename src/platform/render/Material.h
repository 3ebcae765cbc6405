#pragma once
// Materials: a shader name with named colour, float, vector and texture properties and
// keywords. Built-in shaders: "lit", "unlit", "particleAdditive", "particleAlpha", "dissolve",
// "skybox". A property a material does not set reads from the global shader properties
// (Shader::setGlobal*), then from the shader's own default, then zero.
//
// Sharing: a material loaded from a file ("materials/Beam.json") is one object shared by every
// field that names it; renderers draw their shared material until game code asks for their own
// copy (Renderer::material()), which is made once, on that first request.
//
// Scene data writes a material as a content path or inline:
//   {"name": "Red", "shader": "lit", "colors": {"_Color": [1, 0, 0]}, "floats": {"_Glossiness": 0.2},
//    "vectors": {"_Offset": [0, 1, 0, 0]}, "textures": {"_MainTex": "textures/hull.png"},
//    "keywords": ["_Emission"], "renderQueue": 3000}
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/render/Texture.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

class Material {
public:
    explicit Material(std::string shader = "lit");
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string name;

    // A copy for one renderer: same shader, properties and keywords, named "<name> (Instance)".
    std::shared_ptr<Material> instanceCopy() const;

    const std::string& shader() const { return shader_; }
    // False (and the shader kept) for a name that is not a built-in shader.
    bool setShader(std::string_view shader);
    static bool isKnownShader(std::string_view shader);
    static const std::vector<std::string>& shaderNames();

    // Draw order: below 2500 opaque, from 2500 on transparent, drawn back to front.
    int renderQueue() const;
    void setRenderQueue(int queue) { renderQueue_ = queue; }

    void setColor(std::string_view property, const Color& c);
    void setFloat(std::string_view property, float f);
    void setVector(std::string_view property, const Vec4& v);
    void setTexture(std::string_view property, TextureRef t);
    Color getColor(std::string_view property) const;
    float getFloat(std::string_view property) const;
    Vec4 getVector(std::string_view property) const;
    TextureRef getTexture(std::string_view property) const;
    // Set on this material or declared by its shader.
    bool hasProperty(std::string_view property) const;

    // Shortcuts for "_Color" and "_MainTex".
    Color color() const { return getColor("_Color"); }
    void setColor(const Color& c) { setColor("_Color", c); }
    TextureRef mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(TextureRef t) { setTexture("_MainTex", std::move(t)); }

    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const;
    const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

    // Values set on this material (not the fallbacks).
    const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, Vec4, std::less<>>& vectors() const { return vectors_; }
    const std::map<std::string, TextureRef, std::less<>>& textures() const { return textures_; }

    // The content path it was loaded from, "" for inline and code-made materials.
    const std::string& assetPath() const { return path_; }

    // Reads the inline form above; error names the part that is wrong.
    static std::shared_ptr<Material> fromJson(const Json& j, std::string& error);
    Json toJson() const;

private:
    friend std::shared_ptr<Material> materialAsset(std::string_view, std::string&);
    std::string shader_;
    int renderQueue_ = -1;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vec4, std::less<>> vectors_;
    std::map<std::string, TextureRef, std::less<>> textures_;
    std::set<std::string, std::less<>> keywords_;
    std::string path_;
};

using MaterialRef = std::shared_ptr<Material>;

// A material file of the content folder (JSON, the inline form), loaded once and shared.
MaterialRef materialAsset(std::string_view contentPath, std::string& error);

// Global shader properties: what every material reads for a property it does not set.
struct Shader {
    static void setGlobalColor(std::string_view property, const Color& c);
    static void setGlobalFloat(std::string_view property, float f);
    static void setGlobalVector(std::string_view property, const Vec4& v);
    static void setGlobalTexture(std::string_view property, TextureRef t);
    static bool globalColor(std::string_view property, Color& out);
    static bool globalFloat(std::string_view property, float& out);
    static bool globalVector(std::string_view property, Vec4& out);
    static TextureRef globalTexture(std::string_view property);
    static void clearGlobals();
};

template <>
struct FieldTraits<MaterialRef> {
    static const char* kind() { return "material"; }
    static bool fromJson(MaterialRef& v, const Json& j, LoadContext&, std::string& e);
    static Json toJson(const MaterialRef& v);
    static void copy(MaterialRef& d, const MaterialRef& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(MaterialRef);

}  // namespace kz
