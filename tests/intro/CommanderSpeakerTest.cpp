// The commander's briefing: the fixed script from scene entry (bubble, the four speeches typed in
// the language of the texts and spoken, the president's call, the run to the vehicles), and the
// bubble kept beside the head on screen.
#include "IntroFixture.h"
#include "intro/CommanderSpeaker.h"
#include "localization/LocalizationManager.h"
#include "localization/VoiceOver.h"
#include "platform/audio/AudioSource.h"
#include "platform/anim/Animator.h"
#include "platform/app/SystemLanguage.h"
#include "platform/packages/BezierPath.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

#include <string>

using namespace kz;

namespace {

// A small scene with just what the briefing touches; "#id" fields point at objects by their "id".
// Both PathFollowers start disabled and Vehicles inactive, so the script has to switch them on for
// the final run. The path is 40 units straight along z, 10 s at speed 4, so both runners are still
// under way when the test measures them. The bubble is anchored to the lower left corner with its
// pivot at 0.2 of its width, which the bubble test counts on.
const char* kBriefing = R"({"objects": [
  {"name": "LocalizationManager", "components": [{"type": "LocalizationManager",
    "fields": {"languageFiles": ["strings/en.xml", "strings/tr.xml"]}}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.7, -10], "components": [{"type": "Camera"}]},
  {"id": "walk", "name": "WalkPath", "components": [{"type": "BezierPath", "fields": {"points": [[0, 0, 0], [0, 0, 40]]}}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "panel", "name": "StartPanel", "components": [{"type": "RectTransform"}]},
    {"id": "call", "name": "PresidentCalling", "components": [{"type": "RectTransform"}]},
    {"id": "bubble", "name": "SpeechBox", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.2, 0], "sizeDelta": [600, 200]}}],
     "children": [
      {"id": "typed", "name": "Text", "components": [{"type": "RectTransform"}, {"type": "RichText"},
        {"type": "TextTyper", "fields": {"text_code": "speech_wait"}}]}]}]},
  {"id": "voice", "name": "CommanderVoice", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}},
    {"type": "VoiceOver"}]},
  {"id": "player", "name": "Player", "position": [2, 0, 0], "components": [
    {"type": "Animator"},
    {"type": "PathFollower", "enabled": false, "fields": {"pathCreator": "#walk", "speed": 4, "rotate": false}}]},
  {"id": "vehicles", "name": "Vehicles", "active": false},
  {"id": "ambient", "name": "Ambient"},
  {"name": "Commander", "components": [
    {"type": "Animator"},
    {"type": "PathFollower", "enabled": false, "fields": {"pathCreator": "#walk", "speed": 4, "rotate": false}},
    {"type": "CommanderSpeaker", "fields": {"speechBox": "#bubble", "textTyper": "#typed", "presidentCalling": "#call",
      "head": "#head", "startPanel": "#panel", "player": "#player", "vehicles": "#vehicles",
      "ambientSound": "#ambient", "voice": "#voice"}}],
   "children": [{"id": "head", "name": "Head", "position": [0, 1.7, 0]}]}]})";

// Each test runs once per language. The parameter is the language code, used both as the system
// language and as the folder name of the voice files.
class Briefing : public ::testing::TestWithParam<const char*> {
protected:
    // The language is set before the scene loads, so that its LocalizationManager starts up with
    // it.
    Briefing() {
        app::setSystemLanguageOverride(GetParam());
        EXPECT_TRUE(game.loadText("RocketLaunch", kBriefing));
    }
    // The override is not tied to this object, so it has to be cleared or later tests would run in
    // this language.
    ~Briefing() override { app::clearSystemLanguageOverride(); }

    // Runs to a time from scene entry.
    void to(double t) { game.frames(static_cast<int>(t * 60 + 0.5) - frame_), frame_ = static_cast<int>(t * 60 + 0.5); }
    // False for a missing object as well as for an inactive one.
    bool active(const char* path) { return game.find(path) && game.find(path)->activeInHierarchy(); }
    const std::string& typed() { return game.find("Canvas/SpeechBox/Text")->getComponent<RichText>()->text; }
    Animator& commander() { return *game.find("Commander")->getComponent<Animator>(); }
    // The voice line spoken last, and the file it was spoken from.
    std::string spoken() { return test::IntroGame::field(*game.find("CommanderVoice")->getComponent<VoiceOver>(), "line"); }
    // Empty while the source has no clip, so a speech that never started fails the comparison
    // instead of dereferencing null.
    std::string voiceFile() {
        const auto* source = game.find("CommanderVoice")->getComponent<AudioSource>();
        return source->clip ? source->clip->assetPath() : "";
    }
    std::string text(const char* key) { return LocalizationManager::instance.GetText(key); }

    test::IntroGame game;
    // Frames run so far through to(), which rounds the absolute time and runs only the difference,
    // so rounding does not add up: to(3.4) then to(3.6) goes from frame 204 to 216. Times must not
    // go backwards, and frames run directly on game are not counted here.
    int frame_ = 0;
};

}  // namespace

