/*
 * Runs the briefing as a chain of timed calls: each step does its part and schedules the next with
 * invoke(), so changing one delay shifts everything after it. type() is the shared step that puts
 * a speech into the bubble and starts its voice. Apart from the chain, eachFrame() keeps moving
 * the bubble to the head's place on screen.
 */
#include "intro/CommanderSpeaker.h"

#include "localization/LocalizationManager.h"
#include "localization/VoiceOver.h"
#include "missions/TextTyper.h"
#include "platform/anim/Animator.h"
#include "platform/packages/BezierPath.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

#include <string>

namespace kz {

namespace {

void setActive(const Ref<GameObject>& go, bool active) {
    if (GameObject* g = go.get()) g->setActive(active);
}

// An object without a path follower is left as it is.
void startFollowing(GameObject& go) {
    if (auto* follower = go.getComponent<PathFollower>()) follower->setEnabled(true);
}

}  // namespace

void CommanderSpeaker::beforeFirstFrame() {
    setActive(speechBox, false);
    if (auto* anim = getComponent<Animator>()) anim->setBool("talk", true);
    invoke("activateSpeechBox", 3.5f);
}

void CommanderSpeaker::eachFrame() {
    GameObject* box = speechBox.get();
    GameObject* h = head.get();
    Camera* cam = Camera::main();
    // Without a main camera (the helicopter's view) the bubble stays where the scene put it.
    if (!box || !h || !cam) return;
    // The head's world position is turned into screen pixels and then offset: a head at (400, 300)
    // puts the bubble at (370, 400).
    const Vec3 p = cam->worldToScreenPoint(h->transform().position());
    placeAtScreenPoint(*box, Vec2(p.x + kBubbleOffsetX, p.y + kBubbleOffsetY));
}

void CommanderSpeaker::activateSpeechBox() {
    setActive(speechBox, true);
    // Counted from the bubble's appearance, this falls at 48.5 s, shortly after runEvents() has
    // hidden the bubble at 47.8 s. Lengthening the speeches means raising this delay too, or the
    // bubble would vanish in the middle of one.
    invoke("deactivateSpeechBox", 45);
    invoke("speech1", 3.5f);
}

// One key serves both the text and the voice line, so the two must share their names.
void CommanderSpeaker::type(std::string_view key) {
    if (TextTyper* typer = textTyper.get()) {
        // A speech still being typed when the next one starts would go on appending its letters
        // to the cleared bubble, mixing the two texts: where frames come slowly a speech takes
        // longer than its slot. The new speech replaces it.
        typer->stopAllRoutines();
        if (RichText* label = typer->text.get()) label->text.clear();
        typer->text_code = LocalizationManager::instance.GetText(key);
        typer->startRoutine(typer->TypeText());
    }
    // Outside the typer's block, so the speech is spoken even where no typer is set.
    if (VoiceOver* v = voice.get()) v->Say(std::string(key));
}

void CommanderSpeaker::speech1() {
    type("speech1");
    invoke("speech2", 13.5f);
}

void CommanderSpeaker::speech2() {
    type("speech2");
    invoke("speech3", 14.5f);
}

void CommanderSpeaker::speech3() {
    type("speech3");
    invoke("speech4", 7.5f);
}

// The commander's animation flags change here, but his path follower is enabled 5.3 s later in
// runEvents().
void CommanderSpeaker::speech4() {
    setActive(presidentCalling, false);
    type("speech4");
    if (auto* anim = getComponent<Animator>()) {
        anim->setBool("run", true);
        anim->setBool("talk", false);
    }
    invoke("runEvents", 5.3f);
}

// The end of the chain: nothing further is scheduled. The player's running flag is set together
// with the path follower, unlike the commander's, which speech4() has already set.
void CommanderSpeaker::runEvents() {
    setActive(startPanel, false);
    setActive(speechBox, false);
    startFollowing(gameObject());
    if (GameObject* p = player.get()) {
        startFollowing(*p);
        if (auto* anim = p->getComponent<Animator>()) anim->setBool("run", true);
    }
    setActive(vehicles, true);
    setActive(ambientSound, false);
}

void CommanderSpeaker::deactivateSpeechBox() { setActive(speechBox, false); }

// The names given to invoke() are the ones listed here as ops, so renaming a step means changing
// its string in both places.
void CommanderSpeaker::reflect(TypeBuilder<CommanderSpeaker>& t) {
    t.field("speechBox", &CommanderSpeaker::speechBox)
        .field("textTyper", &CommanderSpeaker::textTyper)
        .field("presidentCalling", &CommanderSpeaker::presidentCalling)
        .field("head", &CommanderSpeaker::head)
        .field("startPanel", &CommanderSpeaker::startPanel)
        .field("player", &CommanderSpeaker::player)
        .field("vehicles", &CommanderSpeaker::vehicles)
        .field("ambientSound", &CommanderSpeaker::ambientSound)
        .field("voice", &CommanderSpeaker::voice)
        .op("activateSpeechBox", &CommanderSpeaker::activateSpeechBox)
        .op("speech1", &CommanderSpeaker::speech1)
        .op("speech2", &CommanderSpeaker::speech2)
        .op("speech3", &CommanderSpeaker::speech3)
        .op("speech4", &CommanderSpeaker::speech4)
        .op("runEvents", &CommanderSpeaker::runEvents)
        .op("deactivateSpeechBox", &CommanderSpeaker::deactivateSpeechBox);
}

KZ_REGISTER_COMPONENT(CommanderSpeaker);

}  // namespace kz
