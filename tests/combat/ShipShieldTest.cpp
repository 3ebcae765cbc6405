// The ship shield: copied from its template onto the ship, it grows in, blocks every hit until its
// last second, shrinks out and removes itself — and while any shield still stands, the ship
// stays covered.
#include "MissionKit.h"
#include "combat/ShipShield.h"
#include "platform/core/Log.h"

using namespace kz;
using kz::test::MissionKit;

namespace {

class ShieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        health = &kit.ship();
        point = &kit.world().create("ShipShieldPoint", &health->transform());
        kit.game.frames(1);
    }

    // A copy of the "ShipShield" template on the ship's shield point, lasting `seconds`.
    ShipShield& raise(float seconds) {
        std::string error;
        GameObject* t = kit.game.library.templateNamed("ShipShield", kit.world(), error);
        EXPECT_NE(t, nullptr) << error;
        t->getComponent<ShipShield>()->shieldSure = seconds;
        GameObject& s = kit.world().instantiate(*t, point->transform().position(), point->transform().rotation(),
                                                &point->transform());
        return *s.getComponent<ShipShield>();
    }

    // Whether a hit of 10 now lowers the health.
    bool hurts() {
        const float before = health->currentHealth;
        health->ChangeHealth2(10);
        return health->currentHealth < before;
    }

    MissionKit kit;
    PlayerHealth* health = nullptr;
    GameObject* point = nullptr;
};

}  // namespace

TEST_F(ShieldTest, GrowsInBlocksShrinksOutAndGoes) {
    ShipShield& shield = raise(10);
    Ref<GameObject> bubble(&shield.gameObject());
    std::string error;
    const Vec3 full = kit.game.library.templateNamed("ShipShield", kit.world(), error)->transform().localScale();
    kit.game.frames(1);
    EXPECT_TRUE(health->ShipShield);
    EXPECT_LT(bubble->transform().localScale().x, full.x) << "it starts small and grows";
    kit.game.seconds(2);
    EXPECT_NEAR(bubble->transform().localScale().x, full.x, 0.01f * full.x);
    EXPECT_TRUE(kit.shieldPanel->activeSelf());
    EXPECT_FALSE(hurts());

    kit.game.seconds(6.8);  // just under 9 s of its life
    EXPECT_FALSE(hurts());
    kit.game.seconds(0.3);
    EXPECT_TRUE(shield.shrinking());
    EXPECT_FALSE(health->ShipShield) << "the last second no longer blocks";
    EXPECT_TRUE(hurts());
    kit.game.seconds(0.5);
    EXPECT_LT(bubble->transform().localScale().x, 0.5f * full.x);
    kit.game.seconds(0.6);
    EXPECT_FALSE(bubble) << "removed at the end of its life";
    kit.game.frames(1);
    EXPECT_FALSE(kit.shieldPanel->activeSelf());
}

TEST_F(ShieldTest, AYoungerShieldKeepsCoveringWhenTheOlderShrinks) {
    raise(10);
    kit.game.seconds(5);
    raise(10);
    kit.game.seconds(4.5);  // the first is in its last second, the second in full strength
    EXPECT_TRUE(health->ShipShield);
    EXPECT_FALSE(hurts());
    kit.game.seconds(5);  // the second is in its last second too
    EXPECT_TRUE(hurts());
}

TEST_F(ShieldTest, AShieldRemovedEarlyLiftsItsBlock) {
    ShipShield& shield = raise(10);
    kit.game.seconds(1);
    ASSERT_TRUE(health->ShipShield);
    kit.world().destroy(shield.gameObject());
    kit.game.frames(1);
    EXPECT_FALSE(health->ShipShield);
    EXPECT_TRUE(hurts());
}

TEST(ShipShield, WithoutAPlayerItWarnsAndStillRemovesItself) {
    MissionKit kit;
    log::Capture logged;
    GameObject& bubble = kit.world().create("ShipShield");
    bubble.setActive(false);
    auto* shield = bubble.addComponent<ShipShield>();
    shield->shieldSure = 2;
    shield->scaleSpeed = 4;
    bubble.setActive(true);
    Ref<GameObject> alive(&bubble);
    kit.game.seconds(1.5);
    EXPECT_TRUE(shield->shrinking());
    EXPECT_TRUE(logged.contains(LogLevel::Warning, "tagged \"Player\""));
    kit.game.seconds(0.6);
    EXPECT_FALSE(alive);
}
