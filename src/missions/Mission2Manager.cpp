/*
 * Runs three independent timers from the first frame: the briefing's end and two jet sounds. The
 * HUD is hidden at the start and shown by EndBriefing, which either the timer or the player
 * reaches first. Ending the briefing early leaves the sound timers running.
 */
#include "missions/Mission2Manager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace kz {

namespace {

void setActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.get()) g->setActive(active);
}

void play(const Ref<AudioSource>& sound) {
    if (AudioSource* s = sound.get()) s->play();
}

}  // namespace

void Mission2Manager::beforeFirstFrame() {
    startRoutine(AcıklamaGizle());
    startRoutine(JetSound1());
    startRoutine(JetSound2());
    // Looked up before it is hidden; the kept reference is what EndBriefing later uses to show it
    // again.
    gemi_canvas = Ref(world().find("GemiCanvas"));
    setActive(Gizlenecekler, false);
    setActive(gemi_canvas, false);
    Time::setTargetFrameRate(60);
}

Routine Mission2Manager::AcıklamaGizle() {
    co_await waitSeconds(kBriefingSeconds);
    EndBriefing();
}

void Mission2Manager::EndBriefing() {
    // The 10 s routine is not cancelled by an early tap, so it arrives here a second time and must
    // find nothing to do.
    if (briefingOver_) return;
    briefingOver_ = true;
    setActive(bolum_aciklama, false);
    setActive(Gizlenecekler, true);
    setActive(tech1, true);
    setActive(tech2, true);
    setActive(tech3, true);
    setActive(gemi_canvas, true);
}

// Jet1_sec belongs to AS2 and Jet2_sec to AS1: the numbers are crossed.
Routine Mission2Manager::JetSound1() {
    co_await waitSeconds(Jet1_sec);
    play(AS2);
}

Routine Mission2Manager::JetSound2() {
    co_await waitSeconds(Jet2_sec);
    play(AS1);
}

void Mission2Manager::reflect(TypeBuilder<Mission2Manager>& t) {
    t.field("bolum_aciklama", &Mission2Manager::bolum_aciklama)
        .state("gemi_canvas", &Mission2Manager::gemi_canvas)
        .field("Gizlenecekler", &Mission2Manager::Gizlenecekler)
        .field("tech1", &Mission2Manager::tech1)
        .field("tech2", &Mission2Manager::tech2)
        .field("tech3", &Mission2Manager::tech3)
        .field("AS1", &Mission2Manager::AS1)
        .field("AS2", &Mission2Manager::AS2)
        .field("Jet1_sec", &Mission2Manager::Jet1_sec)
        .field("Jet2_sec", &Mission2Manager::Jet2_sec)
        .state("briefingOver", &Mission2Manager::briefingOver_)
        .op("EndBriefing", &Mission2Manager::EndBriefing);
}

KZ_REGISTER_COMPONENT(Mission2Manager);

}  // namespace kz
