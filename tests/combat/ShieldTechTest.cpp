// The energy-shield technology (its countdown, readiness, refusals and the shield's pull on the
// enemies) and the rewarded ship shield (granted only for a video watched to the end).
#include "CombatWorld.h"
#include "combat/EnergyShield.h"
#include "combat/EnergyShieldButton.h"
#include "combat/ShieldReward.h"
#include "localization/LocalizationManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"

using namespace kz;

namespace {

class ShieldTech : public ::testing::Test, public test::CombatWorld {
protected:
    struct Tech {
        EnergyShieldButton* button;
        Text* text;
        Image* gauge;
        GameObject* shield;
        GameObject* glow;
    };
    // The button's object stays inactive until its fields are set and the Text and Image are
    // attached, so whatever the button does on activation finds a complete setup. The shield and
    // the glow start switched off, which lets a test see the button turn them on.
    Tech tech(float timeLeft, float techSure = 5) {
        GameObject& text = world().create("Count");
        GameObject& gauge = world().create("Shade");
        GameObject& shield = world().create("EnergyShield");
        shield.setActive(false);
        GameObject& glow = world().create("Glow");
        glow.setActive(false);
        GameObject& g = world().create("tech1");
        g.setActive(false);
        auto* b = g.addComponent<EnergyShieldButton>();
        b->timeLeft = timeLeft;
        b->techSure = techSure;
        b->CdText = Ref(&text);
        b->cooldownObj = Ref(&gauge);
        b->energyShieldObject = Ref(&shield);
        b->particleObject = Ref(&glow);
        Tech t{b, text.addComponent<Text>(), gauge.addComponent<Image>(), &shield, &glow};
        g.setActive(true);
        return t;
    }
};

}  // namespace

