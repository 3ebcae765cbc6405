// The main menu scene headless: the mission carousel and its locks, the start through the
// loading screen's gate, the settings panel (defaults, stored values applied again, the music
// restarted after a speaker-mode change, the controls) and the panel manager's panels.
#include "flight/ControlSettings.h"
#include "localization/LocalizationManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"
#include "shell/ApplicationManager.h"
#include "shell/LO_LoadingScreen.h"
#include "shell/MissionSelector.h"
#include "shell/PanelManager.h"
#include "shell/Settings.h"
#include "support/GameFixture.h"

#include <cmath>
#include <string>

using namespace kz;
using kz::test::Game;

namespace {

// Scene path of the object that carries the MissionSelector. The mission card and the Next,
// Previous and Start buttons are all addressed by appending to it.
constexpr const char* kPanel = "Canvas/Menu/MainPanel";

// Loading the scene is left to open(), so a test can first write to game.store and have the menu
// start from those values.
class MainMenu : public ::testing::Test {
protected:
    // These are static values that outlive a Game, so what an earlier test in the same process
    // left behind is cleared before the scene loads.
    MainMenu() {
        ApplicationManager::pencere = false;
        LO_LoadingScreen::instance.reset();
        LO_LoadingScreen::templateName = "Stock_Style";
        QualitySettings::reset();
    }
    // The same reset again, so nothing leaks into later tests. A destructor body runs before the
    // members are destroyed, so the loading screen's reference is dropped while game still exists.
    ~MainMenu() override {
        ApplicationManager::pencere = false;
        LO_LoadingScreen::instance.reset();
        LO_LoadingScreen::templateName = "Stock_Style";
        QualitySettings::reset();
    }
    // Call it after seeding the store. It may be called again in one test: each call loads the
    // scene afresh and fetches selector anew, because the old pointer belongs to the previous
    // load. A failed ASSERT here leaves only this helper, not the test that called it.
    void open() {
        ASSERT_TRUE(game.load("MainMenu"));
        game.frames(2);
        selector = game.find(kPanel)->getComponent<MissionSelector>();
        ASSERT_NE(selector, nullptr);
    }
    // Reports a missing object by its path. It uses EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    GameObject* at(const std::string& path) {
        GameObject* go = game.find(path);
        EXPECT_NE(go, nullptr) << path;
        return go;
    }
    // Reads RichText only; labels built with the plain Text component, such as the settings'
    // percentages, are read directly in the tests.
    std::string text(const std::string& path) { return at(path)->getComponent<RichText>()->text; }
    bool locked() { return at(std::string(kPanel) + "/MissionCard/Locked")->activeSelf(); }
    // An image without a sprite gives an empty string, so a search for a picture name fails as an
    // ordinary expectation.
    std::string shownPicture(const char* image) {
        Image* i = at(std::string(kPanel) + "/MissionCard/" + image)->getComponent<Image>();
        return i->sprite ? i->sprite->name() : std::string();
    }
    // Goes through the UI system instead of calling the button's handler, so a click the UI
    // refuses fails with its reason. The two frames let the scene react before the caller looks.
    void click(const std::string& path) {
        std::string error;
        ASSERT_TRUE(UiSystem::current()->click(*at(path), error)) << path << ": " << error;
        game.frames(2);
    }
    // Expected texts come from the localization table and not from literals, so the comparisons do
    // not depend on the language in use.
    std::string tr(const std::string& key) { return LocalizationManager::instance.GetText(key); }

    Game game;
    // Null until open() has run.
    MissionSelector* selector = nullptr;
};

}  // namespace

