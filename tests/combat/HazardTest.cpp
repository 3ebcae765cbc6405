// The space scenes' debris: rocks that tumble and orbit, the spawner that strews copies and the
// timer that clears them again, slow motion on Q, and hard knocks and turret shots reaching the
// ship's health through its Actor.
#include "CombatWorld.h"
#include "combat/ActorDamageToHealth.h"
#include "combat/MarsAstroids.h"
#include "combat/RotateAstreoid.h"
#include "combat/SlowMotion.h"
#include "combat/Spawner.h"
#include "combat/TimedObjectDestroyer.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/packages/Actor.h"
#include "platform/packages/Turret.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

using namespace kz;

namespace {

// Builds objects in a small world, advances it with frames() or seconds(), and compares positions,
// rotations, counts and health with values worked out by hand. Input and the time scale are global
// and outlive a test, so the fixture clears the keys before and after each test and puts the scale
// back to 1 at its end. ShipActor adds a ship whose knocks and turret shots travel from Actor
// through ActorDamageToHealth to PlayerHealth. Its constructor runs one frame, so the components
// are live before a test body touches them.
class Hazards : public ::testing::Test, public test::CombatWorld {
protected:
    Hazards() {
        Input::reset();
    }
    ~Hazards() override {
        Input::reset();
        Time::setTimeScale(1);
    }
    // The angle, in degrees, between two rotations.
    static float angleBetween(const Quat& a, const Quat& b) {
        // Rounding can push the dot product of two equal rotations just above 1, where acos gives
        // NaN, hence the clamp. The absolute value is needed because q and -q are the same
        // rotation.
        const float d = std::min(1.f, std::abs(glm::dot(a, b)));
        // The dot product of unit quaternions is the cosine of half the angle, so the result is
        // doubled: a dot of 0.7071 gives 45° and then 90°.
        return glm::degrees(2 * std::acos(d));
    }
};

TEST_F(Hazards, ARockTumblesTwoDegreesASecondAboutEachAxisAtAnyFrameRate) {
    for (double fps : {30.0, 60.0, 144.0}) {
        GameObject& rock = world().create("Rock");
        rock.addComponent<RotateAstreoid>();
        const Quat start = rock.transform().rotation();
        frames(1);  // its first frame starts the clock
        const Quat first = rock.transform().rotation();
        // Measured from `first`, not `start`, because the first frame already turns the rock a
        // little and would add to the second being timed.
        seconds(1, 1 / fps);
        // 2° about Y then 2° about X: about 2.83° in all.
        EXPECT_NEAR(angleBetween(first, rock.transform().rotation()), 2 * std::sqrt(2.f), 0.02f) << fps << " fps";
        EXPECT_GT(angleBetween(start, first), 0.f);
        world().destroy(rock);
        frames(1);
    }
}

TEST_F(Hazards, ARockRoundMarsStepsPerFrameAboutTheWorldZAxisAndStandsStillInAPause) {
    struct Case {
        double fps;
        float speed;
        float degreesPerSecond;
    };
    // The step is 0.3° a frame times Speed, not scaled by the frame time: 60 frames give 18°, 30
    // frames 9°, and Speed 2 at 60 frames 36°.
    for (const Case c : {Case{60, 1, 18}, Case{30, 1, 9}, Case{60, 2, 36}}) {
        GameObject& mars = world().create("Mars");
        mars.transform().setPosition({100, 50, -20});
        GameObject& rock = world().create("Rock");
        rock.transform().setPosition({130, 50, 5});  // 30 along X from the centre, 25 in front
        auto* orbit = rock.addComponent<MarsAstroids>();
        orbit->Speed = c.speed;
        orbit->Mars = Ref(&mars);
        seconds(1, 1 / c.fps);
        const Vec3 off = rock.transform().position() - mars.transform().position();
        // The rock starts with no Y offset from the centre, at angle 0, so atan2 reads the whole
        // turn directly. The largest case, 36°, stays far from the wrap at 180°.
        EXPECT_NEAR(glm::degrees(std::atan2(off.y, off.x)), c.degreesPerSecond, 0.05f) << c.fps << " fps";
        EXPECT_NEAR(std::hypot(off.x, off.y), 30, 1e-3f);
        EXPECT_NEAR(off.z, 25, 1e-3f) << "the orbit turns about Z";
        EXPECT_NEAR(angleBetween(Quat(1, 0, 0, 0), rock.transform().rotation()), c.degreesPerSecond, 0.05f)
            << "it turns with its orbit";

        // A step counted per frame does not shrink with the time scale, so a scale of 0 has to be
        // checked separately: 30 frames pass and the position must match exactly.
        Time::setTimeScale(0);
        const Vec3 held = rock.transform().position();
        frames(30);
        EXPECT_EQ(rock.transform().position(), held) << "a pause holds the rocks";
        Time::setTimeScale(1);
        world().destroy(rock);
        world().destroy(mars);
        frames(1);
    }
}

TEST_F(Hazards, ASpawnerCirclesPerFrameAndCopiesOnlyWhenItHasATemplate) {
    GameObject& spawner = world().create("Spawner");
    auto* s = spawner.addComponent<Spawner>();
    s->spawnOnStart = true;
    frames(1);
    // 5 units and 5° a frame: a full round in 72 frames, back where it started.
    const Vec3 afterFirst = spawner.transform().position();
    EXPECT_NEAR(glm::length(afterFirst), 5, 1e-4f);
    // With the frame already run this makes 72 steps of 5°, or 360°. The tolerance is wider than
    // for the single step because 72 rounding errors add up.
    frames(71);
    EXPECT_NEAR(glm::length(spawner.transform().position()), 0, 1e-2f);
    // Long enough for spawnOnStart and the repeating timer to have their turn with templateToSpawn
    // still empty, which must be tolerated.
    seconds(13);
    EXPECT_TRUE(named("Rock(Clone)").empty()) << "nothing to copy";

    Time::setTimeScale(0);
    const Vec3 held = spawner.transform().position();
    frames(10);
    EXPECT_EQ(spawner.transform().position(), held) << "it waits while the game stands still";
    Time::setTimeScale(1);
}

TEST_F(Hazards, TheSpawnerAndTheTimedDestroyerKeepTheCountBoundedOverALongRun) {
    auto rock = world().makeDetached("Rock");
    rock->addComponent<TimedObjectDestroyer>()->lifeTime = 7;
    // Ownership moves to the fixture here, so the reference and the spawner's Ref stay valid for
    // the whole run. The lifetime set on the template is what gives each copy its own 7 seconds.
    GameObject& tmpl = keep(std::move(rock));

    GameObject& spawner = world().create("Spawner");
    spawner.transform().setPosition({0, 0, 100});
    auto* s = spawner.addComponent<Spawner>();
    s->templateToSpawn = Ref(&tmpl);
    // This is the time between copies in seconds, not a rate: a larger value spawns fewer rocks.
    s->spawnFrequency = 2;
    s->spawnOnStart = true;
    frames(1);
    ASSERT_EQ(named("Rock(Clone)").size(), 1u) << "one before the first frame";
    // The spawner itself moves 5 units in its first frame, so a copy at exactly (0, 0, 100) must
    // have been made before that step.
    EXPECT_EQ(named("Rock(Clone)")[0]->transform().position(), Vec3(0, 0, 100)) << "where the spawner stood";
    EXPECT_EQ(named("Rock(Clone)")[0]->transform().rotation(), Quat(1, 0, 0, 0));

    // `made` starts at 1 for the copy that the first frame has already produced.
    size_t most = 0, made = 1;
    Ref<GameObject> last(named("Rock(Clone)")[0]);
    for (int f = 0; f < 10 * 60 * 60; ++f) {  // ten minutes
        frames(1);
        const auto rocks = named("Rock(Clone)");
        most = std::max(most, rocks.size());
        // A new copy is recognised by a change at the end of the list. This relies on named()
        // listing the newest object last and on no more than one copy appearing in a frame.
        if (!rocks.empty() && rocks.back() != last.get()) {
            last = Ref(rocks.back());
            ++made;
        }
    }
    EXPECT_NEAR(static_cast<double>(made), 10 * 60 / 2.0, 2) << "one copy every 2 s";
    // Copies made at 0, 2, 4 and 6 s are alive together until the first goes at 7 s, before the
    // next comes at 8 s. Between 7 and 8 s three remain, which gives the lower bound below.
    EXPECT_LE(most, 4u) << "7 s of life, one every 2 s: never more than four at once";
    EXPECT_GE(most, 3u);
}

TEST_F(Hazards, TheTimedDestroyerRemovesItsObjectAfterItsLifetime) {
    GameObject& fx = world().create("Effect");
    fx.addComponent<TimedObjectDestroyer>()->lifeTime = 1.5f;
    // The Ref turns false once the object is gone, whereas using `fx` after that would be a
    // dangling reference.
    Ref<GameObject> alive(&fx);
    seconds(1.45);
    EXPECT_TRUE(alive);
    seconds(0.1);
    EXPECT_FALSE(alive);
}

TEST_F(Hazards, SlowMotionRunsAtAQuarterWhileQIsHeldAndLeavesAPauseAlone) {
    GameObject& go = world().create("SlowMotion");
    auto* slow = go.addComponent<SlowMotion>();
    frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    Input::setKey(Key::Q, true);
    frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
    // The physics step shrinks with the time scale, 0.02 × 0.25 = 0.005, so slowed motion still
    // gets as many physics steps per real second.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.005f);
    Input::setKey(Key::Q, false);
    frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);

