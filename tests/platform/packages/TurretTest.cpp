// The turret aims at the nearest tagged object in reach at its turn speed, shoots it with a ray
// and reports the damage to Actor.ReceiveDamage.
#include "PackagesFixture.h"
#include "platform/core/Messages.h"
#include "platform/packages/Actor.h"
#include "platform/packages/Turret.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

using namespace kz;

// Runs a turret inside a real engine world with physics and checks its aim, its fire and the
// damage an Actor takes. The fixture registers its own physics system and builds a base, barrel
// and muzzle chain with Turret on the base; tests place boxes with target(), adjust the turret's
// public fields and advance time with frames(). The expected numbers count 60 frames to a second.
// The raw pointers refer to objects the world owns. Turning autoFire off keeps a test to aiming,
// or to damage it deals by hand.
class TurretTest : public test::PackagesWorld {
protected:
    TurretTest() : phys(engine) {
        engine.addSystem(&phys);
        // Turret: a base that yaws and a barrel that pitches, the muzzle at the barrel's tip.
        base = &engine.world().create("TurretBase");
        barrel = &engine.world().create("Barrel", &base->transform());
        barrel->transform().setLocalPosition({0, 1, 0});
        muzzle = &engine.world().create("Muzzle", &barrel->transform());
        muzzle->transform().setLocalPosition({0, 0, 1});
        turret = base->addComponent<Turret>();
        turret->yawPart = Ref<GameObject>(base);
        turret->pitchPart = Ref<GameObject>(barrel);
        turret->muzzle = Ref<GameObject>(muzzle);
        turret->targetTags = {"Enemy"};
        turret->radius = 50;
        turret->turnSpeed = 90;
    }
    // The engine comes from the base class and outlives phys, so the objects go first and the
    // system is taken out while it still exists.
    ~TurretTest() override {
        engine.world().destroyAll();
        engine.removeSystem(&phys);
    }
    // Makes a 2 x 2 x 2 box centred on the given point, so one placed at z = 15 presents its face
    // at z = 14. Gravity is off, which keeps it at the height where the turret aims. Each test
    // sets its own tag, as the turret filters by it.
    GameObject& target(const std::string& name, Vec3 at, const std::string& tag = "Enemy", bool actor = true) {
        GameObject& go = engine.world().create(name);
        go.setTag(tag);
        go.transform().setPosition(at);
        go.addComponent<BoxCollider>()->setSize({2, 2, 2});
        if (actor) {
            go.addComponent<Rigidbody>()->setUseGravity(false);
            go.addComponent<Actor>()->parameters.toughness = 100;
        }
        return go;
    }

    PhysicsSystem phys;
    GameObject *base = nullptr, *barrel = nullptr, *muzzle = nullptr;
    Turret* turret = nullptr;
};

TEST_F(TurretTest, ItTurnsTowardTheNearestTaggedObjectAtItsTurnSpeed) {
    turret->autoFire = false;
    target("Far", {0, 1, -40});
    GameObject& nearOne = target("Near", {20, 1, 0});  // 90° to the right
    // Closer than both enemies but wrongly tagged: picking it would show that distance was
    // compared before the tags.
    target("Friend", {0, 1, 5}, "Player");
    frames(1);
    EXPECT_EQ(turret->target(), &nearOne);
    EXPECT_NEAR(turret->yaw(), 1.5f, 1e-3f);  // 90°/s for one frame
    frames(29);
    EXPECT_NEAR(turret->yaw(), 45, 1e-2f);
    // Seventy frames at 1.5° would make 105°, so a yaw of 90 shows that the turn ends on the
    // target and does not overshoot.
    frames(40);
    EXPECT_NEAR(turret->yaw(), 90, 1e-3f);
    EXPECT_LT(turret->aimError(), 0.5f);
    EXPECT_GT(glm::dot(muzzle->transform().forward(), Vec3(1, 0, 0)), 0.999f);
}

TEST_F(TurretTest, PitchRaisesTheBarrelWithinItsLimits) {
    turret->autoFire = false;
    turret->maxPitch = 30;
    // The barrel sits at height 1, so the target is 20 up and 20 ahead: 45°, more than the 30°
    // that maxPitch allows.
    target("High", {0, 21, 20});  // 45° up, straight ahead
    frames(60);
    EXPECT_NEAR(turret->yaw(), 0, 1e-3f);
    EXPECT_NEAR(turret->pitch(), 30, 1e-3f);
    EXPECT_GT(muzzle->transform().forward().y, 0.49f);  // sin 30°
}