TEST_F(MainMenu, AFreshInstallOpensOnMissionOneAndLocksTheRestWrappingBothWays) {
    open();
    struct Shown {
        int mission;
        bool locked;
    };
    // Checks the whole card at once: number, lock, both texts and picture. For mission 2 the texts
    // are those of "Mission2" and "Mission2_a", and the sprite's name must contain "preview_m2".
    // The trace names the step that failed.
    auto expect = [&](const Shown& s, const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(selector->shownMission(), s.mission);
        EXPECT_EQ(locked(), s.locked);
        const std::string n = std::to_string(s.mission);
        EXPECT_EQ(text(std::string(kPanel) + "/MissionCard/MissionName"), tr("Mission" + n));
        EXPECT_EQ(text(std::string(kPanel) + "/MissionCard/MissionDescription"), tr("Mission" + n + "_a"));
        EXPECT_NE(shownPicture("NormalMap").find("preview_m" + n), std::string::npos) << shownPicture("NormalMap");
    };
    expect({1, false}, "opening");
    // Four presses from mission 1: the first three walk to 4, the last wraps back to 1.
    const Shown forward[] = {{2, true}, {3, true}, {4, true}, {1, false}};
    for (const Shown& s : forward) {
        click(std::string(kPanel) + "/Next");
        expect(s, "next");
    }
    click(std::string(kPanel) + "/Previous");
    expect({4, true}, "previous from the first wraps to the last");
    EXPECT_FALSE(game.store.hasKey("CurrentMission")) << "looking writes nothing";
}

TEST_F(MainMenu, PassingAMissionUnlocksTheNextOnly) {
    game.store.setInt("Mission1Passed", 1);
    open();
    // Indexed by mission number minus one. With only mission 1 passed, 1 and 2 are open while 3
    // and 4 stay locked.
    const bool lockedAt[] = {false, false, true, true};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(selector->shownMission(), n);
        EXPECT_EQ(locked(), lockedAt[n - 1]) << "mission " << n;
        // Called directly with no frame run afterwards, so the card must be up to date as soon as
        // the call returns. The fourth call only wraps to 1, which is not checked.
        selector->nextMissionButton();
    }
}

TEST_F(MainMenu, TheSelectorOpensOnTheLastMissionStartedOrTheFirstForAnyOtherNumber) {
    // 3 and 4 are shown although no mission is marked as passed, so a lock does not stop the
    // selector from opening there. 9 and 0 lie outside 1 to 4 and fall back to 1.
    for (const auto& [stored, shown] : {std::pair{3, 3}, std::pair{4, 4}, std::pair{9, 1}, std::pair{0, 1}}) {
        game.store.setInt("CurrentMission", stored);
        open();
        EXPECT_EQ(selector->shownMission(), shown) << "stored " << stored;
    }
}

TEST_F(MainMenu, ALockedStartIsRefusedByTheLoadingScreenAndLeavesTheCurrentMission) {
    // A stored 1 differs from both the refused mission, 2, and the default of 0 used when reading,
    // so the check below notices an overwritten key as well as a removed one.
    game.store.setInt("CurrentMission", 1);
    open();
    click(std::string(kPanel) + "/Next");
    click(std::string(kPanel) + "/StartButton");
    EXPECT_EQ(game.store.getInt("CurrentMission", 0), 1);
    EXPECT_FALSE(LO_LoadingScreen::instance) << "no loading screen for a locked mission";
    EXPECT_NE(game.engine.world().find("Message2(Clone)"), nullptr) << "the gate's refusal";
    EXPECT_TRUE(at("LockedSound")->getComponent<AudioSource>()->isPlaying());
    // The refusal does not undo this choice, which is one reason the fixture restores
    // templateName.
    EXPECT_EQ(LO_LoadingScreen::templateName, "Mission2_Style") << "the style is chosen before the gate";
}

TEST_F(MainMenu, AnOpenStartStoresTheMissionAndLoadsItThroughTheLoadingScreen) {
    // Mission 3 depends on this key alone; Mission1Passed is left unset.
    game.store.setInt("Mission2Passed", 1);
    open();
    for (int i = 0; i < 2; ++i) click(std::string(kPanel) + "/Next");
    ASSERT_EQ(selector->shownMission(), 3);
    click(std::string(kPanel) + "/StartButton");
    EXPECT_EQ(game.store.getInt("CurrentMission", 0), 3);
    ASSERT_TRUE(LO_LoadingScreen::instance);
    EXPECT_EQ(LO_LoadingScreen::instance->gameObject().name(), "Mission3_Style(Clone)");
    // Gives the loading screen at most 1800 frames, 30 s at 60 frames a second, and stops as soon
    // as the scene changes. A load that never finishes then fails the check below instead of
    // hanging.
    for (int f = 0; f < 60 * 30 && game.scene() != "Mission3"; ++f) game.frames(1);
    EXPECT_EQ(game.scene(), "Mission3");
}

