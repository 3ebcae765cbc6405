#include "visuals/DissolveSphere.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Renderer.h"

namespace kz {

void DissolveSphere::beforeFirstFrame() {
    // Its own copy, so other objects drawn with the same material do not dissolve with it.
    if (auto* renderer = getComponent<Renderer>()) mat = &renderer->material();
}

void DissolveSphere::eachFrame() {
    deltatime += Time::deltaTime();
    if (mat) mat->setFloat("_DissolveAmount", deltatime * kDissolvePerSecond);
}

void DissolveSphere::reflect(TypeBuilder<DissolveSphere>& t) { t.state("deltatime", &DissolveSphere::deltatime); }

KZ_REGISTER_COMPONENT(DissolveSphere);

}  // namespace kz
