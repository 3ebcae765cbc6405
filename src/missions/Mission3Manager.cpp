/*
 * Runs two chains of timed steps that share the main camera. The first starts when all three
 * towers are gone and goes from KalkanKır through ShooterYolla, AbsorberPatlat and
 * AbsorberExplodeSound to ResetCam, each step scheduling the next. The second starts when the ship
 * comes near the portal: enterPortal stops the ship and schedules Victory, which stores the
 * result, rates it and halts time. eachFrame watches for both triggers and moves the camera while
 * a flag asks for it. The chase camera has to be off during those glides, and portalagirdi keeps
 * the first chain from switching it back on.
 */
#include "missions/Mission3Manager.h"

#include "combat/PlayerHealth.h"
#include "flight/CameraFlightFollow.h"
#include "flight/PlayerFlightControl.h"
#include "missions/Mission3succssesful.h"
#include "missions/Placement.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace kz {

namespace {

void setActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.get()) g->setActive(active);
}

void play(const Ref<AudioSource>& sound) {
    if (AudioSource* s = sound.get()) s->play();
}

AudioSource* soundOf(const Ref<GameObject>& go) { return go ? go->getComponent<AudioSource>() : nullptr; }

// Fetched anew on each call; null when there is no main camera, and the callers then skip the
// glide.
Transform* mainCamera() {
    Camera* cam = Camera::main();
    return cam ? &cam->transform() : nullptr;
}

}  // namespace

void Mission3Manager::LerpTransform(Transform& t1, const Transform& t2, float t) { lerpPlacement(t1, t2, t); }

void Mission3Manager::beforeFirstFrame() {
    startRoutine(AcıklamaGizle());
    gemi_canvas = Ref(world().find("GemiCanvas"));
    shipHealth = Ref(world().find("Can"));
    // The throttle travels with the ship's HUD, which the ship loader makes: a scene cannot point
    // at it, so it is looked up by name while that HUD is still up.
    if (!thrSlider) thrSlider = Ref(world().find("ThrSlider"));
    if (GameObject* bar = shipHealth.get())
        if (const GameObject* place = canPos.get()) putAt(*bar, *place);
    setActive(Gizlenecekler, false);
    setActive(gemi_canvas, false);
    Time::setTargetFrameRate(60);
}

Routine Mission3Manager::AcıklamaGizle() {
    co_await waitSeconds(kBriefingSeconds);
    EndBriefing();
}

void Mission3Manager::EndBriefing() {
    // Besides ignoring a second tap, this stops the 10 s routine from showing the HUD again after
    // an early tap, even if the ship has meanwhile entered the portal and hidden it.
    if (briefingOver_) return;
    briefingOver_ = true;
    setActive(bolum_aciklama, false);
    setActive(Gizlenecekler, true);
    setActive(tech1, false);
    setActive(tech2, true);
    setActive(tech3, true);
    setActive(gemi_canvas, true);
}

void Mission3Manager::eachFrame() {
    const float dt = Time::deltaTime();
    // An empty tower reference counts as a fallen tower. The condition stays true from then on, so
    // KalkanKır is called every frame and relies on its own flag to act once.
    if (!kule1 && !kule2 && !kule3) KalkanKır();
    // With the frame time as factor the camera covers a share of the remaining way, about 1.7 %
    // per frame at 60 frames a second. It starts fast, slows down near the goal and has under 1 %
    // left after 5 s.
    if (ShooterCamBool)
        if (Transform* cam = mainCamera(); cam && shooterCamPos) LerpTransform(*cam, shooterCamPos->transform(), dt);
    if (portalagirdi) {
        if (Transform* cam = mainCamera(); cam && VictoryCam) LerpTransform(*cam, VictoryCam->transform(), dt);
        deltatime += dt;
        // 0.2 per second brings the amount to 1 after 5 s, just when Victory is due. Changing that
        // delay means changing this rate too.
        if (ship1Disort) ship1Disort->setFloat("_DissolveAmount", deltatime * 0.2f);
    }
    // Looked up until a ship is found, since it may not exist yet in the first frames.
    if (!player) player = Ref(world().findWithTag("Player"));
    if (GameObject* ship = player.get(); ship && portal)
        dist = glm::length(ship->transform().position() - portal->transform().position());
    // dist keeps its last value while the ship or portal is missing. This check comes after the
    // portal block, so the dissolve starts one frame after the entry.
    if (dist <= kPortalReach && !portalagirdi) enterPortal();
}