TEST_P(Briefing, FollowsTheScriptFromSceneEntry) {
    to(0.1);
    EXPECT_FALSE(active("Canvas/SpeechBox"));
    EXPECT_TRUE(commander().getBool("talk"));
    // This check and the next one, at 3.6, enclose the moment the bubble appears, 3.5 s after
    // scene entry.
    to(3.4);
    EXPECT_FALSE(active("Canvas/SpeechBox"));
    to(3.6);
    EXPECT_TRUE(active("Canvas/SpeechBox"));

    // Each speech is typed letter by letter into the cleared bubble, and spoken.
    struct Speech {
        double at;
        const char* key;
    };
    // Listed in order of time, since to() only runs forward. The last check of each speech, 5.2 s
    // after its start, still comes before the first check of the next: 35 + 5.2 is 40.2, and
    // speech4 is first looked at at 42.4.
    for (const Speech s : {Speech{7, "speech1"}, Speech{20.5, "speech2"}, Speech{35, "speech3"}, Speech{42.5, "speech4"}}) {
        SCOPED_TRACE(s.key);
        const std::string full = text(s.key);
        // "Undefined" stands for a text that was not found; without this check the test could go
        // on comparing against that word.
        ASSERT_NE(full, "Undefined");
        to(s.at - 0.1);
        EXPECT_NE(typed(), full);
        to(s.at + 0.5);
        EXPECT_FALSE(typed().empty());
        // Half a second in, the text must be under way but not complete; the next check makes sure
        // that what is there is its beginning, with nothing left from the speech before.
        EXPECT_LT(typed().size(), full.size());
        EXPECT_EQ(full.compare(0, typed().size(), typed()), 0) << "a beginning of the text: " << typed();
        EXPECT_EQ(spoken(), s.key);
        EXPECT_EQ(voiceFile(), std::string("voices/") + GetParam() + "/" + s.key + ".wav");
        to(s.at + 5.2);
        // Only short texts are expected to be complete by now: 70 bytes in 5.2 s means a letter
        // about every 0.074 s. Longer ones may still be typing.
        if (full.size() < 70) EXPECT_EQ(typed(), full);
    }
    EXPECT_FALSE(game.find("Canvas/PresidentCalling")->activeSelf()) << "the call ends with the last speech";
    EXPECT_TRUE(commander().getBool("run"));
    EXPECT_FALSE(commander().getBool("talk"));

    // The run to the vehicles, 5.3 s after the last speech.
    to(47.7);
    // The loop ended at 42.5 + 5.2 = 47.7 s, so no further frame has run here. The run starts at
    // 47.8, between this check and the one at 47.9.
    EXPECT_TRUE(active("Ambient"));
    EXPECT_FALSE(active("Vehicles"));
    to(47.9);
    EXPECT_FALSE(active("Canvas/StartPanel"));
    EXPECT_FALSE(active("Canvas/SpeechBox"));
    EXPECT_TRUE(active("Vehicles"));
    EXPECT_FALSE(active("Ambient"));
    EXPECT_TRUE(game.find("Player")->getComponent<Animator>()->getBool("run"));
    // Positions are taken just after the start and compared at 49 s: 1.1 s at speed 4 is about 4.4
    // units, so a limit of 3 leaves some slack.
    const Vec3 commanderAt = game.find("Commander")->transform().position();
    const Vec3 playerAt = game.find("Player")->transform().position();
    to(49);
    EXPECT_GT(game.find("Commander")->transform().position().z - commanderAt.z, 3) << "the commander runs his path";
    EXPECT_GT(game.find("Player")->transform().position().z - playerAt.z, 3) << "the player runs along";
}

TEST_P(Briefing, KeepsTheBubbleBesideTheHeadOnScreen) {
    // The bubble is up from 3.5 s, and the run is still far off, so the commander's PathFollower
    // is disabled and does not move him from the places set below.
    to(4);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // The places differ in depth, height and side, because the offset from the head must stay the
    // same in pixels at any distance from the camera.
    for (const Vec3 at : {Vec3(0, 0, 0), Vec3(-3, 0.5f, 4), Vec3(2, -1, 2)}) {
        game.find("Commander")->transform().setPosition(at);
        // The bubble needs a frame to follow the moved head before the two are compared.
        game.frames(1);
        const Vec3 head = cam->worldToScreenPoint(game.find("Commander/Head")->transform().position());
        const auto box = screenRectOf(*game.find("Canvas/SpeechBox"));
        ASSERT_TRUE(box);
        // The bubble's pivot (a fifth of the way along its bottom edge) sits 30 px left of and
        // 100 px above the head.
        EXPECT_NEAR(box->x + box->w * 0.2f, head.x - 30, 0.5f);
        // The pivot's height is 0, so the bottom edge is the pivot itself and needs no share of
        // the box's height, unlike x above.
        EXPECT_NEAR(box->y, head.y + 100, 0.5f);
    }
}

TEST_P(Briefing, ASlowFrameRateNeverMixesTwoSpeeches) {
    // At 10 frames a second each letter takes 0.15 s, so "speech1" is still being typed when
    // "speech2" begins 13.5 s after it.
    for (int i = 0; i < 215; ++i) game.engine.frame(0.1);  // 21.5 s
    // At 21.5 s the second speech, begun at 20.5, has had one second, enough for about six
    // letters. Letters still coming from the first would show up among them.
    const std::string second = text("speech2");
    ASSERT_FALSE(typed().empty());
    EXPECT_EQ(second.compare(0, typed().size(), typed()), 0) << "only the second speech: " << typed();
    // Runs on to 41.5 s, after speech3 began at 35 and before speech4 at 42.5.
    for (int i = 0; i < 200; ++i) game.engine.frame(0.1);
    // rfind with position 0 matches only at the start of the string. Ten bytes are enough to tell
    // the speeches apart, and after 6.5 s about 43 letters can have been typed.
    EXPECT_EQ(typed().rfind(text("speech3").substr(0, 10), 0), 0u) << typed();
}

// A language added here also needs its string file listed in kBriefing and voice files in a folder
// named by its code.
INSTANTIATE_TEST_SUITE_P(Languages, Briefing, ::testing::Values("en", "tr"),
                         [](const auto& info) { return std::string(info.param); });
