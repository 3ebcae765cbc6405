/*
 * Runs the mission as chains of delayed calls: beforeFirstFrame looks up the scene objects and
 * starts the briefing timer, the portals, the objective rows and the hurry-up lines, and a step
 * that has a successor invokes it by name. eachFrame watches the four marks and, once they are all
 * ticked, starts the ending chain from playAllCollected through bitir and teleportScale to
 * Victory. That chain talks back to eachFrame through two flags, lerpCamera and scale, which
 * switch on its work for each frame.
 */
#include "missions/Mission4Manager.h"

#include "combat/PlayerHealth.h"
#include "flight/CameraFlightFollow.h"
#include "flight/PlayerFlightControl.h"
#include "localization/VoiceOver.h"
#include "missions/MoveObjectToObj.h"
#include "missions/Placement.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/Image.h"

namespace kz {

namespace {

// An unset or dead reference is skipped, so a scene that leaves one of these objects out still
// runs the rest of the step.
void setActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.get()) g->setActive(active);
}

void playSource(const Ref<GameObject>& go) {
    if (GameObject* g = go.get())
        if (auto* s = g->getComponent<AudioSource>()) s->play();
}

// Switches one component of type T and leaves its object active; a null object or a missing
// component is passed over.
template <typename T>
void enableOn(GameObject* go, bool on) {
    if (go)
        if (auto* c = go->getComponent<T>()) c->setEnabled(on);
}

}  // namespace

// The lookups come first because the steps below and the later calls work on the references they
// fill.
void Mission4Manager::beforeFirstFrame() {
    World& w = world();
    player = Ref(w.findWithTag("Player"));
    gemi = Ref(w.find("Gemi"));
    gemiBody = Ref(w.find("GemiBody"));
    gemi_canvas = Ref(w.find("GemiCanvas"));
    teleportCamPos = Ref(w.find("TeleportCameraPos"));
    teleportEffect = Ref(w.find("TeleportEffect"));
    shipHealth = Ref(w.find("Can"));
    if (GameObject* bar = shipHealth.get())
        if (const GameObject* place = canPos.get()) putAt(*bar, *place);
    // The canvas is hidden only after its reference has been stored; EndBriefing uses that
    // reference to show it again.
    setActive(gemi_canvas, false);
    setActive(Gizlenecekler, false);
    startRoutine(AcıklamaGizle());
    invoke("portal1Ac", portalStart);
    // With portalStart = 10 the portals open at 10 s and 12 s, the ships appear at 14 s and their
    // gliding is switched off at 19 s.
    invoke("portal2Ac", portalStart + 2);
    invoke("arielUIGelsin", gorevStart);
    invoke("playHurryUp2", kHurryUpFirst);
    Time::setTargetFrameRate(60);
}

// The timer is not cancelled when the player ends the briefing early; its late call then returns
// at once in EndBriefing.
Routine Mission4Manager::AcıklamaGizle() {
    co_await waitSeconds(kontrollerSure);
    EndBriefing();
}

void Mission4Manager::EndBriefing() {
    // Reached both from the timer and from outside, so the flag keeps a second call from
    // restarting the second ship's speech or showing the HUD again, for instance during the ending
    // when bitir has hidden it.
    if (briefingOver_) return;
    briefingOver_ = true;
    setActive(tech1, true);
    setActive(tech2, true);
    setActive(tech3, true);
    setActive(bolum_aciklama, false);
    setActive(gemi_canvas, true);
    setActive(Gizlenecekler, true);
    if (GameObject* ship = ship2.get()) VoiceOver::playSource(*ship);
}

// A mark counts as ticked when its picture is the very texture in checkMark. The test for a set
// checkMark matters: without it, an image with no picture could equal an unset checkMark and count
// as ticked.
bool Mission4Manager::ticked(const Ref<Image>& mark) const {
    const Image* image = mark.get();
    return image && checkMark && image->sprite == checkMark;
}

void Mission4Manager::eachFrame() {
    // toplandı is set in the same frame and never cleared here, so the announcement is scheduled
    // once although the marks stay ticked.
    if (!toplandı && ticked(arielMark) && ticked(mirandaMark) && ticked(oberonMark) && ticked(titaniaMark)) {
        toplandı = true;
        invoke("playAllCollected", kAnnounceAfter);
    }
    // From bitir on, the position is pinned to the camera point each frame while the rotation
    // closes only part of the gap to the ship, about 5/60 = 0.083 of it per frame at 60 frames a
    // second.
    if (lerpCamera) {
        Camera* cam = Camera::main();
        if (cam && teleportCamPos && gemi) {
            Transform& t = cam->transform();
            t.setPosition(teleportCamPos->transform().position());
            t.setRotation(nlerp(t.rotation(), gemi->transform().rotation(), Time::deltaTime() * 5));
        }
    }
    // Each frame takes 6% of the remaining way to 0.001, so 0.94 of the gap is left after one
    // frame and about 0.024 after 60. The speed thus depends on the frame rate, which
    // beforeFirstFrame sets a target of 60 for.
    if (scale)
        if (GameObject* body = gemiBody.get())
            body->transform().setLocalScale(lerp(body->transform().localScale(), Vec3(0.001f), kShrinkFactor));
}

