#pragma once
// The chase camera without a flight controller: like CameraFlightFollow it sits behind and above
// its aiming object and turns smoothly toward it, but the aiming object is set in the scene and
// the sideways swing comes from its own `yaw`. It never shakes; its shake fields are there so
// its scene data reads like the flight camera's.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class CameraFollowRobot : public Component {
public:
    Ref<GameObject> target;  // the aiming object, refreshed each physics step
    float yaw = 0;           // stands in for the flight controller's yaw input
    float follow_distance = 31;
    float camera_elevation = 5.5f;
    float rotation_tightness = 13;
    float afterburner_Shake_Amount = 0;
    float yawMultiplier = 0.005f;
    bool shake_on_afterburn = true;
    static Ref<CameraFollowRobot> instance;
    Ref<GameObject> targeter;  // the aiming object (scene-configured)

    void onCreate() override;
    void eachPhysicsStep() override;

    static void reflect(TypeBuilder<CameraFollowRobot>& t);
};

}  // namespace kz
