#pragma once
// The transport helicopter of both intro scenes. It flies along its path (a path follower on its
// own object) until it enters the object named "TransportFinishPoint"; there it stops following
// the path, raises dust and sinks straight down at 2 units/s while turning to face 90° (in
// "ToHelicopter") or 0° (anywhere else), until it touches the landing pad "HeliPist".
//
// After touchdown, in "ToHelicopter": "RocketLaunch" is loaded 5 s later. In "RocketLaunch": the
// helicopter camera is set free (it keeps its place and plays its own animation), the sound fade
// starts, and 1 s later the launch-site camera takes over, the launch indicator appears and the
// launch control starts its countdown; the helicopter disappears 5 s after that. Each step happens
// once; later contacts with the same objects change nothing.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Animator;
class Launcher;
class ParticleSystem;

class TransporterHeli : public Component {
private:
    bool arrived = false;  // past the finish point, sinking
    bool landed = false;   // on the landing pad

public:
    Ref<ParticleSystem> surfaceDust;
    Ref<GameObject> mainCamera;        // the launch-site camera ("RocketLaunch")
    Ref<GameObject> helicopterCamera;  // rides with the helicopter; has its own animator
    Ref<GameObject> lauchIndicator;

private:
    Vec3 rotation{0};  // Euler angles to turn to while sinking

public:
    Ref<Animator> soundFadeAnim;  // enabled at touchdown in "RocketLaunch"
    Ref<Launcher> launcher;       // disabled in the scene until the launch-site view

    // Sinking speed, units per second, and how fast it turns while sinking.
    static constexpr float kSinkSpeed = 2;
    static constexpr float kTurnRate = 0.8f;

    void eachFrame() override;
    void onTriggerEnter(Collider& other) override;

    void loadnextScene();
    void LauncherView();
    void hideHelicopter();

    bool hasArrived() const { return arrived; }
    bool hasLanded() const { return landed; }

    static void reflect(TypeBuilder<TransporterHeli>& t);
};

}  // namespace kz
