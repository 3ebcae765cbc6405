/*
 * Places an object from stored angles, a distance and an offset, after the frame steps.
 */
#include "visuals/RevealingLightManipulation.h"

#include "platform/core/GameObject.h"

namespace kz {

void RevealingLightManipulation::afterFrameSteps() {
    const Quat rotation = quatFromEuler({ySmooth, xSmooth, 0});
    // Only the distance vector is rotated; posSmooth is added afterwards, so it is the point the
    // object would circle if the angles changed.
    transform().setPositionAndRotation(rotation * Vec3(0, 0, -distance) + posSmooth, rotation);
}

void RevealingLightManipulation::reflect(TypeBuilder<RevealingLightManipulation>& t) {
    t.state("xSmooth", &RevealingLightManipulation::xSmooth)
        .state("ySmooth", &RevealingLightManipulation::ySmooth)
        .state("distance", &RevealingLightManipulation::distance)
        .state("posSmooth", &RevealingLightManipulation::posSmooth);
}

KZ_REGISTER_COMPONENT(RevealingLightManipulation);

}  // namespace kz
