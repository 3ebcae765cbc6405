/*
 * Runs a mission as a chain of stages held in flags and delayed calls. eachFrame measures the
 * distance to the absorber and scans while the ship is in range; the finished scan queues Formul,
 * which leads to the stone phase. Once both GezegenTas counters stand at 20, eachFrame waits for
 * the ship to reach the base, where arrive queues the closing sequence, whose steps queue one
 * another up to Victory. The steps set flags such as particleRot, CameraToBack and portalAcık,
 * from which eachFrame and baseShot make the continuous motion. eachPhysicsStep applies the drag,
 * using the distance the frame step measured.
 */
#include "missions/AbsorberKickBack.h"

#include "combat/PlayerHealth.h"
#include "flight/CameraFlightFollow.h"
#include "flight/CameraMath.h"
#include "flight/PlayerFlightControl.h"
#include "localization/LocalizationManager.h"
#include "missions/GezegenTas.h"
#include "missions/MissionSuccesfull.h"
#include "missions/Placement.h"
#include "platform/anim/Animation.h"
#include "platform/app/SystemLanguage.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace kz {

bool AbsorberKickBack::taslarUIAktif = false;

namespace {

// An empty reference is skipped, so the mission steps can switch optional scene objects without
// testing each one first.
void setActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.get()) g->setActive(active);
}

bool activeSelf(const Ref<GameObject>& go) { return go && go->activeSelf(); }

void playParticles(const Ref<GameObject>& go) {
    if (GameObject* g = go.get())
        if (auto* fx = g->getComponent<ParticleSystem>()) fx->play();
}

void playSound(const Ref<GameObject>& go) {
    if (GameObject* g = go.get())
        if (auto* sound = g->getComponent<AudioSource>()) sound->play();
}

// A label may be a plain Text or a RichText. The plain one wins if both are present, and null
// comes back when the object or both components are missing, so callers test the result.
TextLabel* labelOf(const Ref<GameObject>& go) {
    GameObject* g = go.get();
    if (!g) return nullptr;
    if (auto* plain = g->getComponent<Text>()) return plain;
    return g->getComponent<RichText>();
}

std::string localized(std::string_view key) { return LocalizationManager::instance.GetText(key); }

}  // namespace

void AbsorberKickBack::LerpTransform(Transform& t1, const Transform& t2, float t) { lerpPlacement(t1, t2, t); }

// The stone counters, taslarUIAktif and the drag flag are class-wide and outlive a scene, so they
// are reset here. Without that, a replay would start with the stones of the last run, or with the
// drag flag still set if the scene was left inside the range.
void AbsorberKickBack::beforeFirstFrame() {
    if (app::systemLanguage() == "tr") language = 1;
    GezegenTas::adet_ay = 0;
    GezegenTas::adet_mars = 0;
    taslarUIAktif = false;
    PlayerFlightControl::sürükleniyor = false;
}

