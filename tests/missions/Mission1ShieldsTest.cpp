// Mission 1's two shields through its HUD, the scene started by itself (no main menu before it):
// the rewarded-shield offer comes once the run's own advertising service has a rewarded video
// ready, its button plays the video and a video watched to the end gives the ship a shield at
// once and every 15 s; the energy-shield technology refuses while it cools down ("not_ready"),
// says "skill_ready" once ready, and a press puts the shield round the Earth.
#include "Mission1Fixture.h"
#include "combat/EnergyShieldButton.h"
#include "combat/EnemyMovement.h"
#include "combat/Weapon.h"
#include "platform/ads/AdService.h"
#include "platform/ui/AbilityButton.h"
#include "platform/ui/Button.h"
#include "services/AdsManager.h"

using namespace kz;
using kz::test::kShip;
using kz::test::Mission1Scene;

namespace {

const std::string kHud = "MissionCanvas/Gizlenecekler";

int shipShields(World& world) {
    int n = 0;
    for (GameObject* g : world.objects())
        if (g->alive() && !g->destroying() && g->activeInHierarchy() && g->name() == "ShipShield(Clone)") ++n;
    return n;
}

}  // namespace

TEST_F(Mission1Scene, StartedByItselfTheMissionOffersTheRewardedShieldAndGrantsItAfterTheWholeVideo) {
    EXPECT_EQ(world().findObjectsOfType<AdsManager>(true).size(), 1u) << "the mission brings the run's manager";
    GameObject& offer = at(kHud + "/ShieldOfferSpot/ShieldRewardPanel");
    briefingOver();
    game.frames(2);
    ASSERT_TRUE(offer.activeSelf()) << "a rewarded video is ready: the offer is up";
    EXPECT_EQ(offer.transform().localPosition(), Vec3(0));

    at(kHud + "/ShieldOfferSpot/ShieldRewardPanel/Watch").getComponent<Button>()->press();
    EXPECT_FALSE(offer.activeSelf()) << "the press hides the offer";
    ASSERT_TRUE(adService().isShowing()) << "and plays the video";
    EXPECT_EQ(shipShields(world()), 0);
    int frames = 0;
    while (adService().isShowing() && frames < 60 * 30) {
        game.frames(1);
        ++frames;
    }
    EXPECT_FALSE(adService().isShowing());
    game.frames(2);
    EXPECT_EQ(shipShields(world()), 1) << "watched to the end: a shield at once";
    EXPECT_NE(at(kShip).getComponentInChildren<PlayerHealth>(), nullptr);
    EXPECT_TRUE(at(kShip).getComponent<PlayerHealth>()->ShipShield) << "it blocks the ship's damage";

    // The next one 15 s later (this one lasts 10 s).
    const double granted = game.engine.time().time;
    untilTime(granted + 12);
    EXPECT_EQ(shipShields(world()), 0);
    untilTime(granted + 15.2);
    EXPECT_EQ(shipShields(world()), 1) << "and again every 15 s";
    game.frames(60);
    EXPECT_FALSE(offer.activeSelf()) << "the offer comes once a mission";
}

// The HUD's "Ship Shield" control follows the same offer: grey until it comes, a press while it
// is up does what its Watch button does, grey while the video plays, and once the reward runs
// its gauge counts down each 15 s cycle to the next shield (a press meanwhile is refused).
TEST_F(Mission1Scene, TheShipShieldControlTakesTheOfferAndCountsDownTheRewardsCycle) {
    GameObject& offer = at(kHud + "/ShieldOfferSpot/ShieldRewardPanel");
    auto* tech2 = at(kHud + "/tech2").getComponent<AbilityButton>();
    EXPECT_EQ(tech2->state(), AbilityState::Disabled) << "no offer before the mission starts";
    briefingOver();
    game.frames(2);
    ASSERT_TRUE(offer.activeSelf());
    ASSERT_EQ(tech2->state(), AbilityState::Ready) << "the offer is up";

    tech2->press();
    EXPECT_FALSE(offer.activeSelf()) << "the press takes the offer off the screen";
    ASSERT_TRUE(adService().isShowing()) << "and plays the video";
    game.frames(1);
    EXPECT_EQ(tech2->state(), AbilityState::Disabled) << "nothing to take while the video plays";
    tech2->press();
    GameObject* toast = game.find("Message(Clone)");
    ASSERT_NE(toast, nullptr) << "a press on the grey control is refused aloud";
    for (int f = 0; adService().isShowing() && f < 60 * 30; ++f) game.frames(1);
    game.frames(2);
    ASSERT_EQ(shipShields(world()), 1);
    EXPECT_EQ(tech2->state(), AbilityState::CoolingDown) << "the reward runs";
    EXPECT_NEAR(tech2->cooldownLeft(), 15, 0.2f);
    EXPECT_EQ(tech2->countdown.get()->text, "15");

    const double granted = game.engine.time().time;
    untilTime(granted + 7);
    EXPECT_NEAR(tech2->cooldownLeft(), 8, 0.2f);
    tech2->press();
    EXPECT_FALSE(adService().isShowing()) << "no second video from a running reward";
    untilTime(granted + 15.2);
    EXPECT_EQ(shipShields(world()), 1) << "the next shield";
    EXPECT_EQ(tech2->state(), AbilityState::CoolingDown);
    EXPECT_GT(tech2->cooldownLeft(), 14.5f) << "and the gauge starts the next cycle";
}