    // Another component stopped the game (a pause, a result window): it stays stopped, Q or not.
    Time::setTimeScale(0);
    // With Q up the component would normally want a scale of 1, and with Q down 0.25. Neither may
    // overwrite the 0 set elsewhere, so both states are run.
    frames(3);
    Input::setKey(Key::Q, true);
    frames(3);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    // Resumed, slow motion goes on.
    Time::setTimeScale(1);
    // Q is still down from before, so no new key press is needed for the slow motion to return.
    frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);

    // Q is still held here as well, so a scale that stays at 0.5 shows that the switch outranks
    // the key.
    slow->enableSloMo = false;
    Time::setTimeScale(0.5f);
    frames(2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << "switched off it leaves the time scale alone";
}

// The ship of the tests: a dynamic body flying along +Z, with an Actor, a health and the link.
class ShipActor : public Hazards {
protected:
    ShipActor() {
        ship.setTag("Player");
        auto* body = ship.addComponent<Rigidbody>();
        body->setUseGravity(false);
        ship.addComponent<SphereCollider>()->setRadius(1);
        actor = ship.addComponent<Actor>();
        // Armor 10 lies between the two knock speeds tested below, 8 and 30, which separates the
        // soft knock from the hard one. The huge toughness keeps the Actor from breaking, so that
        // only the health changes.
        actor->parameters = {.toughness = 1e6f, .armor = 10, .damageFactor = 0};
        health = ship.addComponent<PlayerHealth>();
        health->startingHealth = health->currentHealth = 100;
        link = ship.addComponent<ActorDamageToHealth>();
        link->factor = 0.5f;
        frames(1);
    }
    GameObject& rock(const Vec3& at) {
        GameObject& r = world().create("Rock");
        r.transform().setPosition(at);
        r.addComponent<SphereCollider>()->setRadius(3);
        return r;
    }
    // Initialised here because a reference must be bound before the constructor body runs. The
    // CombatWorld base is built before the members, so world() can already be called.
    GameObject& ship = world().create("Ship");
    Actor* actor = nullptr;
    PlayerHealth* health = nullptr;
    ActorDamageToHealth* link = nullptr;
};