void AbsorberKickBack::eachFrame() {
    World& w = world();
    const float dt = Time::deltaTime();
    if (!player) player = Ref(w.findWithTag("Player"));
    if (player) {
        // dist keeps its old value when there is no absorber, so distKnown_ is what says whether
        // it may be used. Without an absorber the else branch below ends the drag and hides both
        // effects.
        if (GameObject* a = absorber.get()) dist = glm::length(player->transform().position() - a->transform().position());
        distKnown_ = absorber.get() != nullptr;
        if (distKnown_ && dist <= kDragRange) {
            PlayerFlightControl::sürükleniyor = true;
            if (camEffect && !camEffect->activeSelf()) camEffect->setActive(true);
            scan(dt);
        } else {
            PlayerFlightControl::sürükleniyor = false;
            if (activeSelf(camEffect)) camEffect->setActive(false);
            if (activeSelf(scanner)) scanner->setActive(false);
        }
    }

    // Hasar is an amount per frame, not scaled by dt: a value of 2 passes on 120 a second at 60
    // frames a second.
    if (enerjiaktif)
        if (PlayerHealth* health = energyTarget()) health->ChangeHealth2(Hasar);

    // Takes a share of the remaining scale each frame, so the shrinking slows down and approaches
    // zero without a fixed end. A frame of 0.02 s removes 1 % of what is left; over the 12 s
    // between PortalKapat and Victory the portal falls to about 0.25 % of its size.
    if (portalKucult)
        if (GameObject* p = portal.get()) p->transform().setLocalScale(lerp(p->transform().localScale(), Vec3(0), dt * 0.5f));
    // The frame time is the blend factor, so each object covers about 2 % of its remaining way in
    // a 0.02 s frame. portalAcık is not cleared again, so the pull goes on after PortalKapat has
    // hidden the three objects.
    if (portalAcık)
        if (GameObject* end = portalSon.get())
            for (const Ref<GameObject>* pulled : {&enemy1, &enemy2, &absorber})
                if (GameObject* g = pulled->get()) LerpTransform(g->transform(), end->transform(), dt);

    if (!Gemi) Gemi = Ref(w.findWithTag("Player"));

    // Both counters must read exactly 20 in the same frame. usseDon then keeps this block from
    // running again and opens the arrival test below.
    if (GezegenTas::adet_ay == 20 && GezegenTas::adet_mars == 20 && !usseDon) {
        usseDon = true;
        setActive(gorev, true);
        StartBlinking();
        setActive(bolumaciklama, false);
        setActive(bolumaciklama_arkaplan, false);
        if (TextLabel* title = labelOf(bolumbaslik)) title->text = localized("bringto_base");
    }

    // Everything below moves or measures the ship. baseShot relies on this return, as it uses Gemi
    // without a test of its own.
    GameObject* ship = Gemi.get();
    if (!ship) return;
    // usseDondu lets arrive run once only. As arrive sets it, the first baseShot follows in this
    // same frame.
    if (GameObject* base = Basement.get();
        base && usseDon && !usseDondu &&
        glm::length(base->transform().position() - ship->transform().position()) < kArrival)
        arrive();
    if (usseDondu) baseShot(dt);
    if (particleRot) {
        if (GameObject* centre = merkez.get()) {
            const Vec3 c = centre->transform().position();
            // The two effects circle merkez in opposite directions by the same angle. At a
            // particleRotSpeed of 90, a frame of 0.02 s turns them by 1.8 degrees each way.
            const float angle = dt * particleRotSpeed;
            if (GameObject* p = particle1.get()) p->transform().rotateAround(c, Vec3(0, 0, 1), angle);
            if (GameObject* p = particle2.get()) p->transform().rotateAround(c, Vec3(0, 0, 1), -angle);
        }
    }
}

// Called only while the ship is in range. yuzdeF may pass 100 by part of one step and then stays
// put, which keeps the scanner from being shown again after Formul hides it. At an analiz_süre of
// 10 a full scan takes 10 s in range.
void AbsorberKickBack::scan(float frameTime) {
    if (yuzdeF < 100) yuzdeF += frameTime * analiz_süre;
    if (scanner && !scanner->activeSelf() && yuzdeF < 100) scanner->setActive(true);
    TextLabel* label = labelOf(yuzde);
    // The percentage is written only while the scanner is showing, so the label stays untouched if
    // no scanner is assigned.
    if (activeSelf(scanner) && yuzdeF < 100 && label) {
        // Still below 100 the read-out stays below it too: 99.996 would round to "100.00".
        formatNumberTo(percent_, std::min(yuzdeF, 99.99f), "#.00");
        text_ = localized("scanning");
        // Turkish puts the percent sign before the number: 42.5 reads "% 42.50" there and "42.50 %
        // " in the other languages.
        if (language == 1) text_.append("\n% ").append(percent_);
        else text_.append("\n").append(percent_).append(" % ");
        label->text = text_;
    }
    if (yuzdeF >= 100 && !analizcompleted) {
        const std::string completed = localized("completed");
        // With no label the scan still completes. analizcompleted makes sure that Formul is queued
        // once, although this method keeps running while the ship stays in range.
        if (!label || label->text != completed) {
            analizcompleted = true;
            if (label) label->text = completed;
            invoke("Formul", 1.3f);
        }
    }
}

