// The HealthTest scene played as a player would: the shield of its first seconds blocks the hit
// button, four hits after it kill the ship, the game-over window fades in and the game freezes,
// the back key does nothing behind it and its restart button plays the scene afresh; the HUD's
// pause button and the pause window's resume button stop and restart the game.
#include "combat/MissionKit.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenWindow.h"

using namespace kz;
using kz::test::Game;

namespace {

class HealthScene : public ::testing::Test {
protected:
    void SetUp() override {
        log::Capture logged;
        ASSERT_TRUE(game.load("HealthTest"));
        game.frames(1);
        EXPECT_FALSE(logged.contains(LogLevel::Error, "")) << "the scene loads and starts cleanly";
        EXPECT_FALSE(logged.contains(LogLevel::Warning, ""));
        refresh();
    }
    void refresh() {
        ship = game.find("Ship")->getComponent<PlayerHealth>();
        failed = game.find("Canvas/GameOverPanel");
        pauseWindow = game.find("Canvas/PauseWindow");
        music = game.find("BackgroundMusic")->getComponent<AudioSource>();
    }
    void click(const std::string& path) {
        GameObject* go = game.find(path);
        ASSERT_NE(go, nullptr) << path;
        ASSERT_TRUE(go->activeInHierarchy()) << path << " is not on screen";
        go->getComponent<Button>()->press();
    }
    float timeScale() { return game.engine.time().timeScale; }

    Game game;
    PlayerHealth* ship = nullptr;
    GameObject* failed = nullptr;
    GameObject* pauseWindow = nullptr;
    AudioSource* music = nullptr;
};

}  // namespace

TEST_F(HealthScene, TheOpeningShieldBlocksTheHitButton) {
    EXPECT_TRUE(ship->ShipShield);
    EXPECT_TRUE(game.find("GemiCanvas/KalkanPanel")->activeSelf());
    click("Canvas/Gizlenecekler/HitButton");
    EXPECT_FLOAT_EQ(ship->currentHealth, 100);
    EXPECT_TRUE(game.find("Canvas/DamageBlocked")->activeSelf());
    game.seconds(2.1);
    EXPECT_FALSE(game.find("Canvas/DamageBlocked")->activeSelf());
}

TEST_F(HealthScene, FourHitsKillTheShipAndTheGameFreezesBehindTheGameOverWindow) {
    game.seconds(10);  // the opening shield is gone
    ASSERT_FALSE(ship->ShipShield);
    for (int i = 0; i < 3; ++i) click("Canvas/Gizlenecekler/HitButton");
    game.frames(1);
    EXPECT_FLOAT_EQ(ship->currentHealth, 25);
    EXPECT_FLOAT_EQ(game.find("GemiCanvas/Can")->getComponent<Slider>()->value(), 25);
    click("Canvas/Gizlenecekler/HitButton");
    EXPECT_TRUE(ship->dead());
    EXPECT_FALSE(game.engine.world().find("GemiCanvas")) << "the HUD goes with the death";

    // The window fades in where the player can see it: invisible while it waits off screen,
    // then from nothing to full on screen, while the game stands still.
    auto* fade = failed->getComponent<CanvasGroup>();
    game.seconds(3.8);
    EXPECT_NE(failed->transform().localPosition(), Vec3(0));
    EXPECT_LT(fade->alpha, 0.01f) << "no fade off screen";
    game.seconds(0.3);
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(failed->transform().localPosition(), Vec3(0));
    EXPECT_LT(fade->alpha, 0.3f) << "arrives nearly invisible";
    EXPECT_TRUE(failed->getComponent<ScreenWindow>()->isUp()) << "and veils the game at once";
    EXPECT_FALSE(fade->interactable);
    game.seconds(1.6);
    EXPECT_EQ(fade->alpha, 1) << "faded in, with the game frozen";
    EXPECT_TRUE(fade->interactable);

    game.press(Key::Escape);
    EXPECT_EQ(pauseWindow->transform().localPosition(), PauseManager::kHidden) << "no pause behind the window";
    EXPECT_EQ(timeScale(), 0);

    click("Canvas/GameOverPanel/Restart");
    game.frames(1);
    EXPECT_EQ(timeScale(), 1);
    refresh();
    EXPECT_FLOAT_EQ(ship->currentHealth, 100) << "a fresh ship";
    EXPECT_NE(failed->transform().localPosition(), Vec3(0));
}

TEST_F(HealthScene, TheHudPausesAndTheWindowResumes) {
    const float volume = music->volume;
    click("GemiCanvas/PauseButton");
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(pauseWindow->transform().localPosition(), Vec3(0));
    EXPECT_EQ(music->volume, 0);
    EXPECT_FALSE(game.find("GemiCanvas")->activeSelf());
    game.frames(30);  // frozen: the opening shield does not run out meanwhile
    EXPECT_TRUE(ship->ShipShield);

    click("Canvas/PauseWindow/Resume");
    EXPECT_EQ(timeScale(), 1);
    EXPECT_EQ(pauseWindow->transform().localPosition(), PauseManager::kHidden);
    EXPECT_EQ(music->volume, volume);
    EXPECT_TRUE(game.find("GemiCanvas")->activeSelf());
}

TEST_F(HealthScene, LeavingThePauseForTheMainMenuUnfreezesTheGame) {
    game.press(Key::Escape);
    ASSERT_EQ(timeScale(), 0);
    click("Canvas/PauseWindow/MainMenu");
    game.frames(1);
    EXPECT_EQ(game.scene(), "MainMenu");
    EXPECT_EQ(timeScale(), 1);
}
