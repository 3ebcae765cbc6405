// The game's own advertising service: its placements load, its full-screen ad plays over a game
// that stands still (time, sound and input held), an interstitial can be skipped only after its
// skipAfter, a rewarded video not at all, and what cannot be shown fails.
#include "platform/ads/AdPlayer.h"
#include "platform/ads/AdSettings.h"
#include "platform/ads/LocalAdService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "support/EngineRun.h"

using namespace kz;

namespace {

// Turns each callback into one line of text, so a test can look for an exact string such as
// "finish LevelStart Skipped". The lines keep the order of the calls, but has() looks only for
// presence, not for order or count.
struct Heard : AdListener {
    std::vector<std::string> lines;
    void onAdsReady(const std::string& id) override { lines.push_back("ready " + id); }
    void onAdsError(const std::string& m) override { lines.push_back("error " + m); }
    void onAdsDidStart(const std::string& id) override { lines.push_back("start " + id); }
    void onAdsDidFinish(const std::string& id, ShowResult r) override {
        lines.push_back("finish " + id + " " + toString(r));
    }
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

// Installs a fresh local service for each test and listens to it. Nothing is loaded until a test
// calls initialize() and lets the engine run for loadSeconds.
class LocalAds : public ::testing::Test {
protected:
    LocalAds() {
        auto local = std::make_unique<LocalAdService>();
        // Taken before the move, which leaves local empty. From then on ads is only a borrowed
        // pointer, used until the destructor replaces the service.
        ads = local.get();
        setAdService(std::move(local));
        ads->addListener(&heard);
    }
    // The destructor body runs before the members are destroyed, so the service is replaced while
    // its listener and the engine still exist.
    ~LocalAds() override { setAdService(nullptr); }

    // A failed ASSERT here leaves only this helper, not the test that called it; the test carries
    // on with its next line.
    void initializeAndLoad() {
        ads->initialize("kozmik-local", true);
        run.seconds(adSettings().loadSeconds + 0.1);
        ASSERT_TRUE(ads->isReady("LevelStart") && ads->isReady("rewardedVideo"));
    }
    // Looks the overlay up anew on each call and gives null when there is none, so it also tells
    // whether an ad is on screen.
    AdPlayer* player() {
        GameObject* o = run.engine.world().find("AdOverlay(Clone)");
        return o ? o->getComponent<AdPlayer>() : nullptr;
    }