TEST_F(ShieldTech, TheCountdownReadsMinutesAndSecondsAndTurnsReadyWithAnEmptyGauge) {
    struct Case {
        float left;
        const char* shown;
    };
    // The cases pin down how fractions are shown: 65.6 leaves 5.6 seconds over a minute and reads
    // 1:06, while 59.7 stays at 0:59 and never becomes 0:60 or 1:00.
    for (const Case c : {Case{125.4f, "2:05"}, Case{180, "3:00"}, Case{59.7f, "0:59"}, Case{65.6f, "1:06"}}) {
        Tech t = tech(c.left);
        frames(1);
        EXPECT_EQ(t.text->text, c.shown) << c.left;
        world().destroy(t.button->gameObject());
        frames(1);
    }
    // A 2 s cooldown keeps the gauge sums simple: 1 s in, half is left; at 1.95 s, 0.05 / 2 =
    // 0.025 is left, under the 0.05 limit; at 2.15 s the time has run out and the button is ready.
    Tech t = tech(2);
    EXPECT_FLOAT_EQ(t.gauge->fillAmount(), 1);
    seconds(1);
    EXPECT_NEAR(t.gauge->fillAmount(), 0.5f, 0.05f) << "drains linearly";
    seconds(0.95);
    EXPECT_LT(t.gauge->fillAmount(), 0.05f);
    EXPECT_FALSE(t.glow->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(t.button->stop);
    EXPECT_EQ(t.text->text, LocalizationManager::Instance().GetText("skill_ready"));
    EXPECT_TRUE(t.glow->activeSelf()) << "the ready effect";
    seconds(1);
    EXPECT_EQ(t.text->text, LocalizationManager::Instance().GetText("skill_ready")) << "the display stopped";
}

// The 1 s cooldown is shorter than the shield's 3 s, so the button becomes ready again while its
// shield still stands. That is the only way to reach the second kind of refusal.
TEST_F(ShieldTech, APressSwitchesTheShieldOnOnlyWhenReadyAndNotWhileItIsUp) {
    Tech t = tech(1, 3);
    t.button->TechActivate();  // cooling down: refused
    frames(1);
    EXPECT_FALSE(t.shield->activeSelf());
    seconds(1.2);
    ASSERT_TRUE(t.button->stop);
    t.button->TechActivate();
    EXPECT_TRUE(t.shield->activeSelf());
    EXPECT_FALSE(t.button->stop) << "the next cooldown runs at once";
    // No frame has run since the press, so the press itself must have put the full cooldown back.
    EXPECT_NEAR(t.button->timeLeft, 1, 0.02f);
    seconds(1.2);  // ready again by the clock, but its shield is still up
    ASSERT_TRUE(t.button->stop);
    t.button->TechActivate();
    // An accepted press would have set timeLeft back to 1, so a value near 0 proves the refusal.
    EXPECT_NEAR(t.button->timeLeft, 0, 0.1f) << "refused: no new cooldown";
    seconds(1);
    EXPECT_TRUE(t.shield->activeSelf());
    // The waits since the accepted press add up to 1.2 + 1 + 0.8 = 3 s, exactly techSure. Had the
    // refused press at 1.2 s extended the shield, it would still be up here.
    seconds(0.8);
    EXPECT_FALSE(t.shield->activeSelf()) << "down after techSure";
    EXPECT_FALSE(t.glow->activeSelf());
}

TEST_F(ShieldTech, WhileTheShieldIsUpEnemiesRushAtItAndDieOnTouchingIt) {
    GameObject& smoke = world().create("Smoke");
    smoke.setActive(false);
    GameObject& target = earth(10);  // what the enemies fly at
    (void)target;
    GameObject& e = enemy({0, 0, 400});
    e.getComponent<EnemyMovement>()->shieldSmoke = Ref(&smoke);
    GameObject& shield = world().create("EnergyShield");
    auto* body = shield.addComponent<Rigidbody>();
    // Kinematic body and trigger sphere: the shield notices what enters it but is not pushed about
    // by the contact.
    body->setKinematic(true);
    auto* sphere = shield.addComponent<SphereCollider>();
    sphere->setTrigger(true);
    // The enemy starts 400 out and the sphere reaches 50, so it has about 350 to cover in the 1.5
    // s the test waits. Changing either distance or the rush speed changes that margin.
    sphere->setRadius(50);
    shield.addComponent<EnergyShield>();
    frames(2);
    EXPECT_FLOAT_EQ(e.getComponent<EnemyMovement>()->speed, EnergyShield::kRushSpeed);
    EXPECT_TRUE(smoke.activeSelf());
    const Vec3 from = e.transform().position();
    seconds(0.2);
    EXPECT_LT(e.transform().position().z, from.z) << "it moves in";
    seconds(1.3);
    // Any one of the three states passes, so the check does not depend on how far the enemy's
    // removal has got.
    EXPECT_TRUE(e.destroying() || !e.alive() || e.getComponent<EnemyAttack>()->dead()) << "destroyed on the shield";
}

// Both results go through the same steps, from offer to press to end of video, so the result
// passed to onAdsDidFinish is the only thing that can explain the different shield counts.
TEST_F(ShieldTech, TheRewardedShieldComesOnlyAfterAFinishedVideoAndThenEveryLoop) {
    for (const ShowResult result : {ShowResult::Skipped, ShowResult::Finished}) {
        GameObject& point = world().create("ShipShieldPoint");
        auto shieldRoot = world().makeDetached("Bubble");
        GameObject& bubble = keep(std::move(shieldRoot));
        GameObject& panel = world().create("Offer");
        // The panel waits 2000 below its on-screen place and inactive. Showing it must change both
        // the position and the active flag, and hiding it must restore both, so each is checked.
        panel.transform().setLocalPosition({0, -2000, 0});
        panel.setActive(false);
        GameObject& adsObject = world().create("Ads");
        auto* ads = adsObject.addComponent<AdsManager>();
        GameObject& g = world().create("Reward");
        auto* reward = g.addComponent<ShieldReward>();
        reward->ShieldRewardPanel = Ref(&panel);
        reward->ShipShield = Ref(&bubble);
        reward->ShipShieldLoop = 1;
        frames(2);
        ads->onAdsReady("rewardedVideo");
        frames(1);
        EXPECT_EQ(panel.transform().localPosition(), Vec3(0, 0, 0)) << "the offer is on screen";
        EXPECT_TRUE(panel.activeSelf());
        reward->ShowRewardedVideo();
        EXPECT_EQ(panel.transform().localPosition(), Vec3(0, -2000, 0)) << "and hidden on the press";
        EXPECT_FALSE(panel.activeSelf());
        // The ad service may report a ready video more than once; a second report after the press
        // must not bring the offer back.
        ads->onAdsReady("rewardedVideo");
        frames(1);
        EXPECT_EQ(panel.transform().localPosition(), Vec3(0, -2000, 0)) << "shown once per scene";
        ads->onAdsDidFinish("rewardedVideo", result);
        // With a loop of 1 s, copies come at 0, 1 and 2 s. Stopping at 2.5 s, midway between two
        // copies, keeps the count at 3 even if the timing is a few frames off.
        seconds(2.5);
        const std::size_t shields = named("Bubble(Clone)").size();
        if (result == ShowResult::Finished)
            EXPECT_EQ(shields, 3u) << "at once, then every second";
        else
            EXPECT_EQ(shields, 0u) << "a skipped video grants nothing";
        // Copies are counted by name, so any left over from one pass would be added to the next
        // one's count.
        for (GameObject* s : named("Bubble(Clone)")) world().destroy(*s);
        for (GameObject* o : {&point, &panel, &adsObject, &g}) world().destroy(*o);
        frames(1);
    }
}