void Mission4Manager::portal1Ac() { setActive(portal1, true); }

void Mission4Manager::portal2Ac() {
    setActive(portal2, true);
    invoke("GemilerGelsin", 2);
}

// The ships are shown here and MoveObjectToObj carries them from then on; five seconds later the
// scripts are switched off wherever the ships have got to.
void Mission4Manager::GemilerGelsin() {
    setActive(ship1, true);
    setActive(ship2, true);
    invoke("MoveObjScriptDisable", 5);
}

void Mission4Manager::MoveObjScriptDisable() {
    enableOn<MoveObjectToObj>(ship1.get(), false);
    enableOn<MoveObjectToObj>(ship2.get(), false);
}

void Mission4Manager::arielUIGelsin() {
    setActive(arielUI, true);
    invoke("mirandaUIGelsin", kRowEvery);
}

void Mission4Manager::mirandaUIGelsin() {
    setActive(mirandaUI, true);
    invoke("oberonUIGelsin", kRowEvery);
}

void Mission4Manager::oberonUIGelsin() {
    setActive(oberonUI, true);
    invoke("titanialUIGelsin", kRowEvery);
}

void Mission4Manager::titanialUIGelsin() { setActive(titaniaUI, true); }

// Says one line and schedules the other by its method name, so the two alternate at 30, 75, 120 s
// and so on. Once toplandı is set, the call still pending returns without speaking or scheduling,
// which ends the chain. A missing ship or voice only skips the speech.
void Mission4Manager::hurryUp(const std::string& line, const char* next) {
    if (toplandı) return;
    if (GameObject* ship = ship1.get())
        if (auto* voice = ship->getComponent<VoiceOver>()) voice->Say(line);
    invoke(next, kHurryUpEvery);
}

void Mission4Manager::playHurryUp2() { hurryUp(hurryUp2, "playHurryUp1"); }

void Mission4Manager::playHurryUp1() { hurryUp(hurryUp1, "playHurryUp2"); }

// The next step is scheduled even without an announcement object, so the ending doesn't hang on
// the sound.
void Mission4Manager::playAllCollected() {
    if (GameObject* g = allCollected.get()) VoiceOver::playSource(*g);
    invoke("bitir", kTeleportAfter);
}

// Takes control from the player before the effect starts. The chase camera has to be off before
// lerpCamera takes over, or both would move the same camera.
void Mission4Manager::bitir() {
    playSource(telepSound);
    GameObject* ship = world().findWithTag("Player");
    enableOn<PlayerFlightControl>(ship, false);
    if (Camera* cam = Camera::main()) enableOn<CameraFlightFollow>(&cam->gameObject(), false);
    setActive(gemi_canvas, false);
    setActive(Gizlenecekler, false);
    lerpCamera = true;
    // Health goes off for the rest of the ending, which lasts another 2 + 3.5 s until Victory.
    enableOn<PlayerHealth>(ship, false);
    invoke("teleportScale", kShrinkAfter);
}

// Sets the teleport flag and calls NitroDevredısı on the flight component directly, although bitir
// has already disabled it; then the shrinking, the particles and the sound start together.
void Mission4Manager::teleportScale() {
    if (GameObject* ship = player.get())
        if (auto* flight = ship->getComponent<PlayerFlightControl>()) {
            flight->isinlaniyor = true;
            flight->NitroDevredısı();
        }
    scale = true;
    if (GameObject* fx = teleportEffect.get())
        if (auto* particles = fx->getComponent<ParticleSystem>()) particles->play();
    playSource(telepFx);
    invoke("Victory", kVictoryAfter);
}

// Stores the pass before any of the presentation, so the result doesn't depend on the window or
// the sounds being present.
void Mission4Manager::Victory() {
    store().setInt("Mission4Passed", 1);
    playSource(victoryAudio);
    // The music is muted through its volume; the source itself isn't stopped.
    if (GameObject* music = bacroundmusic.get())
        if (auto* s = music->getComponent<AudioSource>()) s->volume = 0;
    setActive(Fisek1Obj, true);
    setActive(Fisek2Obj, true);
    // The window is brought into view by moving it to its parent's origin, not by activating it.
    if (GameObject* window = Basarılı_Window.get()) window->transform().setLocalPosition(Vec3(0));
    Time::setTimeScale(0);
}