    test::EngineRun run;
    LocalAdService* ads = nullptr;
    Heard heard;
};

}  // namespace

TEST_F(LocalAds, PlacementsBecomeReadyAfterTheirLoadAndListenersHearOfIt) {
    EXPECT_FALSE(ads->isReady("LevelStart")) << "nothing before initialization";
    ads->initialize("kozmik-local", true);
    EXPECT_TRUE(ads->isInitialized());
    EXPECT_FALSE(ads->isReady("LevelStart")) << "still loading";
    run.seconds(adSettings().loadSeconds - 0.2);
    EXPECT_FALSE(ads->isReady("rewardedVideo"));
    // 0.2 s short of the load time plus 0.3 s ends 0.1 s past it, whatever loadSeconds is set to.
    run.seconds(0.3);
    EXPECT_TRUE(ads->isReady("LevelStart"));
    EXPECT_TRUE(ads->isReady("rewardedVideo"));
    EXPECT_FALSE(ads->isReady("Nonsense"));
    EXPECT_TRUE(heard.has("ready LevelStart") && heard.has("ready rewardedVideo"));
}

TEST_F(LocalAds, AnInterstitialHoldsTheGameStillAndCanBeSkippedOnlyAfterFiveSeconds) {
    initializeAndLoad();
    GameObject& music = run.engine.world().create("Music");
    auto* source = music.addComponent<AudioSource>();
    std::string error;
    source->clip = audioClipAsset("sounds/music_menu_loop.wav", error);
    source->loop = true;
    source->play();
    // A scale other than the usual 1 shows that the end of the ad restores the earlier value
    // instead of just setting 1.
    Time::setTimeScale(0.5f);

    // The overlay, the start event and the showing state are all checked before another frame
    // runs, so show() has to set them up itself.
    ads->show("LevelStart");
    ASSERT_NE(player(), nullptr);
    EXPECT_TRUE(heard.has("start LevelStart"));
    EXPECT_TRUE(ads->isShowing());
    EXPECT_FALSE(ads->isReady("LevelStart")) << "not ready while it plays";
    EXPECT_EQ(player()->gameObject().scene(), &run.engine.world().persistentScene()) << "it outlasts a scene change";
    const double gameTime = Time::time();
    run.seconds(1);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_EQ(Time::time(), gameTime) << "the game stands still";
    EXPECT_FALSE(source->isPlaying()) << "its sound is paused";
    EXPECT_TRUE(Input::gameInputBlocked());
    // A sound started meanwhile waits too.
    GameObject& late = run.engine.world().create("Late");
    auto* lateSource = late.addComponent<AudioSource>();
    lateSource->clip = source->clip;
    lateSource->play();
    EXPECT_FALSE(lateSource->isPlaying());

    Button* skip = player()->skipButton.get();
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->gameObject().activeInHierarchy());
    run.seconds(3.8);  // 4.8 s in
    EXPECT_FALSE(skip->interactable);
    // Calls the player directly, past the disabled button, so the player's own time check has to
    // refuse.
    player()->Skip();
    EXPECT_FALSE(heard.has("finish LevelStart Skipped")) << "too early to skip";
    run.seconds(0.3);  // 5.1 s in
    EXPECT_TRUE(skip->interactable);
    // This time through the button, which proves that it is wired to the player. The finish is
    // heard during the press; the overlay is given one more frame to go.
    skip->press();
    EXPECT_TRUE(heard.has("finish LevelStart Skipped"));
    run.frames(1);
    EXPECT_EQ(player(), nullptr) << "the overlay goes";
    EXPECT_EQ(Time::timeScale(), 0.5f) << "the game's own time scale comes back";
    EXPECT_TRUE(source->isPlaying() && lateSource->isPlaying()) << "and its sound";
    EXPECT_FALSE(Input::gameInputBlocked());
    EXPECT_FALSE(ads->isShowing());
    run.seconds(adSettings().loadSeconds + 0.1);
    EXPECT_TRUE(ads->isReady("LevelStart")) << "loaded again after a show";
}

TEST_F(LocalAds, ARewardedVideoCannotBeSkippedAndFinishesAtItsEnd) {
    initializeAndLoad();
    ads->show("rewardedVideo");
    ASSERT_NE(player(), nullptr);
    const float seconds = adSettings().placement("rewardedVideo")->seconds;
    EXPECT_FALSE(player()->skipButton->gameObject().activeInHierarchy()) << "no skip control";
    // Stops one second before the end, where a skip must still do nothing; the 1.1 s below then
    // carry the video 0.1 s past its end.
    run.seconds(seconds - 1);
    player()->Skip();
    EXPECT_FALSE(heard.has("finish rewardedVideo Skipped"));
    EXPECT_TRUE(ads->isShowing());
    run.seconds(1.1);
    EXPECT_TRUE(heard.has("finish rewardedVideo Finished"));
    EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(LocalAds, WhatCannotBeShownFailsWithAnError) {
    // Set up before the first show, so it gathers the warnings of every refusal in this test; the
    // check at the end needs just one of them.
    log::Capture logged;
    ads->show("LevelStart");
    EXPECT_TRUE(heard.has("finish LevelStart Failed")) << "before initialization";
    initializeAndLoad();
    heard.lines.clear();
    ads->show("Nonsense");
    EXPECT_TRUE(heard.has("finish Nonsense Failed"));
    ads->show("LevelStart");
    // The rewarded video has loaded by now, so it is the ad already playing that makes this one
    // fail.
    ads->show("rewardedVideo");
    EXPECT_TRUE(heard.has("finish rewardedVideo Failed")) << "one ad at a time";
    EXPECT_TRUE(ads->isShowing());
    EXPECT_TRUE(logged.contains(LogLevel::Warning, "not shown"));
    EXPECT_EQ(Time::timeScale(), 0.f) << "the refused one leaves the playing one alone";
}