TEST_F(MainMenu, SettingsStartAtTheirDefaultsOnAFreshStore) {
    open();
    game.seconds(0.2);  // the speaker mode is switched 0.1 s after the panel starts
    EXPECT_EQ(QualitySettings::qualityLevel(), 2);
    EXPECT_EQ(AudioSettings::speakerMode(), SpeakerMode::Stereo);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
    EXPECT_TRUE(at("Canvas/SettingsMenu/Quality/Quality2")->getComponent<Toggle>()->isOn()) << "the third quality toggle";
    EXPECT_TRUE(at("Canvas/SettingsMenu/Sound/Sound2")->getComponent<Toggle>()->isOn()) << "the second sound toggle";
    for (const char* other : {"Quality/Quality0", "Quality/Quality5", "Sound/Sound1", "Sound/Sound7"})
        EXPECT_FALSE(at(std::string("Canvas/SettingsMenu/") + other)->getComponent<Toggle>()->isOn()) << other;
    EXPECT_FLOAT_EQ(at("Canvas/SettingsMenu/MasterVolume")->getComponent<Slider>()->value(), 1.f);
    EXPECT_FALSE(game.store.hasKey("MasterVolume")) << "a volume left as it is is not written";
    EXPECT_TRUE(at("Canvas/SettingsMenu/Steering/Steer0")->getComponent<Toggle>()->isOn()) << "every device steers";
    EXPECT_EQ(at("Canvas/SettingsMenu/SensitivityValue")->getComponent<Text>()->text, "100%");
    EXPECT_EQ(at("Canvas/SettingsMenu/MasterVolumeValue")->getComponent<Text>()->text, "100%");
}

// Each stored value differs from its default, so a setting that was not applied shows up. The
// engine state and the widgets are checked separately, since one could be right without the other.
TEST_F(MainMenu, StoredSettingsAreAppliedAgainWhenTheMenuOpens) {
    const ControlLayout& controls = controlLayout();
    game.store.setInt("Quality", 4);
    game.store.setInt("Sound", 1);
    game.store.setFloat("MasterVolume", 0.3f);
    // The keys come from the control layout, so the test follows a renamed key. The factor 1.5
    // must be shown as "150%".
    game.store.setFloat(controls.sensitivity.key, 1.5f);
    game.store.setInt(controls.invertVertical.key, 1);
    game.store.setInt(controls.steering.key, 3);
    open();
    game.seconds(0.2);
    EXPECT_EQ(QualitySettings::qualityLevel(), 4);
    EXPECT_EQ(AudioSettings::speakerMode(), SpeakerMode::Mono);
    EXPECT_NEAR(AudioListener::volume(), 0.3f, 1e-6);
    EXPECT_TRUE(at("Canvas/SettingsMenu/Quality/Quality4")->getComponent<Toggle>()->isOn());
    EXPECT_TRUE(at("Canvas/SettingsMenu/Sound/Sound1")->getComponent<Toggle>()->isOn());
    EXPECT_FALSE(at("Canvas/SettingsMenu/Sound/Sound2")->getComponent<Toggle>()->isOn());
    EXPECT_NEAR(at("Canvas/SettingsMenu/MasterVolume")->getComponent<Slider>()->value(), 0.3f, 1e-6);
    EXPECT_NEAR(at("Canvas/SettingsMenu/Sensitivity")->getComponent<Slider>()->value(), 1.5f, 1e-6);
    EXPECT_EQ(at("Canvas/SettingsMenu/SensitivityValue")->getComponent<Text>()->text, "150%");
    EXPECT_EQ(at("Canvas/SettingsMenu/MasterVolumeValue")->getComponent<Text>()->text, "30%");
    EXPECT_TRUE(at("Canvas/SettingsMenu/InvertVertical")->getComponent<Toggle>()->isOn());
    EXPECT_TRUE(at("Canvas/SettingsMenu/Steering/Steer3")->getComponent<Toggle>()->isOn());
    EXPECT_TRUE(at("Music")->getComponent<AudioSource>()->isPlaying()) << "the music plays in the stored mode";
}

