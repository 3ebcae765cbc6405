/*
 * Adds the render components to the registry under the names given here, after the preload kinds.
 */
#include "platform/render/RenderTypes.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderPreload.h"

namespace kz {

void registerRenderTypes() {
    // The direct call also makes a static-library link keep the object file that holds the preload
    // registration.
    registerRenderPreloads();
    registry().add<Camera>("Camera");
    registry().add<Light>("Light");
    registry().add<MeshRenderer>("MeshRenderer");
    registry().add<LineRenderer>("LineRenderer");
    registry().add<ParticleSystem>("ParticleSystem");
    registry().add<RenderSettings>("RenderSettings");
}

}  // namespace kz
