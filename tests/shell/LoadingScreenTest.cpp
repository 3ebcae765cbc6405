// The loading screen on the real main menu and missions, headless: the progress gate with its
// refusals, the fade and held activation of the normal mode, the interstitial halfway through,
// virtual loading, the press-any-key prompt, and the trigger and web-link targets.
#include "localization/LocalizationManager.h"
#include "platform/ads/ScriptedAdService.h"
#include "platform/anim/Animator.h"
#include "platform/app/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneManager.h"
#include "platform/packages/ToastMessage.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shell/LO_LaunchURL.h"
#include "shell/LO_LoadScene.h"
#include "shell/LO_LoadSceneTrigger.h"
#include "shell/LO_LoadingScreen.h"
#include "shell/LO_SelectStyle.h"
#include "support/GameFixture.h"

using namespace kz;

namespace {

// Each test starts on a settled main menu with a scripted ad service in place. Tests go through
// start() as a player's press would, then look at the result through the helpers below.
class LoadingScreen : public ::testing::Test {
protected:
    LoadingScreen() {
        // The service is handed over to the game, so a plain pointer is kept for scripting it.
        // That pointer holds until the destructor removes the service.
        auto scripted = std::make_unique<ScriptedAdService>();
        ads = scripted.get();
        setAdService(std::move(scripted));
        // The style name and the development flag are static and outlive a test, so both are set
        // here. A leftover development flag would open the missions that the gate tests expect to
        // be locked.
        LO_LoadingScreen::templateName = "Stock_Style";
        Application::setDevelopmentBuild(false);
        // EXPECT is used because a fatal ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(game.load("MainMenu"));
        // The menu settles first: its sound settings restart the sound output (and every sound
        // playing) a tenth of a second after it opens.
        game.seconds(0.3);
    }
    // This body runs before the members are destroyed, so the game still exists while the service
    // is taken away.
    ~LoadingScreen() override {
        Application::setDevelopmentBuild(false);
        setAdService(nullptr);
    }

    // What the main menu's mission start does: the style, then the scene through the gate.
    void start(const std::string& scene, const std::string& style = "") {
        // A failed assertion here leaves start() alone; the calling test runs on.
        GameObject* loader = game.find("LoaderManager");
        ASSERT_NE(loader, nullptr);
        // An empty style leaves templateName as it is, which is Stock_Style unless the test has
        // changed it. The style has to be chosen before the scene, since the screen is built from
        // it.
        if (!style.empty()) loader->getComponent<LO_SelectStyle>()->SetStyle(style);
        loader->getComponent<LO_LoadScene>()->ChangeToScene(scene);
    }
    LO_LoadingScreen* screen() { return LO_LoadingScreen::instance.get(); }
    // Counting the objects in the world, instead of asking whether instance is set, also reveals a
    // second screen or one left behind.
    int screensAlive() {
        return static_cast<int>(game.engine.world().findObjectsOfType<LO_LoadingScreen>(true).size());
    }
    // This needs a living screen, as does part(); neither checks for null, so tests assert
    // screen() first or hold a Ref that tells when it is gone.
    float alpha() { return screen()->canvasAlpha->alpha; }
    // The path is relative to the loading screen's own root, and a path that does not exist gives
    // null.
    GameObject* part(const std::string& path) {
        Transform* t = screen()->transform().find(path);
        return t ? &t->gameObject() : nullptr;
    }
    AudioSource* sound(const char* name) { return game.find(name)->getComponent<AudioSource>(); }
    std::vector<ToastMessage*> toasts() { return game.engine.world().findObjectsOfType<ToastMessage>(); }

    ScriptedAdService* ads = nullptr;
    test::Game game;
};

}  // namespace

// One row of the gate test: with the keys in passed set to 1, asking for scene must show message
// and play sound.
struct Refusal {
    const char* name;
    const char* scene;
    std::vector<const char*> passed;  // progress keys set to 1
    const char* message;              // localization key of the toast
    const char* sound;                // the object whose lock sound plays
};