void Mission3Manager::enterPortal() {
    portalagirdi = true;
    if (!VictoryCam) VictoryCam = Ref(world().find("VictoryCam"));
    if (GameObject* model = world().find("Disortable"))
        if (auto* r = model->getComponent<Renderer>(); r && ship1Disort) r->setSharedMaterial(ship1Disort);
    // Off before the glide to VictoryCam, or both would move the camera.
    chaseCamera(false);
    setActive(gemi_canvas, false);
    setActive(Gizlenecekler, false);
    if (GameObject* s = thrSlider.get())
        if (auto* slider = s->getComponent<Slider>()) slider->setValue(0);
    if (GameObject* ship = player.get()) {
        // The portal holds the ship: with its flight controls off, thrust still held (W) or a
        // pointer off the centre no longer carries it on through the portal or turns it away
        // from the victory view.
        if (auto* flight = ship->getComponent<PlayerFlightControl>()) {
            flight->NitroDevredısı();
            flight->setEnabled(false);
            PlayerFlightControl::speed = 0;  // what the closed throttle would have set
        }
        // Switching the controls off does not take away the motion the body already has, so both
        // velocities are cleared as well.
        if (auto* body = ship->getComponent<Rigidbody>()) {
            body->setVelocity(Vec3(0));
            body->setAngularVelocity(Vec3(0));
        }
    }
    invoke("Victory", 5);
}

// Switches only the follow component; the camera object stays active, so eachFrame can still move
// the view.
void Mission3Manager::chaseCamera(bool on) {
    if (GameObject* cam = earthCamera.get())
        if (auto* follow = cam->getComponent<CameraFlightFollow>()) follow->setEnabled(on);
}

void Mission3Manager::KalkanKır() {
    // Without this flag each frame after the last tower's fall would schedule another attack.
    if (kalkankır) return;
    kalkankır = true;
    invoke("ShooterYolla", 2);
}

// Delays in this chain are relative: the shield goes 4 s after this step, its sound follows 1.5 s
// later and the camera returns 3 s after that. Lengthening one delay moves all the later steps.
void Mission3Manager::ShooterYolla() {
    chaseCamera(false);
    ShooterCamBool = true;
    setActive(Shooter1, true);
    setActive(Shooter2, true);
    setActive(Shooter3, true);
    startRoutine(JetSound1());
    startRoutine(JetSound2());
    invoke("AbsorberPatlat", 4);
}

Routine Mission3Manager::JetSound1() {
    co_await waitSeconds(Jet1_sec);
    play(AS2);
}

Routine Mission3Manager::JetSound2() {
    co_await waitSeconds(Jet2_sec);
    play(AS1);
}

void Mission3Manager::AbsorberPatlat() {
    setActive(Shield, false);
    if (GameObject* fx = absorberPatlama.get())
        if (auto* particles = fx->getComponent<ParticleSystem>()) particles->play();
    invoke("AbsorberExplodeSound", 1.5f);
}

void Mission3Manager::AbsorberExplodeSound() {
    if (AudioSource* s = soundOf(absorberExplodeSound)) s->play();
    invoke("ResetCam", 3);
}

void Mission3Manager::ResetCam() {
    ShooterCamBool = false;
    // Once the ship is in the portal the victory view has the camera: the chase camera stays
    // off, or the two would pull the camera back and forth for the rest of the dissolve.
    if (!portalagirdi) chaseCamera(true);
}

void Mission3Manager::Victory() {
    store().setInt("Mission3Passed", 1);
    if (AudioSource* s = soundOf(victoryAudio)) s->play();
    if (AudioSource* music = soundOf(bacroundmusic)) music->volume = 0;
    setActive(Fisek1Obj, true);
    setActive(Fisek2Obj, true);
    // Rated before the window moves into view, so the stars are already set when it appears.
    rate();
    if (GameObject* window = Basarılı_Window.get()) window->transform().setLocalPosition(Vec3(0));
    // Comes last, once everything the ending needs has been started.
    Time::setTimeScale(0);
}