void AbsorberKickBack::eachPhysicsStep() {
    // The frame step measures the distance; until it has, the ship is not known to be in range.
    if (!player || !distKnown_ || dist > kDragRange) return;
    Transform& t = player->transform();
    // The position is moved directly, on top of whatever the flight controls do. With a force of
    // 50, a step of 0.02 s shifts the ship by 1 unit along −Z.
    t.setPosition(t.position() + Vec3(0, 0, -1) * (Time::deltaTime() * force));
}

// An assigned tolan settles the choice: if it carries no PlayerHealth the result is null, and the
// ship is not tried instead.
PlayerHealth* AbsorberKickBack::energyTarget() const {
    if (GameObject* holder = tolan.get()) return holder->getComponent<PlayerHealth>();
    if (GameObject* ship = player.get()) return ship->getComponent<PlayerHealth>();
    return nullptr;
}

// Unlike energyTarget, this keeps looking: a holder without a PlayerHealth, or with one that has
// no bar, passes the search on to the next.
Slider* AbsorberKickBack::ratingBar() const {
    if (Slider* bar = healthSlider.get()) return bar;
    // The ship's own health bar, when the scene could not point at it.
    for (const Ref<GameObject>* holder : {&tolan, &Gemi, &player})
        if (GameObject* g = holder->get())
            if (auto* health = g->getComponent<PlayerHealth>())
                if (Slider* bar = health->healthSlider.get()) return bar;
    return nullptr;
}

// Switches from flight to the closing sequence. Added up, the delays put the turn of the base at 4
// s after arrival, the charge effects at 7, the main effect at 9, the camera pull-back at 11, the
// laser at 13, the explosion at 16, the portal at 19.5, its closing at 22.5 and Victory at 34.5.
void AbsorberKickBack::arrive() {
    usseDondu = true;
    StopBlinking();
    setActive(gorev, false);
    // With the follow component off, it no longer competes with baseShot for the camera.
    if (GameObject* cam = earthCamera.get())
        if (auto* follow = cam->getComponent<CameraFlightFollow>()) follow->setEnabled(false);
    GameObject* throttle = thrSlider ? thrSlider.get() : world().find("ThrSlider");
    if (throttle)
        if (auto* slider = throttle->getComponent<Slider>()) slider->setValue(0);
    setActive(gemi_canvas, false);
    setActive(Gizlenecekler, false);
    setActive(moon_stone, false);
    setActive(mars_stone, false);
    invoke("DestroyerRotate", 4);
}

// Runs every frame after arrival. All blends use the frame time as their factor, so the ship and
// the camera move fast at first and slow down near their targets.
void AbsorberKickBack::baseShot(float frameTime) {
    if (GameObject* park = gemisPos.get()) LerpTransform(Gemi->transform(), park->transform(), frameTime);
    Camera* main = Camera::main();
    GameObject* flightCam = earthCamera.get();
    if (!main || !flightCam) return;
    Transform& cam = main->transform();
    const Transform& from = flightCam->transform();
    if (GameObject* base = Basement.get()) {
        // The turn starts from the flight camera's rotation in each frame, while the position
        // below goes on from the main camera's own.
        const Quat look = lookRotation(base->transform().position() - from.position(), Vec3(0, 1, 0), from.rotation());
        cam.setRotation(nlerp(from.rotation(), look, 2 * frameTime));
    }
    if (GameObject* spot = CameraSonPos.get()) cam.setPosition(lerp(cam.position(), spot->transform().position(), 2 * frameTime));
    // This comes on top of the move above, in the same frame. The factors are 2 to 1, so with both
    // targets fixed the camera settles about a third of the way from CameraSonPos to
    // CameraBackPos.
    if (CameraToBack)
        if (GameObject* back = CameraBackPos.get()) LerpTransform(cam, back->transform(), frameTime);
}

// Stops a running blink first, because the return phase calls this while the stone phase's routine
// may still be going. Two routines would share i and upset each other's rhythm.
void AbsorberKickBack::StartBlinking() {
    StopBlinking();
    blink_ = startRoutine(Blink());
}

