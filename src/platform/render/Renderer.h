#pragma once
// What draws: the Renderer base (enabled with the component, one material) and MeshRenderer,
// which draws a mesh — a built-in primitive or an OBJ file — with it.
//
//   {"type": "MeshRenderer", "fields": {"mesh": "sphere", "material": {"shader": "lit",
//                                       "colors": {"_Color": [0.9, 0.2, 0.2]}}}}
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace kz {

class Renderer : public Component {
public:
    // The material this renderer draws with, as configured (shared with others that name it).
    const MaterialRef& sharedMaterial() const { return material_; }
    void setSharedMaterial(MaterialRef m) {
        material_ = std::move(m);
        ownsMaterial_ = false;
    }
    // This renderer's own copy: made from the shared material on the first call (changes
    // after it touch this renderer only), the same copy on every later call. With no material
    // set, a fresh one of the renderer's default shader.
    Material& material();
    // Draws with m itself from now on (no copy): later changes to m show here.
    void setMaterial(MaterialRef m) { setSharedMaterial(std::move(m)); }
    bool hasOwnMaterial() const { return ownsMaterial_; }

protected:
    template <typename T>
    static void reflectRenderer(TypeBuilder<T>& t) {
        t.field("material", &T::material_);
    }
    virtual const char* defaultShader() const { return "lit"; }

    MaterialRef material_;
    bool ownsMaterial_ = false;
};

class MeshRenderer : public Renderer {
public:
    MeshRenderer();
    ~MeshRenderer() override;

    MeshRef mesh;
    bool castShadows = true;  // kept for scene data; this renderer draws no shadows yet

    static void reflect(TypeBuilder<MeshRenderer>& t);
    static ComponentRange<MeshRenderer> all();
};

}  // namespace kz