// LoadingScreen already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class LoadingScreenGate : public LoadingScreen, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LoadingScreenGate, ALockedMissionIsRefusedOnceWithItsMessageAndLockSound) {
    const Refusal r = GetParam();
    // The menu is already open at this point, so the gate has to read progress when the button is
    // pressed, not when the menu loads.
    for (const char* key : r.passed) game.store.setInt(key, 1);
    start(r.scene);
    game.frames(1);
    EXPECT_EQ(screensAlive(), 0) << "no loading screen for a refused mission";
    ASSERT_EQ(toasts().size(), 1u);
    ToastMessage* toast = toasts().front();
    EXPECT_EQ(toast->gameObject().name(), "Message2(Clone)") << "style 2";
    EXPECT_EQ(toast->text, LocalizationManager::instance.GetText(r.message));
    // The comparison above would also hold if both sides were "Undefined", so that text is ruled
    // out separately.
    EXPECT_NE(toast->text, "Undefined");
    EXPECT_FLOAT_EQ(toast->seconds, 2.f);
    AudioSource* lock = sound(r.sound);
    // The conversion to std::string makes this compare characters; two const char* would compare
    // addresses.
    AudioSource* other = sound(std::string(r.sound) == "LockedSound" ? "KilitSound" : "LockedSound");
    EXPECT_TRUE(lock->isPlaying());
    EXPECT_FALSE(other->isPlaying());

    // Pressed again while the message is up: nothing happens (same toast, the sound runs on).
    game.seconds(0.2);
    // The second press comes 0.2 s into a message that lasts 2 s. A restarted sound would fall
    // back to near zero and fail the comparison with this position.
    const float into = lock->time();
    start(r.scene);
    game.frames(1);
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts().front(), toast);
    EXPECT_GT(lock->time(), into) << "not started again";
    EXPECT_EQ(screensAlive(), 0);

    // Once the message is gone, a press is refused again.
    game.seconds(2);
    EXPECT_TRUE(toasts().empty());
    start(r.scene);
    game.frames(1);
    EXPECT_EQ(toasts().size(), 1u);
    EXPECT_EQ(game.scene(), "MainMenu");
}