// Clearing the id makes a second call harmless. The title keeps the alpha that the last blink
// phase gave it.
void AbsorberKickBack::StopBlinking() {
    if (blink_) stopRoutine(blink_);
    blink_ = {};
}

// Changes phase every 0.5 s, so a full blink takes one second. It has no end of its own and runs
// until StopBlinking. The label is fetched again on each pass, and only its alpha changes between
// phases.
Routine AbsorberKickBack::Blink() {
    for (;;) {
        TextLabel* title = labelOf(bolumbaslik);
        if (i == 0) {
            if (title) title->color = textColor;
            i = 1;
        } else {
            i = 0;
            if (title) title->color = Color{textColor.r, textColor.g, textColor.b, 0};
        }
        co_await waitSeconds(0.5);
    }
}

void AbsorberKickBack::Formul() {
    // The reference is kept, as FormulSonrası has to show this same canvas again and arrive hides
    // it later.
    gemi_canvas = Ref(world().find("GemiCanvas"));
    setActive(gemi_canvas, false);
    setActive(formül, true);
    setActive(scanner, false);
    invoke("FormulSonrası", 6);
}

void AbsorberKickBack::FormulSonrası() {
    setActive(gemi_canvas, true);
    setActive(formül, false);
    setActive(MoonStones, true);
    setActive(MarsStones, true);
    setActive(moon_stone, true);
    setActive(mars_stone, true);
    taslarUIAktif = true;
    setActive(gorev, true);
    setActive(bolumaciklama, false);
    setActive(bolumaciklama_arkaplan, false);
    if (TextLabel* title = labelOf(bolumbaslik)) {
        title->text = localized("collect_Stone2");
        // The colour has to be taken before the blinking starts; read during a hidden phase it
        // would have alpha 0, and the title would stay invisible.
        textColor = title->color;
    }
    StartBlinking();
    invoke("BaslikGizle", 6);
}

// Hides only the panel. The blink routine keeps running, and eachFrame shows the panel again for
// the return to base.
void AbsorberKickBack::BaslikGizle() { setActive(gorev, false); }

void AbsorberKickBack::DestroyerRotate() {
    if (GameObject* base = Basement.get())
        if (auto* turn = base->getComponent<Animation>()) turn->play();
    playSound(destroyerRotSound);
    invoke("DestroyerParticles", 3);
}

// Disabling the animation ends the base's turn 3 s after it began. From here on particleRot makes
// eachFrame carry the two charge effects around merkez.
void AbsorberKickBack::DestroyerParticles() {
    if (GameObject* base = Basement.get())
        if (auto* turn = base->getComponent<Animation>()) turn->setEnabled(false);
    playParticles(particle1);
    playParticles(particle2);
    invoke("MainParticle", 2);
    particleRot = true;
}

void AbsorberKickBack::MainParticle() {
    playParticles(particleMain);
    invoke("CamToBack", 2);
}

void AbsorberKickBack::CamToBack() {
    CameraToBack = true;
    invoke("LineRenderer", 2);
}

void AbsorberKickBack::LineRenderer() {
    setActive(laserBeam, true);
    playSound(destroyerShotSound);
    invoke("AbsorberPatlat", 3);
}

// Queues two independent calls: the explosion sound after 1.5 s, then the portal 2 s later. Only
// PortalAc carries the sequence on.
void AbsorberKickBack::AbsorberPatlat() {
    playParticles(absorberPatlama);
    setActive(particleMain, false);
    setActive(particle1, false);
    setActive(particle2, false);
    if (GameObject* g = darkBlast.get())
        if (auto* fx = g->getComponent<ParticleSystem>()) fx->stop();
    setActive(redBlast, false);
    invoke("PortalAc", 3.5f);
    invoke("AbsorberExplodeSound", 1.5f);
}

void AbsorberKickBack::AbsorberExplodeSound() { playSound(absorberExplodeSound); }

