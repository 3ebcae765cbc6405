/*
 * Gives a renderer its private material on demand and lists the fields MeshRenderer reads from
 * scene data.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Engine.h"

namespace kz {

Material& Renderer::material() {
    if (!ownsMaterial_) {
        // The shared material stays as it was for its other users. The flag stops further copies
        // until setSharedMaterial() clears it.
        material_ = material_ ? material_->instanceCopy() : std::make_shared<Material>(defaultShader());
        ownsMaterial_ = true;
    }
    return *material_;
}

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh);
    reflectRenderer(t);
    t.field("castShadows", &MeshRenderer::castShadows);
}

ComponentRange<MeshRenderer> MeshRenderer::all() { return allComponents<MeshRenderer>(); }

KZ_REGISTER_COMPONENT(MeshRenderer);

}  // namespace kz