// The third row still asks for Mission 2 although Mission 1 is passed, and the fourth asks for
// Mission 3 with the first two passed. Each row's name becomes part of the test name, so it must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Missions, LoadingScreenGate,
    ::testing::Values(Refusal{"Mission2Locked", "Mission2", {}, "Mission1MustPassed", "LockedSound"},
                      Refusal{"Mission3WithNothingPassed", "Mission3", {}, "Mission2MustPassed", "KilitSound"},
                      Refusal{"Mission3WithMission1Passed", "Mission3", {"Mission1Passed"}, "Mission2MustPassed", "KilitSound"},
                      Refusal{"Mission4Locked", "Mission4", {"Mission1Passed", "Mission2Passed"}, "Mission3MustPassed",
                              "KilitSound"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingScreen, Mission1AlwaysLoadsUnlockedMissionsLoadAndADevelopmentBuildOpensEvery) {
    struct Case {
        const char* scene;
        std::vector<const char*> passed;
        bool devBuild;
    };
    // No case sets Mission3Passed, so it is the development flag that opens Mission4.
    const Case cases[] = {{"Mission1", {}, false}, {"Mission2", {"Mission1Passed"}, false}, {"Mission4", {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // The previous case ends inside a mission, where the menu's loader is not at hand, so
        // every case begins from the menu again.
        ASSERT_TRUE(game.load("MainMenu"));
        for (const char* key : c.passed) game.store.setInt(key, 1);
        Application::setDevelopmentBuild(c.devBuild);
        start(c.scene, "Mission1_Style");
        game.frames(1);
        ASSERT_NE(screen(), nullptr);
        EXPECT_EQ(screen()->loadingProcess()->sceneName(), c.scene);
        EXPECT_TRUE(toasts().empty());
        // Mission1_Style holds the scene for 5 s and then fades for half a second, so 6 s reaches
        // the mission and one more second leaves room for the fade to end.
        game.seconds(6);
        EXPECT_EQ(game.scene(), c.scene);
        game.seconds(1);
        EXPECT_EQ(screensAlive(), 0) << "faded out and gone";
    }
    // Other scene names are not the gate's business.
    ASSERT_TRUE(game.load("MainMenu"));
    start("RocketLaunch");
    game.seconds(1);
    EXPECT_EQ(screensAlive(), 0);
    EXPECT_EQ(game.scene(), "MainMenu");
}

TEST_F(LoadingScreen, TheNewSceneActivatesWhenTheOverlayIsOpaqueAndReads100PercentOnlyThen) {
    start("Mission1");  // Stock_Style: normal mode with the prompt
    ASSERT_NE(screen(), nullptr);
    // The Ref turns false once the screen is destroyed, so it can be tested safely where a plain
    // pointer would dangle.
    Ref<LO_LoadingScreen> keep = LO_LoadingScreen::instance;
    EXPECT_EQ(alpha(), 0.f) << "a new overlay starts transparent";
    game.frames(1);
    // -1 means not seen yet, so each variable keeps the first frame on which its condition held.
    int opaqueFrame = -1, activatedFrame = -1;
    bool hundredBeforeActivation = false;
    for (int f = 1; f <= 120; ++f) {
        game.frames(1);
        ASSERT_TRUE(keep);
        if (opaqueFrame < 0 && alpha() >= 1) opaqueFrame = f;
        const std::string percent = screen()->status->text;
        if (game.scene() != "Mission1" && percent == "100%") hundredBeforeActivation = true;
        if (activatedFrame < 0 && game.scene() == "Mission1") {
            activatedFrame = f;
            EXPECT_TRUE(screen()->loadingProcess()->isDone());
        }
        // The ring mirrors the bar.
        EXPECT_FLOAT_EQ(part("Screen/Ring")->getComponent<Image>()->fillAmount(), screen()->progressBar->value());
    }
    // Fade speed 2: opaque after about half a second (30 frames at 60 a second).
    EXPECT_NEAR(opaqueFrame, 30, 1);
    // Activation before the overlay is opaque would let the player see the scenes change behind
    // it.
    EXPECT_GE(activatedFrame, opaqueFrame);
    EXPECT_LE(activatedFrame, opaqueFrame + 2) << "and the new scene comes in then";
    EXPECT_FALSE(hundredBeforeActivation);
    EXPECT_EQ(screen()->status->text, "100%");
    EXPECT_FLOAT_EQ(alpha(), 1.f) << "with the prompt it stays over the new scene";
    // Living in the persistent scene is what lets the overlay outlast the main menu it was started
    // from.
    EXPECT_EQ(screen()->gameObject().scene(), &game.engine.world().persistentScene());
}

TEST_F(LoadingScreen, ThePromptWaitsForAKeyAndThenRemovesTheScreen) {
    start("Mission1");  // Stock_Style
    // Half a second of this is the fade; the rest leaves time for activation and for the bar to
    // fill.
    game.seconds(1.5);
    ASSERT_EQ(game.scene(), "Mission1");
    ASSERT_NE(screen(), nullptr);
    Ref<LO_LoadingScreen> keep = LO_LoadingScreen::instance;
    auto* prompt = part("Screen/Prompt")->getComponent<Animator>();
    EXPECT_TRUE(prompt->enabled()) << "shown once the bar is full";
    // The prompt fades in and then pulses, and either state may be current at this moment.
    EXPECT_TRUE(prompt->isName("PAK Fade-in") || prompt->isName("PAK Pulse")) << prompt->currentStateName();
    EXPECT_TRUE(part("Screen/Prompt/Listener")->activeInHierarchy());
    game.seconds(3);
    EXPECT_TRUE(keep) << "it waits";
    EXPECT_FLOAT_EQ(alpha(), 1.f);
    game.press(Key::Space);
    game.frames(1);
    EXPECT_FALSE(keep) << "the prompt removed the loading screen";
    EXPECT_EQ(screensAlive(), 0);
    EXPECT_EQ(game.scene(), "Mission1");
}

TEST_F(LoadingScreen, TheInterstitialIsAskedForHalfwayThroughTheVirtualLoadingTime) {
    // The ad must be ready before the load starts, or there would be nothing to show at the
    // halfway point.
    ads->completeInitialization();
    ads->makeReady("LevelStart");
    start("Mission1", "Mission1_Style");  // virtual loading, 5 s
    game.frames(1);  // the copy is made; its first frame is the next one
    const double firstFrame = Time::time() + 1.0 / 60;
    while (ads->shows.empty() && Time::time() < 10) game.frames(1);
    // The loop above also stops at 10 s of game time, so an ad that is never asked for fails here
    // and does not hang the test.
    ASSERT_EQ(ads->shows, std::vector<std::string>{"LevelStart"});
    // Half of 5 s is 2.5 s, with a frame and a half of tolerance.
    EXPECT_NEAR(Time::time() - firstFrame, 2.5, 1.5 / 60);
    EXPECT_NE(game.scene(), "Mission1") << "virtual loading holds the new scene";
}

TEST_F(LoadingScreen, VirtualLoadingShowsNoPromptHoldsTheSceneForItsTimeAndFadesOutOverIt) {
    start("Mission1", "Mission1_Style");
    game.frames(1);
    ASSERT_NE(screen(), nullptr);
    Ref<LO_LoadingScreen> keep = LO_LoadingScreen::instance;
    auto* prompt = part("Screen/Prompt")->getComponent<Animator>();
    double activatedAt = -1, goneAt = -1;
    // This local hides the fixture's start(), so the load has to be started before this line.
    const double start = Time::time();
    while (Time::time() - start < 7) {
        game.frames(1);
        if (activatedAt < 0 && game.scene() == "Mission1") activatedAt = Time::time() - start;
        // Leaving the loop here keeps the checks below from touching the prompt of a destroyed
        // screen. If the screen never goes, the loop ends at 7 s with goneAt still -1, and the
        // last check fails.
        if (!keep) {
            goneAt = Time::time() - start;
            break;
        }
        EXPECT_FALSE(prompt->enabled());
        EXPECT_FALSE(part("Screen/Prompt/Listener")->activeInHierarchy());
    }
    EXPECT_NEAR(activatedAt, 5.0, 3.0 / 60) << "not before virtualLoadingTimer";
    EXPECT_NEAR(goneAt, activatedAt + 0.5, 3.0 / 60) << "then half a second of fade over the mission";
}

TEST_F(LoadingScreen, PicturesAndHintsChangeOnTheirTimers) {
    start("Mission1", "Mission1_Style");
    game.frames(1);
    auto* picture = part("Screen/Picture")->getComponent<Animator>();
    auto* image = part("Screen/Picture")->getComponent<Image>();
    EXPECT_TRUE(picture->isName("Start"));
    ASSERT_NE(image->sprite, nullptr);
    // This refers to the screen's own list, so the screen must outlive it. The loop below runs 3.5
    // s, well inside the 5 s of virtual loading.
    const std::vector<TextureRef>& pictures = screen()->ImageList;
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), image->sprite), pictures.end());
    std::vector<std::string> hints;
    // HintList holds localization keys while the label holds the finished text, so the keys are
    // translated before comparing.
    for (const std::string& key : screen()->HintList) hints.push_back(LocalizationManager::instance.GetText(key));
    EXPECT_NE(std::find(hints.begin(), hints.end(), screen()->hintsText->text), hints.end());

    // The mission styles change pictures every 2 s, so their 5 s show more than one.
    std::vector<std::string> states;
    for (int f = 0; f < 3.5 * 60; ++f) {
        game.frames(1);
        // A state is recorded when it differs from the last one, so a state lasting many frames
        // gives one entry and the list reads as the order of changes.
        if (states.empty() || states.back() != picture->currentStateName()) states.push_back(picture->currentStateName());
        // The picture only changes while it is faded away.
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), image->sprite), pictures.end());
    }
    EXPECT_EQ(states, (std::vector<std::string>{"Start", "Fade In", "Fade Out", "Start"}));
    EXPECT_NE(std::find(hints.begin(), hints.end(), screen()->hintsText->text), hints.end());
}