// The flag starts the pull in eachFrame, which has 3 s to draw in the absorber and the enemies
// before PortalKapat hides them.
void AbsorberKickBack::PortalAc() {
    portalAcık = true;
    setActive(absorberPatlama, false);
    playParticles(portal);
    invoke("PortalKapat", 3);
}

void AbsorberKickBack::PortalKapat() {
    setActive(absorber, false);
    setActive(enemy1, false);
    setActive(enemy2, false);
    portalKucult = true;
    playParticles(absorberYıldız);
    invoke("Victory", 12);
}

void AbsorberKickBack::Victory() {
    // A ship lost during the closing sequence ends the mission in the game over: its last stage
    // stops the game 4 s after the death, later than a victory due in between.
    for (const Ref<GameObject>* ship : {&Gemi, &player})
        if (GameObject* g = ship->get())
            if (auto* health = g->getComponent<PlayerHealth>(); health && health->currentHealth <= 0) return;
    if (GameObject* window = Basarılı_Window.get()) {
        if (auto* stars = window->getComponent<MissionSuccesfull>()) {
            // With no bar found the health counts as 0, and as with any value below 300, setStars
            // is not called.
            const float health = ratingBar() ? ratingBar()->value() : 0.f;
            if (health >= 1200) stars->setStars(5);
            if (health >= 900) stars->setStars(4);
            if (health >= 600) stars->setStars(3);
            if (health >= 300) stars->setStars(2);
        }
    }
    store().setInt("Mission2Passed", 1);
    playSound(victoryAudio);
    if (GameObject* music = bacroundmusic.get())
        if (auto* source = music->getComponent<AudioSource>()) source->volume = 0;
    setActive(Fisek1Obj, true);
    setActive(Fisek2Obj, true);
    if (GameObject* window = Basarılı_Window.get()) window->transform().setLocalPosition(Vec3(0));
    GemiCanvas = Ref(world().find("GemiCanvas"));
    setActive(GemiCanvas, false);
    setActive(Gizlenecekler, false);
    Time::setTimeScale(0);
}