TEST_F(Mission1Scene, TheEnergyShieldRefusesWhileCoolingAndGoesUpRoundTheEarthOnceReady) {
    briefingOver();
    GameObject& tech1 = at(kHud + "/tech1");
    ASSERT_TRUE(tech1.activeInHierarchy());
    auto* tech = tech1.getComponent<EnergyShieldButton>();
    auto* ability = tech1.getComponent<AbilityButton>();
    GameObject& shield = at("EnergyShield");
    game.frames(15);
    EXPECT_EQ(at(kHud + "/tech1/Shade/Count").getComponent<Text>()->text, "2:59");

    ability->press();
    game.frames(1);
    EXPECT_FALSE(shield.activeSelf()) << "refused while it cools down";
    GameObject* toast = game.find("Message(Clone)");
    ASSERT_NE(toast, nullptr) << "the not-ready toast";
    EXPECT_NE(toast->getComponentInChildren<Text>(), nullptr);
    EXPECT_EQ(toast->getComponentInChildren<Text>()->text, "The energy shield is not ready yet!");

    // The last second of the cooldown.
    tech->timeLeft = 1;
    untilTime(game.engine.time().time + 1.5);
    EXPECT_TRUE(tech->stop);
    EXPECT_EQ(at(kHud + "/tech1/Shade/Count").getComponent<Text>()->text, "Ready");
    EXPECT_TRUE(at(kHud + "/tech1/Glow").activeSelf()) << "the ready glow";
    EXPECT_EQ(ability->state(), AbilityState::Ready);

    GameObject& enemy = enemyAt(at("Dunya").transform().position() + Vec3(0, 0, 600));
    ability->press();
    game.frames(2);
    EXPECT_TRUE(shield.activeSelf()) << "up round the Earth";
    EXPECT_FALSE(tech->stop) << "the next cooldown starts at once";
    EXPECT_FLOAT_EQ(enemy.getComponent<EnemyMovement>()->speed, 800) << "enemies rush at it";
    untilTime(game.engine.time().time + tech->techSure + 0.2);
    EXPECT_FALSE(shield.activeSelf()) << "down after its time";
}

// The ability buttons' seconds sit in the middle of the button (the rocket button's once sat at
// its left edge), their captions beside them, left-aligned.
TEST_F(Mission1Scene, TheAbilityButtonsShowTheirSecondsCentredAndTheirCaptionsBeside) {
    briefingOver();
    Weapon::preshold = true;  // the rocket button held: the launcher empties and cools down
    for (int f = 0; f < 60 * 3 && at(kHud + "/tech3").getComponent<AbilityButton>()->state() != AbilityState::CoolingDown; ++f)
        game.frames(1);
    Weapon::preshold = false;
    game.frames(1);
    auto* rocket = at(kHud + "/tech3").getComponent<AbilityButton>();
    ASSERT_EQ(rocket->state(), AbilityState::CoolingDown);
    struct Case {
        const Text* label;
        TextAlignment expected;
    };
    for (const Case c : {Case{rocket->countdown.get(), TextAlignment::MiddleCenter},
                         Case{at(kHud + "/tech1").getComponent<AbilityButton>()->countdown.get(), TextAlignment::MiddleCenter},
                         Case{at(kHud + "/tech1/Shade/Count").getComponent<Text>(), TextAlignment::MiddleCenter},
                         Case{at(kHud + "/tech1/Label").getComponent<Text>(), TextAlignment::MiddleLeft},
                         Case{at(kHud + "/tech3/Label").getComponent<Text>(), TextAlignment::MiddleLeft}}) {
        if (!c.label) continue;  // a button without a countdown of its own
        EXPECT_EQ(c.label->alignment, c.expected) << c.label->gameObject().path();
    }
    EXPECT_TRUE(rocket->countdown.get()->gameObject().activeInHierarchy());
    EXPECT_EQ(rocket->countdown.get()->text, "5") << "the launcher's 5 s";
}