TEST_F(LoadingScreen, ASecondStartWhileLoadingAndALoadThatFailsLeaveNoScreenBehind) {
    start("Mission1", "Mission1_Style");
    // No frame runs between the two calls, so the second arrives before the first load has made
    // any progress.
    start("Mission1", "Mission1_Style");  // a double tap
    game.frames(1);
    EXPECT_EQ(screensAlive(), 1) << "one load at a time";
    game.seconds(7);
    EXPECT_EQ(game.scene(), "Mission1");

    // A scene that cannot load: the overlay goes away again over the scene that stays, even
    // with the prompt (which would otherwise wait for a bar that never fills).
    ASSERT_TRUE(game.load("MainMenu"));
    // The first half of the test chose Mission1_Style, and the prompt case needs Stock_Style back.
    LO_LoadingScreen::templateName = "Stock_Style";
    // The call goes straight to the loading screen because the menu's loader ignores names that
    // are not missions, as RocketLaunch shows above.
    LO_LoadingScreen::ControlledLoad("NoSuchScene");
    game.seconds(2);
    EXPECT_EQ(screensAlive(), 0);
    EXPECT_EQ(game.scene(), "MainMenu");
}

// The handlers are called directly with colliders, so neither positions nor physics steps matter;
// what decides is the tag and which of the two events arrives.
TEST_F(LoadingScreen, ATriggerVolumeLoadsWithItsStyleForTheTaggedObjectOnItsEvent) {
    GameObject& zone = game.engine.world().create("Zone");
    auto* trigger = zone.addComponent<LO_LoadSceneTrigger>();
    trigger->onlyLoadWithTag = true;
    trigger->objectTag = "Player";
    trigger->sceneName = "Mission1";
    trigger->templateName = "Mission1_Style";
    GameObject& rock = game.engine.world().create("Rock");
    GameObject& ship = game.engine.world().create("Ship");
    ship.setTag("Player");
    auto* rockShape = rock.addComponent<SphereCollider>();
    auto* shipShape = ship.addComponent<SphereCollider>();

    trigger->onTriggerEnter(*rockShape);
    EXPECT_EQ(screensAlive(), 0) << "another tag";
    trigger->onTriggerExit(*shipShape);
    EXPECT_EQ(screensAlive(), 0) << "the exit when it acts on entry";
    trigger->onTriggerEnter(*shipShape);
    // The trigger passes its style on through the static templateName, and the clone's name below
    // confirms that the screen was built from it.
    EXPECT_EQ(LO_LoadingScreen::templateName, "Mission1_Style");
    ASSERT_EQ(screensAlive(), 1);
    EXPECT_EQ(screen()->gameObject().name(), "Mission1_Style(Clone)");
}

TEST_F(LoadingScreen, TheWebLinkOpensOnlyHttpAndHttpsAddresses) {
    std::vector<std::string> opened;
    // The launcher records addresses and opens no browser. It holds a reference to the local
    // vector, so it is replaced by an empty one before the test ends.
    Application::setUrlLauncher([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    GameObject& go = game.engine.world().create("Links");
    auto* link = go.addComponent<LO_LaunchURL>();
    // The fifth entry has an accepted scheme but a space in it, and it is refused like the entries
    // with other schemes.
    for (const char* url : {"https://kozmik.example/support", "http://127.0.0.1/x", "file:///etc/passwd",
                            "javascript:alert(1)", "https://a b", "mailto:someone@example.org"})
        link->urlLinkOrWeb(url);
    Application::setUrlLauncher({});
    EXPECT_EQ(opened, (std::vector<std::string>{"https://kozmik.example/support", "http://127.0.0.1/x"}));
}