TEST_F(TurretTest, NothingInReachNothingToAimAt) {
    turret->radius = 10;
    target("Far", {0, 1, 30});
    frames(10);
    EXPECT_EQ(turret->target(), nullptr);
    EXPECT_EQ(turret->yaw(), 0);
    EXPECT_EQ(turret->shotsFired(), 0);
}

TEST_F(TurretTest, ItShootsOnceAimedAndReportsDamageToTheActor) {
    turret->power = 7;
    turret->fireRate = 2;
    GameObject& enemy = target("Enemy", {0, 1, 15});  // straight ahead: aimed at once
    auto* actor = enemy.getComponent<Actor>();
    std::vector<float> dealt;
    // The callback captures locals by reference, so no frame may run once this test body has
    // returned.
    turret->onShot = [&](GameObject* hit, float d) {
        EXPECT_EQ(hit, &enemy);
        dealt.push_back(d);
    };
    // Two shots a second means 30 frames between shots; two hits of 7 take the health from 100 to
    // 86.
    frames(60);  // one second at 2 shots a second
    EXPECT_EQ(turret->shotsFired(), 2);
    EXPECT_EQ(dealt, (std::vector<float>{7, 7}));
    EXPECT_FLOAT_EQ(actor->health(), 100 - 14);
    EXPECT_EQ(actor->hits(), 2);
}

TEST_F(TurretTest, ShapesWithoutATargetTagTakeNoDamage) {
    turret->autoFire = false;
    GameObject& enemy = target("Enemy", {0, 1, 20});
    GameObject& wall = target("Wall", {0, 1, 10}, "Untagged");  // in the way
    frames(1);
    // The ray ends at the wall, which spares the enemy behind it, and the wall's own Actor is
    // spared because its tag is not in targetTags.
    turret->Fire();
    EXPECT_FLOAT_EQ(wall.getComponent<Actor>()->health(), 100);
    EXPECT_FLOAT_EQ(enemy.getComponent<Actor>()->health(), 100);
}

TEST_F(TurretTest, AnActorAbsorbsUpToItsToughnessThenBreaks) {
    GameObject& box = target("Box", {0, 1, 15});
    auto* actor = box.getComponent<Actor>();
    actor->parameters.toughness = 10;
    turret->autoFire = false;
    frames(1);
    // Damage equal to the toughness leaves health 0 and the actor whole; it takes the further 0.5
    // to break it.
    actor->ReceiveDamage(10, box.transform().position());
    EXPECT_FLOAT_EQ(actor->health(), 0);
    EXPECT_FALSE(actor->isBroken());
    std::string err;
    ASSERT_TRUE(callOperation(*actor, "ReceiveDamage", Arg(0.5f), err)) << err;  // the named operation
    EXPECT_TRUE(actor->isBroken());
    EXPECT_FALSE(box.getComponent<BoxCollider>()->enabled());
    frames(60);
    EXPECT_TRUE(box.alive());  // lingers 2 s for its sound
    // 122 frames are 2.03 s, just past the delay. The object is looked up by name because the box
    // reference dangles by now.
    frames(62);
    EXPECT_EQ(engine.world().find("Box"), nullptr);
}

TEST_F(TurretTest, HardCollisionsDamageTheActorSoftOnesDoNot) {
    turret->autoFire = false;
    GameObject& box = target("Box", {0, 1, 15}, "Untagged");
    auto* actor = box.getComponent<Actor>();
    actor->parameters.armor = 4;
    frames(1);
    Collision soft;
    soft.relativeVelocity = {0, -4, 0};  // exactly the armour: nothing
    actor->onCollisionEnter(soft);
    EXPECT_FLOAT_EQ(actor->health(), 100);
    Collision hard;
    // The speed is sqrt(9 + 16) = 5. Dropping to 95 shows that the whole speed counts as damage,
    // not just the 1 above the armour.
    hard.relativeVelocity = {3, -4, 0};  // 5 > 4: damage 5
    actor->onCollisionEnter(hard);
    EXPECT_FLOAT_EQ(actor->health(), 95);
}
