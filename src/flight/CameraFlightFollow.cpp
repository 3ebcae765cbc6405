/*
 * The frame step finds the objects to follow, and the physics step does nothing until both are
 * there. It then places the camera rigidly at an offset in the aiming object's frame, while the
 * rotation only closes part of the gap per step, which gives the chase view its lag.
 */
#include "flight/CameraFlightFollow.h"

#include "flight/CameraMath.h"
#include "flight/PlayerFlightControl.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace kz {

Ref<CameraFlightFollow> CameraFlightFollow::instance;

// A camera created later replaces the earlier one here.
void CameraFlightFollow::onCreate() { instance = Ref<CameraFlightFollow>(this); }

void CameraFlightFollow::eachFrame() {
    // Also runs again when the reference has become empty, so a newly created player is picked up.
    // A player without a flight controller leaves it empty, and the search goes on.
    if (!control)
        if (GameObject* player = world().findWithTag("Player"))
            control = Ref<PlayerFlightControl>(player->getComponent<PlayerFlightControl>());
    if (!targeter) targeter = Ref<GameObject>(world().findWithTag("Targeter"));
}

void CameraFlightFollow::eachPhysicsStep() {
    if (!targeter || !control) return;
    target = targeter;
    const Transform& aim = target->transform();
    Transform& self = transform();
    // The offset turns and banks with the aiming object. With the default values and a yaw of 100
    // it is 0.5 sideways, 5.5 up and 31 back.
    const Vec3 desired = aim.transformPoint({control->yaw * yawMultiplier, camera_elevation, -follow_distance});
    // Measured before the move below, so the view direction comes from where the camera stood at
    // the start of this step.
    Vec3 look = aim.position() - self.position();
    self.setPosition(desired);
    if (control->afterburner_Active && shake_on_afterburn) {
        const float a = afterburner_Shake_Amount;
        Random& r = Random::shared();
        const float x = r.range(-a, a), y = r.range(-a, a), z = r.range(-a, a);
        // The shake disturbs only the view direction; the position stays steady.
        look += Vec3(x, y, z);
    }
    const Quat goal = lookRotation(look, aim.up(), self.rotation());
    self.setRotation(slerpClamped(self.rotation(), goal, Time::deltaTime() * rotation_tightness));
}

void CameraFlightFollow::reflect(TypeBuilder<CameraFlightFollow>& t) {
    t.field("target", &CameraFlightFollow::target)
        .field("control", &CameraFlightFollow::control)
        .field("follow_distance", &CameraFlightFollow::follow_distance)
        .field("camera_elevation", &CameraFlightFollow::camera_elevation)
        .field("rotation_tightness", &CameraFlightFollow::rotation_tightness)
        .field("afterburner_Shake_Amount", &CameraFlightFollow::afterburner_Shake_Amount)
        .field("yawMultiplier", &CameraFlightFollow::yawMultiplier)
        .field("shake_on_afterburn", &CameraFlightFollow::shake_on_afterburn)
        .classWide("instance", &CameraFlightFollow::instance)
        .state("targeter", &CameraFlightFollow::targeter);
}

KZ_REGISTER_COMPONENT(CameraFlightFollow);

}  // namespace kz
