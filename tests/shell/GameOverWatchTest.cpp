// The game-over watcher: from the frame the watched health reaches 0 or less it sets the trigger
// "GameOver" in every frame, which fades the game-over panel in once the panel is on screen; the
// health named in its field wins over the player ship it watches otherwise.
#include "combat/MissionKit.h"
#include "platform/anim/Animator.h"
#include "shell/GameOverManager.h"

using namespace kz;
using kz::test::MissionKit;

namespace {

class Watch : public ::testing::Test {
protected:
    Watch() {
        anim = kit.failed->getComponent<Animator>();
        watcher = kit.failed->getComponent<GameOverManager>();
    }

    // Whether the watcher set the trigger during the next frame (the animator takes it only
    // from its hidden state, so it is cleared first and looked at after the watcher's step).
    bool setInNextFrame() {
        anim->resetTrigger("GameOver");
        kit.game.frames(1);
        return anim->isTriggerSet("GameOver") || anim->isInTransition() || anim->currentStateName() == "GameOver";
    }

    MissionKit kit;
    Animator* anim = nullptr;
    GameOverManager* watcher = nullptr;
};

}  // namespace

TEST_F(Watch, SetsTheTriggerInEveryFrameOnceTheHealthIsGone) {
    ASSERT_TRUE(anim && watcher);
    PlayerHealth& ship = kit.ship(20);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(setInNextFrame()) << "frame " << i << " before the death";
    ship.ChangeHealth2(20);
    kit.game.frames(1);
    EXPECT_NE(anim->currentStateName(), "Hidden") << "the first trigger starts the fade-in";
    for (int i = 0; i < 30; ++i) {
        anim->resetTrigger("GameOver");
        kit.game.frames(1);
        EXPECT_TRUE(anim->isTriggerSet("GameOver")) << "frame " << i << " after the death";
    }
}

TEST_F(Watch, TheFirstTriggerFadesThePanelIn) {
    PlayerHealth& ship = kit.ship(5);
    kit.game.frames(1);
    auto* group = kit.failed->getComponent<CanvasGroup>();
    EXPECT_EQ(group->alpha, 0) << "invisible while the player lives";
    ship.ChangeHealth2(10);
    kit.game.seconds(2);
    EXPECT_EQ(group->alpha, 0) << "the fade waits for the panel to come on screen, 4 s after the death";
    kit.game.seconds(3.6);
    EXPECT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->interactable);
}

TEST_F(Watch, TheConfiguredHealthWinsOverThePlayerShip) {
    PlayerHealth& ship = kit.ship(10);
    PlayerHealth& earth = kit.ship(10, /*dunya=*/true);
    watcher->playerHealth = Ref(&earth);
    kit.game.frames(1);
    ship.ChangeHealth2(10);
    EXPECT_FALSE(setInNextFrame()) << "the dead ship is not the one watched";
    earth.ChangeHealth2(10);
    EXPECT_TRUE(setInNextFrame());
}

TEST_F(Watch, WithoutAnyHealthNothingHappens) {
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(setInNextFrame());
}