// The op names are the strings that invoke is given, so a renamed step must be changed here and in
// the call that queues it. blink_, distKnown_ and the two text buffers are not registered.
void AbsorberKickBack::reflect(TypeBuilder<AbsorberKickBack>& t) {
    t.field("tolan", &AbsorberKickBack::tolan)
        .field("enerjiaktif", &AbsorberKickBack::enerjiaktif)
        .field("Hasar", &AbsorberKickBack::Hasar)
        .field("MoonStones", &AbsorberKickBack::MoonStones)
        .field("MarsStones", &AbsorberKickBack::MarsStones)
        .field("force", &AbsorberKickBack::force)
        .state("player", &AbsorberKickBack::player)
        .field("camEffect", &AbsorberKickBack::camEffect)
        .field("absorber", &AbsorberKickBack::absorber)
        .field("scanner", &AbsorberKickBack::scanner)
        .field("yuzde", &AbsorberKickBack::yuzde)
        .state("yuzdeF", &AbsorberKickBack::yuzdeF)
        .field("moon_stone", &AbsorberKickBack::moon_stone)
        .field("mars_stone", &AbsorberKickBack::mars_stone)
        .field("gorev", &AbsorberKickBack::gorev)
        .field("bolumbaslik", &AbsorberKickBack::bolumbaslik)
        .field("bolumaciklama", &AbsorberKickBack::bolumaciklama)
        .field("bolumaciklama_arkaplan", &AbsorberKickBack::bolumaciklama_arkaplan)
        .state("analizcompleted", &AbsorberKickBack::analizcompleted)
        .state("textColor", &AbsorberKickBack::textColor)
        .field("formül", &AbsorberKickBack::formül)
        .state("gemi_canvas", &AbsorberKickBack::gemi_canvas)
        .field("Gizlenecekler", &AbsorberKickBack::Gizlenecekler)
        .field("analiz_süre", &AbsorberKickBack::analiz_süre)
        .state("i", &AbsorberKickBack::i)
        .state("usseDon", &AbsorberKickBack::usseDon)
        .state("usseDondu", &AbsorberKickBack::usseDondu)
        .field("Basement", &AbsorberKickBack::Basement)
        .state("Gemi", &AbsorberKickBack::Gemi)
        .field("gemisPos", &AbsorberKickBack::gemisPos)
        .field("CameraSonPos", &AbsorberKickBack::CameraSonPos)
        .field("CameraBackPos", &AbsorberKickBack::CameraBackPos)
        .field("absorberPatlama", &AbsorberKickBack::absorberPatlama)
        .field("particle1", &AbsorberKickBack::particle1)
        .field("particle2", &AbsorberKickBack::particle2)
        .field("particleMain", &AbsorberKickBack::particleMain)
        .field("merkez", &AbsorberKickBack::merkez)
        .state("particleRot", &AbsorberKickBack::particleRot)
        .field("particleRotSpeed", &AbsorberKickBack::particleRotSpeed)
        .state("CameraToBack", &AbsorberKickBack::CameraToBack)
        .field("laserBeam", &AbsorberKickBack::laserBeam)
        .field("portal", &AbsorberKickBack::portal)
        .field("portalSon", &AbsorberKickBack::portalSon)
        .field("enemy1", &AbsorberKickBack::enemy1)
        .field("enemy2", &AbsorberKickBack::enemy2)
        .field("darkBlast", &AbsorberKickBack::darkBlast)
        .field("redBlast", &AbsorberKickBack::redBlast)
        .field("absorberYıldız", &AbsorberKickBack::absorberYıldız)
        .field("destroyerRotSound", &AbsorberKickBack::destroyerRotSound)
        .field("destroyerShotSound", &AbsorberKickBack::destroyerShotSound)
        .field("absorberExplodeSound", &AbsorberKickBack::absorberExplodeSound)
        .field("victoryAudio", &AbsorberKickBack::victoryAudio)
        .field("bacroundmusic", &AbsorberKickBack::bacroundmusic)
        .field("Fisek1Obj", &AbsorberKickBack::Fisek1Obj)
        .field("Fisek2Obj", &AbsorberKickBack::Fisek2Obj)
        .field("Basarılı_Window", &AbsorberKickBack::Basarılı_Window)
        .state("GemiCanvas", &AbsorberKickBack::GemiCanvas)
        .state("portalAcık", &AbsorberKickBack::portalAcık)
        .state("portalKucult", &AbsorberKickBack::portalKucult)
        .state("dist", &AbsorberKickBack::dist)
        .state("language", &AbsorberKickBack::language)
        .field("earthCamera", &AbsorberKickBack::earthCamera)
        .field("thrSlider", &AbsorberKickBack::thrSlider)
        .field("healthSlider", &AbsorberKickBack::healthSlider)
        .classWide("taslarUIAktif", &AbsorberKickBack::taslarUIAktif)
        .op("StartBlinking", &AbsorberKickBack::StartBlinking)
        .op("StopBlinking", &AbsorberKickBack::StopBlinking)
        .op("Formul", &AbsorberKickBack::Formul)
        .op("FormulSonrası", &AbsorberKickBack::FormulSonrası)
        .op("BaslikGizle", &AbsorberKickBack::BaslikGizle)
        .op("DestroyerRotate", &AbsorberKickBack::DestroyerRotate)
        .op("DestroyerParticles", &AbsorberKickBack::DestroyerParticles)
        .op("MainParticle", &AbsorberKickBack::MainParticle)
        .op("CamToBack", &AbsorberKickBack::CamToBack)
        .op("LineRenderer", &AbsorberKickBack::LineRenderer)
        .op("AbsorberPatlat", &AbsorberKickBack::AbsorberPatlat)
        .op("AbsorberExplodeSound", &AbsorberKickBack::AbsorberExplodeSound)
        .op("PortalAc", &AbsorberKickBack::PortalAc)
        .op("PortalKapat", &AbsorberKickBack::PortalKapat)
        .op("Victory", &AbsorberKickBack::Victory);
}

KZ_REGISTER_COMPONENT(AbsorberKickBack);

}  // namespace kz
