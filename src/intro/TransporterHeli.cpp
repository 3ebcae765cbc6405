/*
 * Takes the helicopter from the end of its path to the pad and then hands over to the next stage.
 * Trigger contacts set two flags, arrived and landed, and eachFrame() sinks the helicopter between
 * them. What follows touchdown depends on the active scene's name and runs through delayed calls.
 * In other scenes landing just ends the descent and the dust.
 */
#include "intro/TransporterHeli.h"

#include "intro/Launcher.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/packages/BezierPath.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"

namespace kz {

namespace {

bool inScene(std::string_view name) { return scenes().activeSceneName() == name; }

void setActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.get()) g->setActive(active);
}

}  // namespace

void TransporterHeli::onTriggerEnter(Collider& other) {
    const std::string& name = other.gameObject().name();
    if (name == "TransportFinishPoint" && !arrived) {
        arrived = true;
        // The path must let go first, or it would keep moving the helicopter against the descent
        // in eachFrame().
        if (auto* follower = getComponent<PathFollower>()) follower->setEnabled(false);
        if (ParticleSystem* dust = surfaceDust.get()) dust->play();
        rotation = inScene("ToHelicopter") ? Vec3(0, 90, 0) : Vec3(0, 0, 0);
    }
    if (name == "HeliPist" && !landed) {
        // Stops the sinking in eachFrame() and keeps a second contact from scheduling the next
        // steps again.
        landed = true;
        // The dust dies out after its current cycle.
        if (ParticleSystem* dust = surfaceDust.get()) dust->loop = false;
        if (inScene("ToHelicopter")) {
            invoke("loadnextScene", 5);
        } else if (inScene("RocketLaunch")) {
            invoke("LauncherView", 1);
            if (GameObject* cam = helicopterCamera.get()) {
                // Detached with its world placement kept, so it no longer follows the helicopter
                // when its own animation begins.
                cam->transform().setParent(nullptr, true);
                if (auto* anim = cam->getComponent<Animator>()) anim->setEnabled(true);
            }
            if (Animator* fade = soundFadeAnim.get()) fade->setEnabled(true);
        }
    }
}

void TransporterHeli::eachFrame() {
    if (!arrived || landed) return;
    const float dt = Time::deltaTime();
    Transform& t = transform();
    t.translate(Vec3(0, -kSinkSpeed * dt, 0), Space::World);
    // Closes a share of the remaining turn, about 1.6% in a 0.02 s frame (0.02 × 0.8), so the
    // turning is quick at first and eases off near the target.
    t.setRotation(nlerp(t.rotation(), quatFromEuler(rotation), dt * kTurnRate));
}

void TransporterHeli::loadnextScene() { scenes().loadScene("RocketLaunch"); }

void TransporterHeli::LauncherView() {
    // The new camera goes on before the old one goes off, so the view is not left without a camera
    // in between.
    setActive(mainCamera, true);
    setActive(helicopterCamera, false);
    setActive(lauchIndicator, true);
    invoke("hideHelicopter", 5);
    // Enabling the launcher lets its beforeFirstFrame() run, which starts the countdown.
    if (Launcher* l = launcher.get()) l->setEnabled(true);
}

// Switches off the whole object, this component included, so it comes last in the sequence.
void TransporterHeli::hideHelicopter() { gameObject().setActive(false); }

void TransporterHeli::reflect(TypeBuilder<TransporterHeli>& t) {
    t.state("arrived", &TransporterHeli::arrived)
        .state("landed", &TransporterHeli::landed)
        .field("surfaceDust", &TransporterHeli::surfaceDust)
        .field("mainCamera", &TransporterHeli::mainCamera)
        .field("helicopterCamera", &TransporterHeli::helicopterCamera)
        .field("lauchIndicator", &TransporterHeli::lauchIndicator)
        .state("rotation", &TransporterHeli::rotation)
        .field("soundFadeAnim", &TransporterHeli::soundFadeAnim)
        .field("launcher", &TransporterHeli::launcher)
        .op("loadnextScene", &TransporterHeli::loadnextScene)
        .op("LauncherView", &TransporterHeli::LauncherView)
        .op("hideHelicopter", &TransporterHeli::hideHelicopter);
}

KZ_REGISTER_COMPONENT(TransporterHeli);

}  // namespace kz