TEST_F(MainMenu, ChangingSettingsAppliesAndStoresThemAndASpeakerChangeRestartsTheMusic) {
    open();
    game.seconds(0.3);
    ApplicationManager::pencere = false;
    click("Canvas/Menu/MainPanel/SettingsButton");
    game.seconds(0.4);  // the panel comes in
    click("Canvas/SettingsMenu/Quality/Quality5");
    EXPECT_EQ(QualitySettings::qualityLevel(), 5);
    EXPECT_EQ(game.store.getInt("Quality", 0), 5);
    EXPECT_FALSE(at("Canvas/SettingsMenu/Quality/Quality2")->getComponent<Toggle>()->isOn());

    AudioSource* music = at("Music")->getComponent<AudioSource>();
    ASSERT_TRUE(music->isPlaying());
    std::string error;
    ASSERT_TRUE(UiSystem::current()->click(*at("Canvas/SettingsMenu/Sound/Sound6"), error)) << error;
    // Two frames are about 0.03 s, short enough to catch the music in its silent gap; the 0.12 s
    // that follow must be enough for the switch and the restart.
    game.frames(2);
    EXPECT_EQ(game.store.getInt("Sound", 0), 6) << "stored at once";
    EXPECT_FALSE(music->isPlaying()) << "silent while the output switches";
    game.seconds(0.12);
    EXPECT_EQ(AudioSettings::speakerMode(), SpeakerMode::Mode7point1);
    EXPECT_TRUE(music->isPlaying());
    // Music that had merely been paused would resume beyond this limit, as it had already been
    // playing for longer than 0.1 s before the click.
    EXPECT_LT(music->time(), 0.1f) << "from the beginning";

    click("Canvas/SettingsMenu/MasterVolume");  // the middle of the slider
    EXPECT_NEAR(game.store.getFloat("MasterVolume", 0), 0.5f, 0.02f);
    // Compared with the stored number and not with 0.5, because the click may land slightly off
    // the middle while the two must still agree.
    EXPECT_NEAR(AudioListener::volume(), game.store.getFloat("MasterVolume", 0), 1e-6);
    game.frames(1);
    // The label is a rounded whole percentage: a stored 0.497 gives 49.7 and so "50%".
    EXPECT_EQ(at("Canvas/SettingsMenu/MasterVolumeValue")->getComponent<Text>()->text,
              std::to_string(std::lround(game.store.getFloat("MasterVolume", 0) * 100)) + "%")
        << "the volume's number follows the slider";

    // The Controls: the keys of content/controls.json.
    const ControlLayout& controls = controlLayout();
    click("Canvas/SettingsMenu/InvertVertical");
    EXPECT_EQ(game.store.getInt(controls.invertVertical.key, 0), 1);
    click("Canvas/SettingsMenu/Steering/Steer2");
    EXPECT_EQ(game.store.getInt(controls.steering.key, 0), 2);
    click("Canvas/SettingsMenu/DeadZone");
    EXPECT_NEAR(game.store.getFloat(controls.joystickDeadZone.key, 0), 0.25f, 0.02f) << "half of 0 .. 0.5";
    EXPECT_EQ(at("Canvas/SettingsMenu/DeadZoneValue")->getComponent<Text>()->text, "25%");
    // Reads the choice back through the flight code's own settings, so the 2 stored by the menu
    // must mean the joystick there too.
    EXPECT_EQ(ControlSettings::read().steering, SteeringSource::Joystick);
}

TEST_F(MainMenu, TheBackKeyClosesAnOpenSettingsPanelAndOtherwiseLeavesItAlone) {
    open();
    // This controller's parameter is "open" in lower case, while the panel manager's panels use
    // "Open".
    Animator* panel = at("Canvas/SettingsMenu")->getComponent<Animator>();
    game.press(Key::Escape);
    EXPECT_FALSE(panel->getBool("open")) << "a closed panel stays closed";
    game.press(Key::Escape);  // and the quit dialog the first press opened closes again
    click("Canvas/Menu/MainPanel/SettingsButton");
    EXPECT_TRUE(panel->getBool("open"));
    game.press(Key::Escape);
    EXPECT_FALSE(panel->getBool("open"));
    // The press that closed the settings must not open the quit dialog as well.
    EXPECT_FALSE(at("Canvas/QuitDialog")->activeSelf());
}