// Leaves the window's stars untouched when the window, the ship or its health is missing, or when
// less than a fifth of the health is left.
void Mission3Manager::rate() {
    GameObject* window = Basarılı_Window.get();
    auto* stars = window ? window->getComponent<Mission3succssesful>() : nullptr;
    GameObject* ship = player.get();
    auto* health = ship ? ship->getComponent<PlayerHealth>() : nullptr;
    // The last test also keeps the division below from a zero starting health.
    if (!stars || !health || health->startingHealth <= 0) return;
    const float share = health->currentHealth / health->startingHealth;
    // Each threshold reached sets a higher star, and the last one stands: at 60 % health the calls
    // are 2, 3 and 4. The small tolerance keeps a share of exactly 60 % from losing its star to
    // float rounding.
    for (int star = 2; star <= 5; ++star)
        if (share >= 0.2f * static_cast<float>(star - 1) - 1e-4f) stars->setStars(star);
}

// The op names repeat the strings handed to invoke above, so a renamed step has to be changed in
// both places.
void Mission3Manager::reflect(TypeBuilder<Mission3Manager>& t) {
    t.field("bolum_aciklama", &Mission3Manager::bolum_aciklama)
        .state("gemi_canvas", &Mission3Manager::gemi_canvas)
        .field("Gizlenecekler", &Mission3Manager::Gizlenecekler)
        .field("tech1", &Mission3Manager::tech1)
        .field("tech2", &Mission3Manager::tech2)
        .field("tech3", &Mission3Manager::tech3)
        .state("shipHealth", &Mission3Manager::shipHealth)
        .field("canPos", &Mission3Manager::canPos)
        .field("kule1", &Mission3Manager::kule1)
        .field("kule2", &Mission3Manager::kule2)
        .field("kule3", &Mission3Manager::kule3)
        .field("Shield", &Mission3Manager::Shield)
        .state("kalkankır", &Mission3Manager::kalkankır)
        .field("earthCamera", &Mission3Manager::earthCamera)
        .state("ShooterCamBool", &Mission3Manager::ShooterCamBool)
        .field("shooterCamPos", &Mission3Manager::shooterCamPos)
        .field("AS1", &Mission3Manager::AS1)
        .field("AS2", &Mission3Manager::AS2)
        .field("Jet1_sec", &Mission3Manager::Jet1_sec)
        .field("Jet2_sec", &Mission3Manager::Jet2_sec)
        .field("Shooter1", &Mission3Manager::Shooter1)
        .field("Shooter2", &Mission3Manager::Shooter2)
        .field("Shooter3", &Mission3Manager::Shooter3)
        .field("absorberExplodeSound", &Mission3Manager::absorberExplodeSound)
        .field("absorberPatlama", &Mission3Manager::absorberPatlama)
        .field("portal", &Mission3Manager::portal)
        .state("portalagirdi", &Mission3Manager::portalagirdi)
        .state("dist", &Mission3Manager::dist)
        .state("player", &Mission3Manager::player)
        .field("victoryAudio", &Mission3Manager::victoryAudio)
        .field("bacroundmusic", &Mission3Manager::bacroundmusic)
        .field("Fisek1Obj", &Mission3Manager::Fisek1Obj)
        .field("Fisek2Obj", &Mission3Manager::Fisek2Obj)
        .field("Basarılı_Window", &Mission3Manager::Basarılı_Window)
        .field("thrSlider", &Mission3Manager::thrSlider)
        .state("VictoryCam", &Mission3Manager::VictoryCam)
        .field("ship1Disort", &Mission3Manager::ship1Disort)
        .state("deltatime", &Mission3Manager::deltatime)
        .state("briefingOver", &Mission3Manager::briefingOver_)
        .op("EndBriefing", &Mission3Manager::EndBriefing)
        .op("KalkanKır", &Mission3Manager::KalkanKır)
        .op("ShooterYolla", &Mission3Manager::ShooterYolla)
        .op("AbsorberPatlat", &Mission3Manager::AbsorberPatlat)
        .op("AbsorberExplodeSound", &Mission3Manager::AbsorberExplodeSound)
        .op("ResetCam", &Mission3Manager::ResetCam)
        .op("Victory", &Mission3Manager::Victory);
}

KZ_REGISTER_COMPONENT(Mission3Manager);

}  // namespace kz
