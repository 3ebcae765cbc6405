#include "platform/render/Renderer.h"

#include "platform/render/Instances.h"

namespace kz {

Material& Renderer::material() {
    if (!ownsMaterial_) {
        material_ = material_ ? material_->instanceCopy() : std::make_shared<Material>(defaultShader());
        ownsMaterial_ = true;
    }
    return *material_;
}

MeshRenderer::MeshRenderer() { Instances<MeshRenderer>::add(this); }
MeshRenderer::~MeshRenderer() { Instances<MeshRenderer>::remove(this); }

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh);
    reflectRenderer(t);
    t.field("castShadows", &MeshRenderer::castShadows);
}

const std::vector<MeshRenderer*>& MeshRenderer::all() { return Instances<MeshRenderer>::list(); }

}  // namespace kz
