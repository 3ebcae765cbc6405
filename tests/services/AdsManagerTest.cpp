// The advertising manager against a scripted service: it initializes the service once with the
// settings, turns the service's callbacks into the two flags the shield reward polls, and only
// logs requests for placements that are not ready.
#include "platform/ads/ScriptedAdService.h"
#include "platform/core/Log.h"
#include "services/AdsManager.h"
#include "support/GameFixture.h"

using namespace kz;

namespace {

class AdsManagerTest : public ::testing::Test {
protected:
    AdsManagerTest() {
        auto scripted = std::make_unique<ScriptedAdService>();
        ads = scripted.get();
        setAdService(std::move(scripted));
    }
    ~AdsManagerTest() override { setAdService(nullptr); }

    AdsManager& makeManager() {
        GameObject& go = game.engine.world().create("AdsManager");
        AdsManager* m = go.addComponent<AdsManager>();
        game.frames(1);
        return *m;
    }

    test::Game game;
    ScriptedAdService* ads = nullptr;
};

}  // namespace

TEST_F(AdsManagerTest, InitializesTheServiceOnceWithItsSettingsAndListensForTheRun) {
    AdsManager& manager = makeManager();
    EXPECT_EQ(ads->initializeCalls, 1);
    EXPECT_EQ(ads->gameId, "kozmik-local") << "the game's identifier is a setting (content/ads.json)";
    EXPECT_TRUE(ads->testMode) << "test mode by default";
    EXPECT_EQ(ads->listenerCount(), 1u);
    EXPECT_EQ(manager.gameObject().scene(), &game.engine.world().persistentScene()) << "kept across scene loads";

    // The main menu opened again brings another manager: the run keeps its first one.
    GameObject& again = game.engine.world().create("AdsManager");
    again.addComponent<AdsManager>();
    Ref<GameObject> againRef(&again);
    game.frames(2);
    EXPECT_FALSE(againRef) << "the newcomer goes";
    EXPECT_EQ(ads->initializeCalls, 1);
    EXPECT_EQ(ads->listenerCount(), 1u);

    game.engine.world().destroy(manager.gameObject());
    game.frames(1);
    EXPECT_EQ(ads->listenerCount(), 0u) << "a removed manager stops listening";
}

struct FinishCase {
    const char* name;
    const char* placement;
    ShowResult result;
    bool rewarded;
    bool warned;
};

class AdsManagerResults : public AdsManagerTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(AdsManagerResults, OnlyARewardedVideoWatchedToTheEndGrantsTheReward) {
    const FinishCase c = GetParam();
    AdsManager& manager = makeManager();
    ads->completeInitialization();
    ads->makeReady(c.placement);
    log::Capture logged;
    if (std::string(c.placement) == "rewardedVideo") manager.ShowRewardedVideo();
    else manager.ShowInterstitialAd();
    ASSERT_EQ(ads->shows, std::vector<std::string>{c.placement});
    ads->finish(c.placement, c.result);
    EXPECT_EQ(manager.rewarded, c.rewarded);
    EXPECT_EQ(logged.contains(LogLevel::Warning, "The ad did not finish due to an error."), c.warned);
}

INSTANTIATE_TEST_SUITE_P(
    Results, AdsManagerResults,
    ::testing::Values(FinishCase{"RewardedFinished", "rewardedVideo", ShowResult::Finished, true, false},
                      FinishCase{"RewardedSkipped", "rewardedVideo", ShowResult::Skipped, false, false},
                      FinishCase{"RewardedFailed", "rewardedVideo", ShowResult::Failed, false, true},
                      FinishCase{"InterstitialFinished", "LevelStart", ShowResult::Finished, false, false},
                      FinishCase{"InterstitialFailed", "LevelStart", ShowResult::Failed, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, RequestsBeforeThePlacementsAreReadyOnlyLog) {
    ads->initializeCompletes = false;
    AdsManager& manager = makeManager();
    ASSERT_FALSE(ads->isInitialized());
    log::Capture logged;
    manager.ShowRewardedVideo();
    manager.ShowInterstitialAd();
    EXPECT_TRUE(ads->shows.empty()) << "nothing is shown";
    EXPECT_TRUE(logged.contains(LogLevel::Info, "Rewarded video is not ready at the moment! Please try again later!"));
    EXPECT_TRUE(logged.contains(LogLevel::Info, "Interstitial ad not ready at the moment! Please try again later!"));
    EXPECT_FALSE(manager.rewarded);

    // Initialized, but the interstitial still loading: the same.
    ads->completeInitialization();
    ads->makeReady("rewardedVideo");
    manager.ShowInterstitialAd();
    EXPECT_TRUE(ads->shows.empty());
}

TEST_F(AdsManagerTest, RewardedReadyFollowsTheRewardedPlacementEachTimeItIsReady) {
    AdsManager& manager = makeManager();
    ads->makeReady("LevelStart");
    EXPECT_FALSE(manager.rewardedReady) << "the interstitial is not the rewarded placement";
    ads->makeReady("rewardedVideo");
    EXPECT_TRUE(manager.rewardedReady);
    manager.rewardedReady = false;  // the shield reward took note
    ads->reportError("network down");
    EXPECT_FALSE(manager.rewardedReady) << "errors change nothing";
    ads->makeReady("rewardedVideo");
    EXPECT_TRUE(manager.rewardedReady) << "set again each time the service reports it ready";
}

// A manager that starts listening to a service already running (a mission started by itself
// after another manager went with its scene) hears of no "ready" for a video loaded before it
// came: it takes note of it itself, and of nothing that is not ready.
TEST_F(AdsManagerTest, AManagerJoiningARunningServiceTakesNoteOfARewardedVideoAlreadyLoaded) {
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        ads->completeInitialization();
        if (loaded) ads->makeReady("rewardedVideo");
        else ads->makeReady("LevelStart");
        AdsManager& manager = makeManager();
        EXPECT_EQ(manager.rewardedReady, loaded);
        game.engine.world().destroy(manager.gameObject());
        game.frames(1);
        setAdService(nullptr);
        auto scripted = std::make_unique<ScriptedAdService>();
        ads = scripted.get();
        setAdService(std::move(scripted));
    }
}
