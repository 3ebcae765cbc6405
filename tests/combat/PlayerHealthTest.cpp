// The player's health: damage and healing, the ship shield's block and its indicator, death at
// exactly 0, the damage overlay, and the three stages of the game-over sequence with its view.
#include "MissionKit.h"
#include "platform/core/Messages.h"
#include "platform/core/Time.h"
#include "support/CaseName.h"

#include <cmath>
#include <vector>

using namespace kz;
using kz::test::dumped;
using kz::test::KitParts;
using kz::test::MissionKit;

namespace {

// Drives PlayerHealth through MissionKit, which supplies the ship or Earth and the bar, overlay,
// indicator, camera and windows it acts on. A hit changes health, bar, sound and indicator within
// the call, while the overlay flash and shield panel wait for the next frame. Reaching 0 starts
// the game-over sequence: the first stage at once, the later ones as scheduled calls two and four
// seconds after the death. Tests therefore run one frame after building the kit, then hit, then
// advance time to either side of a deadline.
bool playing(GameObject* go) {
    auto* s = go ? go->getComponent<AudioSource>() : nullptr;
    return s && s->isPlaying();
}

// One row of the damage table. Health starts at `health` out of a maximum of 100, and
// `healthAfter` is the raw value, which may fall below 0.
struct DamageCase {
    const char* name;
    float health;
    bool shield;
    bool indicator;              // the scene has a "DamageBlocked" object
    std::vector<float> hits;     // all in one frame
    float healthAfter;
    bool dead;
};

class Damage : public ::testing::TestWithParam<DamageCase> {};

}  // namespace

TEST_P(Damage, ChangesHealthAndBarOrIsBlocked) {
    const DamageCase& c = GetParam();
    KitParts parts;
    // Without the indicator kit.blocked stays null, which is why the checks on it are guarded.
    parts.damageBlocked = c.indicator;
    MissionKit kit(parts);
    PlayerHealth& h = kit.ship(c.health);
    kit.game.frames(1);
    if (kit.blocked) {
        EXPECT_FALSE(kit.blocked->activeSelf()) << "the indicator is hidden from the start";
    }
    h.ShipShield = c.shield;

    // No frame runs between the hits or before the checks, so each hit must count by itself and
    // take effect within the call: 100 - 30 - 45 = 25.
    for (float amount : c.hits) h.ChangeHealth2(amount);

    EXPECT_FLOAT_EQ(h.currentHealth, c.healthAfter);
    // Only the bar is limited to its range. After a hit of 30 on 10 health the value is -20 and
    // the bar shows 0.
    EXPECT_FLOAT_EQ(kit.bar->value(), std::clamp(c.healthAfter, 0.f, 100.f)) << "the bar follows, within its range";
    EXPECT_EQ(h.dead(), c.dead);
    EXPECT_TRUE(playing(&h.gameObject())) << "every hit sounds, blocked or not";
    if (kit.blocked) {
        // Comparing with the shield alone is enough because every shielded row has at least one
        // hit; a shield without a hit would not show the indicator.
        EXPECT_EQ(kit.blocked->activeSelf(), c.shield);
        EXPECT_EQ(playing(kit.blocked), c.shield);
    }
}

