/*
 * Each step derives a spot behind the target, goes there fully or in part, and then aims from
 * wherever the camera ended up. Unless the direction is fixed, it comes from the camera's own
 * position, so the camera trails the target without orbiting to its back.
 */
#include "flight/CameraFollow.h"

#include "flight/CameraMath.h"
#include "platform/core/Time.h"

namespace kz {

void CameraFollow::eachPhysicsStep() {
    if (!TargetObject) return;
    Transform& self = transform();
    const Vec3 p = TargetObject->transform().position();
    const Vec3 d = useFixedLookDirection ? fixedLookDirection : p - self.position();
    Vec3 desired = p;
    // With no usable direction, normalizing would divide by zero; the camera then goes straight
    // above the target.
    if (glm::length(d) > 1e-9f) desired -= glm::normalize(d) * followDistance;
    // Replaces the height from the line above: for d = (0, -3, 4) and a distance of 5, the camera
    // ends up 4 behind, not 5.
    desired.y = p.y + followHeight;
    if (smoothedFollow) self.setPosition(self.position() + (desired - self.position()) * Time::deltaTime() * smoothSpeed);
    else self.setPosition(desired);
    self.setRotation(lookRotation(p - self.position(), {0, 1, 0}, self.rotation()));
}

void CameraFollow::reflect(TypeBuilder<CameraFollow>& t) {
    t.field("TargetObject", &CameraFollow::TargetObject)
        .field("followDistance", &CameraFollow::followDistance)
        .field("followHeight", &CameraFollow::followHeight)
        .field("smoothedFollow", &CameraFollow::smoothedFollow)
        .field("smoothSpeed", &CameraFollow::smoothSpeed)
        .field("useFixedLookDirection", &CameraFollow::useFixedLookDirection)
        .field("fixedLookDirection", &CameraFollow::fixedLookDirection);
}

KZ_REGISTER_COMPONENT(CameraFollow);

}  // namespace kz
