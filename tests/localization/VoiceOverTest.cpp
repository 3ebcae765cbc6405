// Spoken lines: the voice of the language in use with its subtitle and the speaker's name, the
// subtitle gone once the voice has ended, and line names that cannot reach outside the voices.
#include "localization/VoiceOver.h"

#include "TestSupport.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

namespace kz {
namespace {

using test::table;

// The pointers stay null until start fills them, and they refer to objects owned by the engine's
// world, so they are stale once that world is destroyed. A test calls start before anything else.
class Voices : public test::LocalizationTest {
protected:
    Engine engine;
    test::ContentDirScope content{KOZMIK_CONTENT_DIR};
    RichText* subtitle = nullptr;
    GameObject* panel = nullptr;
    VoiceOver* voice = nullptr;
    AudioSource* source = nullptr;

    void start(const std::string& language) {
        // Set before the manager exists, so the choice is in place whenever it picks a table.
        setLanguage(language);
        addManager(engine, {TextResource::fromText("en.xml", table("0", "English", {{"who", "Control"}})),
                            TextResource::fromText("tr.xml", table("1", "Türkçe", {{"who", "Kontrol"}}))});
        panel = &engine.world().create("SubtitlePanel");
        subtitle = panel->addComponent<RichText>();
        GameObject& go = engine.world().create("Voice");
        // Kept inactive while its components are wired up, and switched on only when the subtitle,
        // panel and speaker key are set.
        go.setActive(false);
        source = go.addComponent<AudioSource>();
        source->playOnAwake = false;
        voice = go.addComponent<VoiceOver>();
        voice->subtitle = Ref(subtitle);
        voice->subtitlePanel = Ref(panel);
        voice->speakerKey = "who";
        go.setActive(true);
        test::frames(engine);
    }
};

TEST_F(Voices, SpeakTheLanguageInUseWithTheSubtitleUntilTheVoiceEnds) {
    struct Case {
        const char* language;
        const char* text;
        const char* speaker;
    };
    for (const Case c : {Case{"en", "Launch sequence started. T minus sixty seconds.", "Control"},
                         Case{"tr", "Fırlatma dizisi başladı. Kalkışa altmış saniye.", "Kontrol"}}) {
        SCOPED_TRACE(c.language);
        start(c.language);
        EXPECT_FALSE(panel->activeSelf()) << "no subtitle before the first line";
        voice->Say("countdown_start");
        ASSERT_TRUE(source->clip);
        EXPECT_EQ(source->clip->assetPath(), std::string("voices/") + c.language + "/countdown_start.wav");
        EXPECT_TRUE(source->isPlaying());
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_NE(subtitle->text.find(c.text), std::string::npos) << subtitle->text;
        EXPECT_NE(subtitle->text.find(std::string(c.speaker) + ":"), std::string::npos) << subtitle->text;

        const float length = source->clip->length();
        ASSERT_GT(length, 1);
        // Stops 0.2 s short of the end of the hold; the 20 frames that follow add a third of a
        // second and pass it. With a 3 s clip and a 0.5 s hold that is frame 198, then 218, around
        // an end at 210.
        test::frames(engine, static_cast<int>((length + voice->holdSeconds - 0.2f) * 60));
        EXPECT_TRUE(panel->activeSelf()) << "held a little after the voice";
        test::frames(engine, 20);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_TRUE(subtitle->text.empty());
        // The next round calls start on the same engine, and TearDown runs only after the whole
        // test, so the old manager and objects have to go here.
        LocalizationManager::instance.reset();
        engine.world().destroyAll();
    }
}

TEST_F(Voices, ANewLineReplacesTheOneStillSpoken) {
    start("en");
    voice->Say("countdown_start");
    // Half a second in, the first line is still being spoken, as the test above requires its clip
    // to last more than a second.
    test::frames(engine, 30);
    voice->Say("countdown_3");
    EXPECT_EQ(source->clip->assetPath(), "voices/en/countdown_3.wav");
    EXPECT_NE(subtitle->text.find("Three."), std::string::npos);
    EXPECT_EQ(subtitle->text.find("sixty"), std::string::npos);
    // The subtitle lasts as long as the new, short line.
    test::frames(engine, static_cast<int>((source->clip->length() + voice->holdSeconds + 0.2f) * 60));
    // Had the first line's end time been kept, the panel would still be up here.
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Voices, NamesThatAreNotLinesPlayNothing) {
    start("en");
    // These are an empty name, a climb out of the folder, a subfolder, a blank and an absolute
    // path. No clip may even be assigned, which can be checked because no valid line has been
    // spoken yet.
    for (const char* bad : {"", "../sounds/laser", "en/countdown_3", "countdown 3", "/etc/passwd"}) {
        SCOPED_TRACE(bad);
        voice->Say(bad);
        EXPECT_FALSE(source->clip);
        EXPECT_FALSE(panel->activeSelf());
    }
    // A well-formed name without a voice or subtitle shows nothing either.
    voice->Say("no_such_line");
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace kz
