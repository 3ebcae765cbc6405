/*
 * Works in the physics step alone: the configured aiming object is copied to the public target,
 * the camera is set at an offset in that object's frame, and its rotation then closes part of the
 * gap to the goal. Without an aiming object the camera stays where it is.
 */
#include "flight/CameraFollowRobot.h"

#include "flight/CameraMath.h"
#include "platform/core/Time.h"

namespace kz {

Ref<CameraFollowRobot> CameraFollowRobot::instance;

void CameraFollowRobot::onCreate() { instance = Ref<CameraFollowRobot>(this); }

void CameraFollowRobot::eachPhysicsStep() {
    if (!targeter) return;
    // Overwrites whatever target held, so setting target alone has no effect; change targeter
    // instead.
    target = targeter;
    const Transform& aim = target->transform();
    Transform& self = transform();
    const Vec3 desired = aim.transformPoint({yaw * yawMultiplier, camera_elevation, -follow_distance});
    // Taken before the camera moves, so the direction belongs to its previous position.
    const Vec3 look = aim.position() - self.position();
    self.setPosition(desired);
    const Quat goal = lookRotation(look, aim.up(), self.rotation());
    // A step of 0.02 s at tightness 13 covers 0.26 of the remaining turn.
    self.setRotation(slerpClamped(self.rotation(), goal, Time::deltaTime() * rotation_tightness));
}

void CameraFollowRobot::reflect(TypeBuilder<CameraFollowRobot>& t) {
    t.field("target", &CameraFollowRobot::target)
        .field("yaw", &CameraFollowRobot::yaw)
        .field("follow_distance", &CameraFollowRobot::follow_distance)
        .field("camera_elevation", &CameraFollowRobot::camera_elevation)
        .field("rotation_tightness", &CameraFollowRobot::rotation_tightness)
        .field("afterburner_Shake_Amount", &CameraFollowRobot::afterburner_Shake_Amount)
        .field("yawMultiplier", &CameraFollowRobot::yawMultiplier)
        .field("shake_on_afterburn", &CameraFollowRobot::shake_on_afterburn)
        .classWide("instance", &CameraFollowRobot::instance)
        .field("targeter", &CameraFollowRobot::targeter);
}

KZ_REGISTER_COMPONENT(CameraFollowRobot);

}  // namespace kz