TEST_F(ShipActor, AHardKnockOnARockCostsHealthASoftOneDoesNot) {
    struct Case {
        float speed;
        bool hurts;
    };
    for (const Case c : {Case{30, true}, Case{8, false}}) {
        health->currentHealth = 100;
        ship.transform().setPosition({0, 0, 0});
        ship.getComponent<Rigidbody>()->setVelocity({0, 0, c.speed});
        GameObject& r = rock({0, 0, 12});
        float knocked = 0;
        // The surfaces start 12 - 3 - 1 = 8 units apart: about 0.27 s at speed 30 and 1 s at speed
        // 8, both well inside 120 frames. Stopping at the first loss keeps later contacts out of
        // the figure.
        for (int f = 0; f < 120 && knocked == 0; ++f) {
            frames(1);
            knocked = 100 - health->currentHealth;
        }
        if (c.hurts) {
            // The damage is the speed of the knock, at half rate: about 15 of 30.
            EXPECT_NEAR(knocked, c.speed * 0.5f, c.speed * 0.1f) << c.speed;
        } else {
            // The factor alone would turn a knock of 8 into a loss of 4, so 0 shows that it was
            // dropped before reaching the health.
            EXPECT_EQ(knocked, 0) << c.speed;
        }
        EXPECT_FALSE(actor->isBroken());
        world().destroy(r);
        frames(1);
    }
}

TEST_F(ShipActor, ATurretShotCostsTheShipItsPowerThroughTheActor) {
    GameObject& base = world().create("Turret");
    base.transform().setPosition({0, 0, 40});
    auto* turret = base.addComponent<Turret>();
    turret->targetTags = {"Player"};
    turret->radius = 80;
    turret->turnSpeed = 720;
    turret->fireRate = 2;
    turret->power = 8;
    // A kinematic body is not pushed by forces, so the hits cannot drive the ship out of its
    // place.
    ship.getComponent<Rigidbody>()->setKinematic(true);
    seconds(1.05);
    EXPECT_GE(turret->shotsFired(), 2);
    // Each shot costs 0.5 × 8 = 4, so three shots leave 88. Using the turret's own count avoids
    // depending on exactly when it first fires. The power of 8 is below the armor of 10 and still
    // counts in full.
    EXPECT_FLOAT_EQ(health->currentHealth, 100 - 0.5f * 8 * turret->shotsFired());

    // The ship shield blocks turret shots as it blocks every hit.
    health->ShipShield = true;
    const float before = health->currentHealth;
    // Fired by hand with no frame afterwards, so the comparison covers just this one shot.
    turret->Fire();
    EXPECT_FLOAT_EQ(health->currentHealth, before);
}

}  // namespace