// Public members are registered as fields, private ones as state. The op names are the strings
// that invoke is given above, so a renamed method needs both changed, including the spelling
// titanialUIGelsin.
void Mission4Manager::reflect(TypeBuilder<Mission4Manager>& t) {
    t.field("bolum_aciklama", &Mission4Manager::bolum_aciklama)
        .field("canPos", &Mission4Manager::canPos)
        .field("Gizlenecekler", &Mission4Manager::Gizlenecekler)
        .field("arielUI", &Mission4Manager::arielUI)
        .field("mirandaUI", &Mission4Manager::mirandaUI)
        .field("oberonUI", &Mission4Manager::oberonUI)
        .field("titaniaUI", &Mission4Manager::titaniaUI)
        .field("arielMark", &Mission4Manager::arielMark)
        .field("mirandaMark", &Mission4Manager::mirandaMark)
        .field("oberonMark", &Mission4Manager::oberonMark)
        .field("titaniaMark", &Mission4Manager::titaniaMark)
        .field("gorevStart", &Mission4Manager::gorevStart)
        .field("portal1", &Mission4Manager::portal1)
        .field("portal2", &Mission4Manager::portal2)
        .field("portalStart", &Mission4Manager::portalStart)
        .field("ship1", &Mission4Manager::ship1)
        .field("ship2", &Mission4Manager::ship2)
        .field("tech1", &Mission4Manager::tech1)
        .field("tech2", &Mission4Manager::tech2)
        .field("tech3", &Mission4Manager::tech3)
        .state("gemi_canvas", &Mission4Manager::gemi_canvas)
        .field("kontrollerSure", &Mission4Manager::kontrollerSure)
        .state("shipHealth", &Mission4Manager::shipHealth)
        .field("hurryUp1", &Mission4Manager::hurryUp1)
        .field("hurryUp2", &Mission4Manager::hurryUp2)
        .state("toplandı", &Mission4Manager::toplandı)
        .field("checkMark", &Mission4Manager::checkMark)
        .field("allCollected", &Mission4Manager::allCollected)
        .field("telepSound", &Mission4Manager::telepSound)
        .field("telepFx", &Mission4Manager::telepFx)
        .state("teleportCamPos", &Mission4Manager::teleportCamPos)
        .state("teleportEffect", &Mission4Manager::teleportEffect)
        .state("lerpCamera", &Mission4Manager::lerpCamera)
        .state("gemi", &Mission4Manager::gemi)
        .state("gemiBody", &Mission4Manager::gemiBody)
        .state("scale", &Mission4Manager::scale)
        .field("Fisek1Obj", &Mission4Manager::Fisek1Obj)
        .field("Fisek2Obj", &Mission4Manager::Fisek2Obj)
        .field("Basarılı_Window", &Mission4Manager::Basarılı_Window)
        .field("victoryAudio", &Mission4Manager::victoryAudio)
        .field("bacroundmusic", &Mission4Manager::bacroundmusic)
        .state("player", &Mission4Manager::player)
        .state("briefingOver", &Mission4Manager::briefingOver_)
        .op("EndBriefing", &Mission4Manager::EndBriefing)
        .op("portal1Ac", &Mission4Manager::portal1Ac)
        .op("portal2Ac", &Mission4Manager::portal2Ac)
        .op("GemilerGelsin", &Mission4Manager::GemilerGelsin)
        .op("MoveObjScriptDisable", &Mission4Manager::MoveObjScriptDisable)
        .op("arielUIGelsin", &Mission4Manager::arielUIGelsin)
        .op("mirandaUIGelsin", &Mission4Manager::mirandaUIGelsin)
        .op("oberonUIGelsin", &Mission4Manager::oberonUIGelsin)
        .op("titanialUIGelsin", &Mission4Manager::titanialUIGelsin)
        .op("playHurryUp1", &Mission4Manager::playHurryUp1)
        .op("playHurryUp2", &Mission4Manager::playHurryUp2)
        .op("playAllCollected", &Mission4Manager::playAllCollected)
        .op("bitir", &Mission4Manager::bitir)
        .op("teleportScale", &Mission4Manager::teleportScale)
        .op("Victory", &Mission4Manager::Victory);
}

KZ_REGISTER_COMPONENT(Mission4Manager);

}  // namespace kz