TEST_F(MainMenu, ThePanelManagerOpensAndClosesItsPanelsWithTheirAnimations) {
    open();
    PanelManager* panels = at("PanelManager")->getComponent<PanelManager>();
    GameObject* help = at("Canvas/HelpPanel");
    Animator* controller = help->getComponent<Animator>();
    ASSERT_TRUE(panels && controller);
    EXPECT_FALSE(help->activeSelf());

    click("Canvas/Menu/MainPanel/HelpButton");
    EXPECT_TRUE(help->activeSelf());
    EXPECT_TRUE(controller->getBool("Open"));
    EXPECT_TRUE(ApplicationManager::pencere) << "an opening flips the quit dialog's flag";
    EXPECT_EQ(help->transform().siblingIndex(), help->transform().parent()->childCount() - 1) << "drawn on top";

    panels->OpenPanel(help);  // the open one again: nothing, the flag included
    EXPECT_TRUE(ApplicationManager::pencere);
    // The manager identifies its open panel by the Animator, not by the GameObject.
    EXPECT_EQ(panels->openPanel(), controller);

    // A second panel: opening it closes the first, which stays until its controller is "Closed".
    GameObject& other = game.engine.world().create("OtherPanel", help->transform().parent());
    other.addComponent<RectTransform>();
    other.addComponent<CanvasGroup>();
    Animator* otherController = other.addComponent<Animator>();
    // Uses a MainMenuPanel controller, which supplies the "Open" parameter and "Closed" state the
    // manager works with.
    otherController->controller = "animations/MainMenuPanel.controller.json";
    game.frames(1);
    game.seconds(0.5);
    panels->OpenPanel(&other);
    // The flag is flipped, not set: opening the help panel made it true, reopening it changed
    // nothing, and this second opening turns it back to false.
    EXPECT_FALSE(ApplicationManager::pencere);
    EXPECT_FALSE(controller->getBool("Open"));
    int frame = 0, closedAt = -1;
    // The limit of 120 frames ends the loop if the panel is never deactivated; the check after it
    // then fails.
    while (help->activeSelf() && frame < 120) {
        game.frames(1);
        ++frame;
        // Keeps the first frame on which the controller rests in Closed; a controller still in
        // transition does not count yet.
        if (closedAt < 0 && controller->isName("Closed") && !controller->isInTransition()) closedAt = frame;
        if (closedAt < 0) EXPECT_TRUE(help->activeSelf()) << "deactivated before its controller reached Closed";
    }
    EXPECT_FALSE(help->activeSelf());
    // At 60 frames a second 0.25 s is 15 frames, so 14 allows one frame of rounding. If Closed was
    // never seen, closedAt is still -1 and fails here.
    EXPECT_GE(closedAt, 14) << "the close animation (0.25 s) plays first";
    // If Closed is reached on frame 15, the panel must be inactive by frame 16.
    EXPECT_LE(frame, closedAt + 1) << "deactivated once Closed is reached";

    // Opened again while closing: it stays.
    panels->OpenPanel(help);
    // Three frames, about 0.05 s, are shorter than the 0.25 s close animation, so each switch here
    // interrupts the one before it.
    game.frames(3);
    panels->OpenPanel(&other);
    game.frames(3);
    panels->OpenPanel(help);
    // Long enough for the deactivation begun by the interrupted close to take effect if it were
    // still pending. It must not hit the reopened help panel, while the other panel does finish
    // closing.
    game.seconds(1);
    EXPECT_TRUE(help->activeSelf());
    EXPECT_FALSE(other.activeSelf());
    panels->CloseCurrent();
    game.seconds(1);
    EXPECT_FALSE(help->activeSelf());
    EXPECT_EQ(panels->openPanel(), nullptr);
}