// The rows cover the edges: 25 off 25 leaves exactly 0 and already counts as dead, and the
// shielded hits of 50 and 80 would kill if they got through.
INSTANTIATE_TEST_SUITE_P(
    All, Damage,
    ::testing::Values(DamageCase{"one hit", 100, false, true, {25}, 75, false},
                      DamageCase{"exactly the health left", 25, false, true, {25}, 0, true},
                      DamageCase{"two hits in one frame both count", 100, false, true, {30, 45}, 25, false},
                      DamageCase{"a negative amount heals", 40, false, true, {-15}, 55, false},
                      DamageCase{"past zero", 10, false, true, {30}, -20, true},
                      DamageCase{"blocked by a ship shield", 100, true, true, {50, 80}, 100, false},
                      DamageCase{"blocked without the indicator", 100, true, false, {120}, 100, false}),
    [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

TEST(PlayerHealth, StartsTheBarAtItsHealthWithItsMaximum) {
    MissionKit kit;
    // Health 10 against a maximum of 100 keeps the two figures apart, so a bar that mixed them up
    // would fail.
    PlayerHealth& h = kit.ship(10);
    kit.game.frames(1);
    EXPECT_FLOAT_EQ(kit.bar->maxValue, h.startingHealth);
    EXPECT_FLOAT_EQ(kit.bar->value(), 10);
}

TEST(PlayerHealth, TheIndicatorShowsForTwoSecondsPerBlockedHit) {
    MissionKit kit;
    PlayerHealth& h = kit.ship();
    kit.game.frames(1);
    h.ShipShield = true;
    h.ChangeHealth2(10);
    // The checks fall at 1.9 s and 2.1 s, on either side of the two-second limit.
    kit.game.seconds(1.9);
    EXPECT_TRUE(kit.blocked->activeSelf());
    kit.game.seconds(0.2);
    EXPECT_FALSE(kit.blocked->activeSelf());
    EXPECT_FLOAT_EQ(h.currentHealth, 100);
}

TEST(PlayerHealth, TheShipKeepsItsIndicatorWhenTheEarthsHealthCameFirst) {
    MissionKit kit;
    // Created first, so that its component wakes before the ship's. The ship must still reach the
    // indicator even if it is already hidden by then.
    kit.ship(100, /*dunya=*/true);
    PlayerHealth& ship = kit.ship();
    kit.game.frames(1);
    EXPECT_FALSE(kit.blocked->activeSelf());
    ship.ShipShield = true;
    ship.ChangeHealth2(10);
    EXPECT_TRUE(kit.blocked->activeSelf());
}

TEST(PlayerHealth, TakesTheNamedMessageSentUpFromAPart) {
    MissionKit kit;
    PlayerHealth& h = kit.ship();
    GameObject& wing = kit.world().create("Wing", &h.transform());
    kit.game.frames(1);
    // The wing has no handler of its own, so the message climbs to its parent. The returned 1 is
    // the number of receivers that took it.
    EXPECT_EQ(sendMessageUpwards(wing, "ChangeHealth2", Arg(12.5f)), 1);
    EXPECT_FLOAT_EQ(h.currentHealth, 87.5f);
}

TEST(PlayerHealth, TwoHitsInOneFrameFlashTheOverlayOnce) {
    MissionKit kit;
    PlayerHealth& h = kit.ship();
    kit.game.frames(1);
    h.ChangeHealth2(5);
    h.ChangeHealth2(5);
    // Both hits came before this frame and leave a single pending mark, which the frame uses up by
    // painting the flash colour. A flash queued per hit would show again in the following frame.
    kit.game.frames(1);
    EXPECT_EQ(kit.overlay->color, h.flashColor);
    kit.game.frames(1);
    EXPECT_LT(kit.overlay->color.a, h.flashColor.a) << "the next frame fades: the flash was one frame's";
    // The fade closes in on 0 gradually, so the end is checked with a tolerance and not for
    // equality.
    kit.game.seconds(3);
    EXPECT_NEAR(kit.overlay->color.a, 0, 1e-3);
}

TEST(PlayerHealth, ShowsTheShieldPanelWhileAShieldIsUp) {
    MissionKit kit;
    PlayerHealth& h = kit.ship();
    kit.game.frames(1);
    EXPECT_FALSE(kit.shieldPanel->activeSelf());
    h.ShipShield = true;
    // The panel follows the shield in the frame step, so each change of ShipShield needs a frame
    // before it can be seen.
    kit.game.frames(1);
    EXPECT_TRUE(kit.shieldPanel->activeSelf());
    h.ShipShield = false;
    kit.game.frames(1);
    EXPECT_FALSE(kit.shieldPanel->activeSelf());
}

// ---------------------------------------------------------------- the game-over sequence

class GameOver : public ::testing::Test {
protected:
    // Each test starts just after the death: 30 health minus a hit of 30 is exactly 0. The hook is
    // set before the hit so that it records every scheduled call on the ship, leaving out those of
    // other components.
    void SetUp() override {
        ship = &kit.ship(30);
        kit.game.engine.scheduler().onCallRun = [this](const Component& c, const std::string& op) {
            if (&c == ship) calls.push_back(op);
        };
        kit.game.frames(1);
        cameraStart = kit.camera->transform().position();
        ship->ChangeHealth2(30);
    }
    // The hook captures this fixture and writes to `calls`. Members are destroyed in reverse
    // order, so `calls` goes before the kit and its scheduler; clearing the hook keeps a late call
    // from reaching a dead vector.
    void TearDown() override { kit.game.engine.scheduler().onCallRun = nullptr; }

    MissionKit kit;
    PlayerHealth* ship = nullptr;
    std::vector<std::string> calls;
    Vec3 cameraStart;
};

// No frame has run since the fatal hit, so everything checked here must happen inside
// ChangeHealth2 itself.
TEST_F(GameOver, StageOneHidesTheHudAndReleasesTheCamera) {
    EXPECT_TRUE(ship->dead());
    EXPECT_TRUE(ship->gameOverStarted());
    EXPECT_FALSE(kit.hud->activeSelf());
    EXPECT_FALSE(kit.hidden->activeSelf());
    EXPECT_FALSE(kit.chase->enabled()) << "the chase camera lets go of the view";
    EXPECT_EQ(kit.game.engine.time().timeScale, 1.f);
}

TEST_F(GameOver, StageTwoAfterTwoSecondsThenStageThreeFreezesTheGame) {
    GameObject* model = ship->scaleObject.get();
    auto* fx = ship->explode_particle->getComponent<ParticleSystem>();
    auto* audio = ship->getComponent<AudioSource>();

    // The stops fall at 1.95, 2.05, 3.95 and 4.05 s after the death, close around the second stage
    // at 2 s and the third at 4 s.
    kit.game.seconds(1.95);
    EXPECT_EQ(model->transform().localScale(), Vec3(1));
    EXPECT_FALSE(fx->isPlaying());
    kit.game.seconds(0.1);
    EXPECT_EQ(model->transform().localScale(), Vec3(0.0001f)) << "the ship vanishes";
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_EQ(audio->clip, ship->deathClip);
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_EQ(kit.game.engine.time().timeScale, 1.f);
    // The window is brought on screen by moving it to local position 0, so its position tells
    // whether it is showing.
    EXPECT_NE(kit.failed->transform().localPosition(), Vec3(0));

    kit.game.seconds(1.9);
    EXPECT_EQ(kit.game.engine.time().timeScale, 1.f);
    kit.game.seconds(0.1);
    EXPECT_EQ(kit.game.engine.time().timeScale, 0.f) << "frozen four seconds after the death";
    EXPECT_EQ(kit.failed->transform().localPosition(), Vec3(0)) << "the game-over window is on screen";
    EXPECT_EQ(kit.music->getComponent<AudioSource>()->pitch, 0.f);
    // The first stage is absent from the list because it ran directly in the hit and not through
    // the scheduler.
    EXPECT_EQ(calls, (std::vector<std::string>{"GameOver2", "GameOver3"}));
}

TEST_F(GameOver, DeathIsOneWay) {
    kit.game.seconds(1);
    ship->ChangeHealth2(5);
    // Health itself still follows the amounts, 0 - 5 + 100 = 95, but neither the dead flag nor the
    // sequence is undone by a positive value.
    ship->ChangeHealth2(-100);  // healing does not bring it back either
    kit.game.seconds(4);
    EXPECT_FLOAT_EQ(ship->currentHealth, 95);
    EXPECT_TRUE(ship->dead());
    EXPECT_EQ(calls, (std::vector<std::string>{"GameOver2", "GameOver3"})) << "the sequence ran once";
}

TEST_F(GameOver, AHudShownAgainMeanwhileIsHiddenAtTheEnd) {
    // Three seconds lies between the second stage and the third, so only the last stage is left to
    // hide the HUD again.
    kit.game.seconds(3);
    kit.hud->setActive(true);  // e.g. a pause and resume during the death view
    kit.game.seconds(1.1);
    EXPECT_FALSE(kit.hud->activeSelf());
}

TEST_F(GameOver, TheCameraGlidesToTheDeathViewFacingTheShip) {
    const Vec3 goal = kit.deathView->transform().position();
    kit.game.seconds(3.9);
    Transform& cam = kit.camera->transform();
    // The glide need not arrive exactly: less than a tenth of the original distance may remain
    // just before the freeze.
    EXPECT_LT(glm::length(cam.position() - goal), 0.1f * glm::length(cameraStart - goal));
    const Vec3 toShip = glm::normalize(ship->transform().position() - cam.position());
    // A dot product of unit vectors above 0.99 means the camera points within about 8° of the
    // ship.
    EXPECT_GT(glm::dot(cam.forward(), toShip), 0.99f);
    kit.game.seconds(0.2);  // past the freeze at four seconds
    const Vec3 frozen = cam.position();
    // Frames go on running at time scale 0, so exact equality shows that the glide itself has
    // stopped.
    kit.game.seconds(1);
    EXPECT_EQ(cam.position(), frozen) << "the view holds still once the game is frozen";
}

TEST(PlayerHealth, TheEarthDiesSilentlyAndTheCameraGoesToTheFixedPoint) {
    MissionKit kit;
    PlayerHealth& earth = kit.ship(20, /*dunya=*/true);
    // Moved far from the origin so that facing the Earth cannot be confused with facing the place
    // where the kit creates it.
    earth.transform().setPosition({-300, -150, 200});
    kit.game.frames(1);
    earth.ChangeHealth2(5);
    EXPECT_FALSE(playing(&earth.gameObject())) << "the Earth has no hit sound";
    earth.ChangeHealth2(15);
    ASSERT_TRUE(earth.dead());
    kit.game.seconds(3.9);
    Transform& cam = kit.camera->transform();
    // The kit's starting position for the camera, repeated here as the reference for the distance
    // covered.
    const Vec3 start{0, 5, -30};
    EXPECT_LT(glm::length(cam.position() - PlayerHealth::kEarthDeathView),
              0.1f * glm::length(start - PlayerHealth::kEarthDeathView))
        << "the Earth's view ignores deathCameraPos";
    EXPECT_GT(glm::dot(cam.forward(), glm::normalize(earth.transform().position() - cam.position())), 0.99f);
}

TEST(PlayerHealth, ADisabledHealthStillTakesDamageButStopsItsFrameStep) {
    MissionKit kit;
    PlayerHealth& h = kit.ship();
    kit.game.frames(1);
    h.setEnabled(false);
    h.ChangeHealth2(40);
    // Health changed within the call, 100 - 40 = 60, but the overlay is painted by the frame step,
    // which a disabled component does not get.
    kit.game.frames(2);
    EXPECT_FLOAT_EQ(h.currentHealth, 60);
    EXPECT_EQ(kit.overlay->color.a, 0.f) << "no flash without the frame step";
    // Read through reflection by field name. The mark stays true because only the frame step uses
    // it up.
    EXPECT_EQ(dumped(h, "damaged"), true) << "the hit waits for the frame step";
}
