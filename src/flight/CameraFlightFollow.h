#pragma once
// The chase camera of the mission scenes: each physics step it sits behind and above the ship's
// aiming object (tagged "Targeter"), swings sideways with the ship's yaw input, turns smoothly
// toward the aiming object and shakes while the afterburner is on. The flight controller is
// the one on the object tagged "Player"; both look-ups repeat each frame until found.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class PlayerFlightControl;

class CameraFlightFollow : public Component {
public:
    Ref<GameObject> target;               // the aiming object, refreshed each physics step
    Ref<PlayerFlightControl> control;     // found on the object tagged "Player"
    float follow_distance = 31;           // behind the target, in its own frame
    float camera_elevation = 5.5f;        // above the target, in its own frame
    float rotation_tightness = 13;        // rate of the turn toward the target
    float afterburner_Shake_Amount = 0;   // half-width of the random shake
    float yawMultiplier = 0.005f;         // sideways offset per unit of yaw input
    bool shake_on_afterburn = true;
    static Ref<CameraFlightFollow> instance;  // the most recently created one

private:
    Ref<GameObject> targeter;  // found by the tag "Targeter"

public:
    void onCreate() override;
    void eachFrame() override;
    void eachPhysicsStep() override;

    static void reflect(TypeBuilder<CameraFlightFollow>& t);
};

}  // namespace kz
