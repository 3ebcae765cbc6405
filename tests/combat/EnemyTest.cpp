// Enemies and their health: damage and death, the flight at the Earth, contact attacks, the
// hit count of Mission 1, the spawner's chain of ticks, the seeker and the sinking enemy.
#include "CombatWorld.h"
#include "combat/EnemyHealth.h"
#include "combat/EnemyManager.h"
#include "combat/FallowEnemy.h"
#include "missions/Mission1Manager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "shell/ScoreManager.h"
#include "support/CaseName.h"

#include <cmath>

using namespace kz;
using kz::test::CombatWorld;

namespace {

// A new fixture object, and so a new world, is made for each test. Static members such as the hit
// count and the score live outside it.
class EnemyTest : public ::testing::Test {
protected:
    CombatWorld w;
};

// ---------------------------------------------------------------- HealthAstroid

struct HealthCase {
    // One row of health changes. Both lists are applied in field order to the same object, and
    // their signs are opposite: -20 in the first and 20 in the second each take 20 away.
    const char* name;
    float start, max;
    bool canDie;
    std::vector<float> changeHealth;   // ChangeHealth amounts (negative damages)
    std::vector<float> changeHealth2;  // then ChangeHealth2 amounts (positive damages)
    bool alive;
    float health;  // when alive
};

class HealthChanges : public ::testing::TestWithParam<HealthCase> {};

// Only startingHealth is set, not currentHealth, so the frame before the first change is needed
// for the component to start up. The expected values count from there.
TEST_P(HealthChanges, ApplyTheDeathTestThenTheCap) {
    const HealthCase& c = GetParam();
    CombatWorld w;
    GameObject& boom = w.explosionTemplate();
    GameObject& target = w.world().create("Rock");
    auto* h = target.addComponent<HealthAstroid>();
    h->startingHealth = c.start;
    h->maxHealth = c.max;
    h->canDie = c.canDie;
    h->explosion = Ref(&boom);
    // The Ref turns empty when the component is destroyed, so the test can ask about it after a
    // death, where the raw pointer could not be used.
    Ref<HealthAstroid> health(h);
    w.frames(1);
    // This loop does not test the Ref between amounts, unlike the next one, so a row that kills
    // here must do so with the last amount of its first list.
    for (float a : c.changeHealth) health->ChangeHealth(a, Vec3(0));
    for (float a : c.changeHealth2)
        if (health) health->ChangeHealth2(a);
    if (c.alive) {
        ASSERT_TRUE(health) << "the object died";
        EXPECT_FLOAT_EQ(health->currentHealth, c.health);
        EXPECT_TRUE(w.named("Boom(Clone)").empty());
    } else {
        EXPECT_FALSE(health) << "the object is still there";
        // Copies are named after their template with "(Clone)" added, so this counts explosions
        // made and not the template.
        EXPECT_EQ(w.named("Boom(Clone)").size(), 1u);
    }
}

// Worked through: healing from 50 by 80 gives 130, cut to 100. With canDie false, 100 - 100 - 50
// stays at -50. A start of 150 less 10 is 140, still over the cap, so it ends at 100.
INSTANTIATE_TEST_SUITE_P(
    HealthAstroid, HealthChanges,
    ::testing::Values(HealthCase{"gun damage", 100, 100, true, {-20, -20}, {}, true, 60},
                      HealthCase{"projectile damage", 100, 100, true, {}, {30}, true, 70},
                      HealthCase{"negative ChangeHealth2 heals up to the cap", 100, 100, true, {-50}, {-80}, true, 100},
                      HealthCase{"positive ChangeHealth heals up to the cap", 100, 100, true, {-10, 40}, {}, true, 100},
                      HealthCase{"exactly zero kills", 100, 100, true, {-100}, {}, false, 0},
                      HealthCase{"a kill by the second message", 100, 100, true, {-60}, {40}, false, 0},
                      HealthCase{"canDie false goes below zero unclamped", 100, 100, false, {-100}, {50}, true, -50},
                      HealthCase{"a start above the cap is capped by the first change", 150, 100, true, {}, {10}, true,
                                 100}),
    [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

// The hit point is set two units in front of the enemy, so the position check tells the two apart:
// the explosion belongs at the enemy's own place.
TEST_F(EnemyTest, DeathLeavesAnExplosionThatPlaysAndGoesAfterThreeSeconds) {
    GameObject& boom = w.explosionTemplate();
    w.earth();
    GameObject& e = w.enemy({10, 20, 30}, 40, &boom);
    Ref<GameObject> enemy(&e);
    // One frame of 1/60 s is shorter than a physics step of 0.02 s, so the enemy has started but
    // not yet flown, and its position can be compared exactly.
    w.frames(1);
    Ref<HealthAstroid> health(e.getComponent<HealthAstroid>());
    health->ChangeHealth(-40, {10, 20, 28});
    EXPECT_FALSE(enemy) << "an enemy shot down is removed at once";

    auto copies = w.named("Boom(Clone)");
    ASSERT_EQ(copies.size(), 1u);
    GameObject& copy = *copies[0];
    EXPECT_EQ(copy.transform().position(), Vec3(10, 20, 30));
    // The enemy itself is not rotated, so the 90 degrees can only come from the template.
    EXPECT_NEAR(copy.transform().eulerAngles().y, 90, 1e-3) << "the explosion keeps its template's rotation";
    EXPECT_TRUE(copy.getComponent<AudioSource>()->isPlaying());
    EXPECT_TRUE(copy.getComponent<ParticleSystem>()->isPlaying());
    EXPECT_EQ(Mission1Manager::carpanGT_adet, 0) << "a kill by the gun is no hit on the Earth";

    Ref<GameObject> alive(&copy);
    // The checks fall at 2.9 s and 3.1 s, on either side of the three-second life, with a few
    // frames of slack each way.
    w.seconds(2.9);
    EXPECT_TRUE(alive);
    w.seconds(0.2);
    EXPECT_FALSE(alive);
}

TEST_F(EnemyTest, HitEffectMovesToTheHitPointAndPlays) {
    w.earth();
    GameObject& e = w.enemy({0, 0, 100});
    w.frames(1);
    auto* fx = e.transform().find("HitParticles")->gameObject().getComponent<ParticleSystem>();
    // The effect must be silent beforehand, or finding it playing after the hit would prove
    // nothing.
    ASSERT_FALSE(fx->isPlaying());
    e.getComponent<HealthAstroid>()->ChangeHealth(-20, {1, 2, 98});
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_EQ(fx->transform().position(), Vec3(1, 2, 98));
    // Projectiles' damage shows no hit effect.
    fx->stop(true, ParticleStopBehavior::StopEmittingAndClear);
    e.getComponent<HealthAstroid>()->ChangeHealth2(20);
    EXPECT_FALSE(fx->isPlaying());
}

// ---------------------------------------------------------------- EnemyMovement

struct MoveCase {
    const char* name;
    float speed;
    float distance;  // from the Earth's centre along +Z
    int steps;
    float expected;  // distance after the steps
};

class EnemyFlight : public ::testing::TestWithParam<MoveCase> {};

// The flight is along +Z with the Earth at the origin, so z alone is the distance left, and x
// shows any sideways drift.
TEST_P(EnemyFlight, MovesStraightAtTheEarthBySpeedTimesStep) {
    const MoveCase& c = GetParam();
    CombatWorld w;
    w.earth(0);  // no shape: the enemy may reach the very centre
    GameObject& e = w.enemy({0, 0, c.distance});
    e.getComponent<EnemyMovement>()->speed = c.speed;
    const Quat before = e.transform().rotation();
    // Whole physics steps of 0.02 s: frames of exactly one step each.
    w.frames(c.steps, 0.02);
    EXPECT_NEAR(e.transform().position().z, c.expected, 1e-3);
    EXPECT_EQ(e.transform().position().x, 0);
    EXPECT_EQ(e.transform().rotation(), before) << "the enemy is never turned";
}

// A step covers speed times 0.02: 50 gives 1 unit, so ten steps go from 200 to 190; 800 gives 16,
// so five steps go from 200 to 120. In the last row 20 becomes 4, then 0, and the third step must
// stay there.
INSTANTIATE_TEST_SUITE_P(EnemyMovement, EnemyFlight,
                         ::testing::Values(MoveCase{"speed 50 is one unit a step", 50, 200, 10, 190},
                                           MoveCase{"speed 800 is sixteen units a step", 800, 200, 5, 120},
                                           MoveCase{"never overshoots the centre", 800, 20, 3, 0}),
                         [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

TEST_F(EnemyTest, EnemiesStopButStayWhenTheEarthOrTheyThemselvesAreAtZero) {
    GameObject& earth = w.earth(0);
    GameObject& a = w.enemy({0, 0, 200});
    GameObject& b = w.enemy({0, 200, 0});
    // Without this the 500 damage would remove the enemy. With it the health goes to -400 and the
    // object remains, so its standing still can be seen.
    b.getComponent<HealthAstroid>()->canDie = false;
    w.frames(1, 0.02);
    b.getComponent<HealthAstroid>()->ChangeHealth2(500);
    // Each value is taken along that enemy's own line of flight: z for the first, y for the
    // second.
    const float ay = a.transform().position().z, by = b.transform().position().y;
    w.frames(5, 0.02);
    // Five steps of 0.02 s cover 5 units, which is a speed of 50; the test sets no speed, so this
    // also pins the component's default.
    EXPECT_NEAR(a.transform().position().z, ay - 5, 1e-3) << "a live enemy keeps flying";
    EXPECT_EQ(b.transform().position().y, by) << "an enemy at zero health stays put";

    earth.getComponent<PlayerHealth>()->currentHealth = 0;
    const Vec3 stopped = a.transform().position();
    w.frames(5, 0.02);
    EXPECT_EQ(a.transform().position(), stopped) << "nothing flies at a dead Earth";
}

TEST_F(EnemyTest, ShieldSmokeIsHiddenOnCreation) {
    w.earth();
    auto root = w.world().makeDetached("Seeker");
    auto child = w.world().makeDetached("Smoke");
    child->transform().setParent(&root->transform(), false);
    // The reference points at the template's own child, but the check looks at the child of the
    // copy. The copy must therefore hide its own smoke, not the template's.
    root->addComponent<EnemyMovement>()->shieldSmoke = Ref(child.get());
    std::vector<std::unique_ptr<GameObject>> rest;
    rest.push_back(std::move(child));
    GameObject& tmpl = w.keep(std::move(root), std::move(rest));
    // No frame runs between the copy and the check, so the hiding has to happen during
    // instantiation.
    GameObject& copy = w.world().instantiate(tmpl, Vec3(0, 0, 50), Quat(1, 0, 0, 0));
    EXPECT_FALSE(copy.transform().find("Smoke")->gameObject().activeSelf());
}

// ---------------------------------------------------------------- EnemyAttack

TEST_F(EnemyTest, ReachingTheEarthDamagesItCountsAHitAndExplodes) {
    GameObject& boom = w.explosionTemplate();
    GameObject& earth = w.earth(30, 100);
    // The shapes touch when the centres are 30 + 2 = 32 apart. From 60 that leaves 28 units, about
    // 0.56 s at speed 50, well within the second that is run.
    Ref<GameObject> enemy(&w.enemy({0, 0, 60}, 100, &boom));
    w.seconds(1);
    EXPECT_FALSE(enemy);
    EXPECT_FLOAT_EQ(earth.getComponent<PlayerHealth>()->currentHealth, 90);
    EXPECT_EQ(Mission1Manager::carpanGT_adet, 1);
    auto copies = w.named("Boom(Clone)");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0]->getComponent<AudioSource>()->isPlaying());
    EXPECT_TRUE(copies[0]->getComponent<ParticleSystem>()->isPlaying());
}

TEST_F(EnemyTest, ShotDownBeforeTheEarthCountsNothing) {
    GameObject& earth = w.earth(30, 100);
    GameObject& e = w.enemy({0, 0, 60});
    w.frames(2);
    e.getComponent<HealthAstroid>()->ChangeHealth(-100, e.transform().position());
    // Two seconds is far longer than the flight from 60 would have taken, so a late hit would show
    // up here.
    w.seconds(2);
    EXPECT_FLOAT_EQ(earth.getComponent<PlayerHealth>()->currentHealth, 100);
    EXPECT_EQ(Mission1Manager::carpanGT_adet, 0);
}

TEST_F(EnemyTest, AnEarthAtZeroTakesNoDamageButTheHitStillCounts) {
    GameObject& earth = w.earth(30, 100);
    // Enemies stop flying at a dead Earth, so this one starts touching it.
    earth.getComponent<PlayerHealth>()->currentHealth = 0;
    // At 31 the two spheres, of radius 30 and 2, already overlap, so contact comes without any
    // flight.
    Ref<GameObject> enemy(&w.enemy({0, 0, 31}));
    w.frames(3);
    EXPECT_FALSE(enemy);
    EXPECT_FLOAT_EQ(earth.getComponent<PlayerHealth>()->currentHealth, 0);
    EXPECT_EQ(Mission1Manager::carpanGT_adet, 1);
}

// With the shield up the enemy still dies on reaching the Earth; only the count stays the same.
TEST_F(EnemyTest, NoHitCountsWhileTheEnergyShieldIsUp) {
    w.earth(30, 100);
    // The object has nothing but its name, so the name is all the hit code can know it by.
    GameObject& shield = w.world().create("EnergyShield");
    Ref<GameObject> a(&w.enemy({0, 0, 35}));
    w.frames(10);
    EXPECT_FALSE(a);
    EXPECT_EQ(Mission1Manager::carpanGT_adet, 0);
    // The shield is switched off, not destroyed: one that is present but inactive has to count as
    // down.
    shield.setActive(false);
    Ref<GameObject> b(&w.enemy({0, 0, 35}));
    w.frames(10);
    EXPECT_FALSE(b);
    EXPECT_EQ(Mission1Manager::carpanGT_adet, 1);
}

TEST_F(EnemyTest, DeathTwiceInOneFrameIsOneHitAndOneExplosion) {
    GameObject& boom = w.explosionTemplate();
    w.earth(30, 100);
    // At 500 units the enemy is nowhere near the Earth, so the hit and the explosion can only come
    // from the direct calls.
    GameObject& e = w.enemy({0, 0, 500}, 100, &boom);
    w.frames(1);
    auto* attack = e.getComponent<EnemyAttack>();
    attack->Death();
    // The raw pointer is used again with no frame in between, which relies on the component
    // outliving the first call.
    attack->Death();
    EXPECT_EQ(Mission1Manager::carpanGT_adet, 1);
    EXPECT_EQ(w.named("Boom(Clone)").size(), 1u);
}

TEST_F(EnemyTest, TouchingTheShipCostsTenEveryHalfSecond) {
    w.earth(30, 100);
    GameObject& ship = w.ship({0, 0, 500});
    // The centres are half a unit apart with radii 1 and 2, so the spheres overlap from the start,
    // and a speed of 0 keeps the enemy there.
    GameObject& e = w.enemy({0, 0, 500.5f});
    e.getComponent<EnemyMovement>()->speed = 0;
    auto* health = ship.getComponent<PlayerHealth>();
    // The first attack comes 0.5 s after the enemy was made, not at the first touch.
    w.seconds(0.45);
    EXPECT_FLOAT_EQ(health->currentHealth, 100);
    w.seconds(0.1);
    EXPECT_FLOAT_EQ(health->currentHealth, 90);
    // The clock is now at about 1.55 s, past the attacks at 0.5, 1.0 and 1.5 s: three times ten
    // off 100 leaves 70.
    w.seconds(1.0);
    EXPECT_FLOAT_EQ(health->currentHealth, 70);
    // Out of reach: no more attacks.
    ship.transform().setPosition({0, 100, 500});
    // In these two seconds about four more attacks would have landed had the enemy kept its
    // target.
    w.seconds(2);
    EXPECT_FLOAT_EQ(health->currentHealth, 70);
    EXPECT_FALSE(e.getComponent<EnemyAttack>()->inRange());
}

// ---------------------------------------------------------------- EnemyManager

class SpawnerTest : public EnemyTest {
protected:
    // Sets up what a tick needs to go on: a living ship, three kinds and four points. The seed
    // fixes the draws, so a run can be repeated. The static spawn flag is left for each test to
    // set.
    SpawnerTest() {
        Random::shared().setSeed(7);
        w.earth(30, 100);
        ship = &w.ship({0, 300, 0});
        for (int k = 0; k < 3; ++k) {
            // The kinds are bare objects without movement or health, so their copies stay where
            // they were placed and do not die. That lets the tests count spawns and compare
            // positions later.
            auto t = w.world().makeDetached("Kind" + std::to_string(k));
            kinds.push_back(&w.keep(std::move(t)));
        }
        GameObject& holder = w.world().create("EnemyManager");
        manager = holder.addComponent<EnemyManager>();
        manager->enemy0 = Ref(kinds[0]);
        manager->enemy1 = Ref(kinds[1]);
        manager->enemy2 = Ref(kinds[2]);
        for (int k = 0; k < 4; ++k) {
            GameObject& p = w.world().create("Spawn" + std::to_string(k));
            // Each point has its own place and its own turn (0, 30, 60 and 90 degrees), so a copy
            // with one point's position and another's rotation matches none.
            p.transform().setPosition({k * 100.f, 0, 1000});
            p.transform().setLocalEulerAngles({0, k * 30.f, 0});
            points.push_back(&p);
            manager->spawnPoints.push_back(Ref(&p));
        }
    }

    int spawned() {
        int n = 0;
        for (int k = 0; k < 3; ++k) n += static_cast<int>(w.named("Kind" + std::to_string(k) + "(Clone)").size());
        return n;
    }

    GameObject* ship = nullptr;
    EnemyManager* manager = nullptr;
    std::vector<GameObject*> kinds, points;
};

TEST_F(SpawnerTest, OneChainTicksEverySpawnTimeAtTheSpawnPoints) {
    EnemyManager::spawn = true;
    manager->StartSpawn();
    // The checks fall at 2.95, 3.05 and 30.05 s. Ticks at 3, 6 and so on to 30 make ten by the
    // last, and the small offsets keep the checks clear of the tick itself.
    w.seconds(2.95);
    EXPECT_EQ(spawned(), 0) << "the first enemy follows spawnTime after StartSpawn";
    w.seconds(0.1);
    EXPECT_EQ(spawned(), 1);
    w.seconds(27);
    EXPECT_EQ(spawned(), 10) << "one tick every 3 s";

    for (int k = 0; k < 3; ++k)
        for (GameObject* copy : w.named("Kind" + std::to_string(k) + "(Clone)")) {
            // Position and rotation must match the same point. The absolute value of the dot
            // product is used because a quaternion and its negative are the same rotation.
            bool atPoint = false;
            for (GameObject* p : points)
                atPoint = atPoint || (glm::length(copy->transform().position() - p->transform().position()) < 1e-3f &&
                                      std::abs(glm::dot(copy->transform().rotation(), p->transform().rotation())) >
                                          0.99999f);
            EXPECT_TRUE(atPoint) << "copied at a spawn point's position and rotation";
        }
}

// A second generator with the same seed foretells the draws, so swapping the two draws in Spawn,
// or adding another before them, breaks this test. The upper bounds are exclusive: kinds 0 to 2,
// points 0 to 3.
TEST_F(SpawnerTest, TheKindIsDrawnBeforeThePointFromTheSharedRandomSource) {
    EnemyManager::spawn = true;
    Random::shared().setSeed(99);
    Random expected(99);
    const int kind = expected.range(0, 3);
    const int point = expected.range(0, 4);
    // Spawn is called directly and no chain is started, so nothing else draws between the seeding
    // and the check.
    manager->Spawn();
    EXPECT_EQ(manager->lastKind(), kind);
    auto copies = w.named("Kind" + std::to_string(kind) + "(Clone)");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->transform().position(), points[static_cast<size_t>(point)]->transform().position());
}

// One reason for the chain to end; the other conditions are left in order, so each row tests its
// reason alone.
struct ChainEnd {
    const char* name;
    bool spawnFlag;
    int ship;  // 0: none, 1: alive, 2: dead
};

// WithParamInterface adds the parameter to a fixture that already has a base, where TestWithParam
// would bring in a second ::testing::Test.
class SpawnerStops : public SpawnerTest, public ::testing::WithParamInterface<ChainEnd> {};

TEST_P(SpawnerStops, ForGoodWhenATickFindsNoReason) {
    const ChainEnd& c = GetParam();
    EnemyManager::spawn = true;
    manager->StartSpawn();
    // Only the tick at 3 s has passed. The condition is then changed between ticks, so the one due
    // at 6 s is the first to see it.
    w.seconds(3.5);
    ASSERT_EQ(spawned(), 1);
    EnemyManager::spawn = c.spawnFlag;
    // The ship is gone at once and the fixture's pointer to it must not be used after this; the
    // repair below makes a new ship instead.
    if (c.ship == 0) w.world().destroyNow(*ship);
    if (c.ship == 2) ship->getComponent<PlayerHealth>()->currentHealth = 0;
    w.seconds(3);
    EXPECT_EQ(spawned(), 1);
    // Putting things right does not restart the chain: only StartSpawn does.
    EnemyManager::spawn = true;
    if (c.ship == 2) ship->getComponent<PlayerHealth>()->currentHealth = 100;
    if (c.ship == 0) w.ship({0, 300, 0});
    // Ticks at 9, 12 and 15 s would fall in this stretch if the chain were merely paused.
    w.seconds(9);
    EXPECT_EQ(spawned(), 1);
    EXPECT_FALSE(manager->isInvoking("Spawn"));
}

INSTANTIATE_TEST_SUITE_P(EnemyManager, SpawnerStops,
                         ::testing::Values(ChainEnd{"spawning switched off", false, 1},
                                           ChainEnd{"player ship gone", true, 0},
                                           ChainEnd{"player ship dead", true, 2}),
                         [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

TEST_F(SpawnerTest, NoSpawnPointsEndsTheChainWithAnError) {
    manager->spawnPoints.clear();
    EnemyManager::spawn = true;
    // The capture has to be in place before the clock runs, since the error is logged by a tick
    // and not by StartSpawn.
    log::Capture logs;
    manager->StartSpawn();
    // Ten seconds would hold three ticks, yet the chain must be over, not repeating its error.
    w.seconds(10);
    EXPECT_EQ(spawned(), 0);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "no spawn points"));
    EXPECT_FALSE(manager->isInvoking("Spawn"));
}

// ---------------------------------------------------------------- FallowEnemy

TEST_F(EnemyTest, SeekerFliesAtItsTargetAndHoldsInsideTheStoppingRange) {
    GameObject& target = w.world().create("Beacon");
    target.setTag("Player");
    target.transform().setPosition({0, 0, 100});
    GameObject& seeker = w.world().create("Seeker");
    auto* body = seeker.addComponent<Rigidbody>();
    body->setUseGravity(false);
    seeker.addComponent<SphereCollider>();
    auto* f = seeker.addComponent<FallowEnemy>();
    // The target is found by its tag, so a bare object tagged "Player" is enough and no real ship
    // is needed.
    f->SeekingTag = "Player";
    f->RangeToStop = 10;
    f->moveSpeed = 20;
    w.seconds(1);
    EXPECT_TRUE(f->following());
    EXPECT_NEAR(glm::length(body->velocity() - Vec3(0, 0, 20)), 0, 1e-3);
    // A full second at speed 20 would reach 20; the bound of 15 leaves room for the time taken to
    // start up.
    EXPECT_GT(seeker.transform().position().z, 15);

    // Inside the range the velocity is zero at once.
    seeker.transform().setPosition({0, 0, 95});
    // At z 95 the target is 5 away, inside the range of 10. Three frames last 0.05 s, enough for
    // at least two physics steps.
    w.frames(3);
    EXPECT_FALSE(f->following());
    EXPECT_NEAR(glm::length(body->velocity()), 0, 1e-4);

    // The target moves off to the side: the seeker turns and goes again.
    target.transform().setPosition({100, 0, 95});
    w.frames(3);
    EXPECT_TRUE(f->following());
    // The target is now 100 units off along X, so the whole speed of 20 must lie on that axis,
    // with nothing left of the old heading.
    EXPECT_NEAR(body->velocity().x, 20, 1e-2);
}

// ---------------------------------------------------------------- EnemyHealth

TEST_F(EnemyTest, EnemyHealthDeathScoresExplodesAndTakesNoMoreDamage) {
    // Starting from 5 shows that the death adds to the score: 5 + 10 = 15. A second death from the
    // last TakeDamage would have made it 25.
    ScoreManager::score = 5;
    auto root = w.world().makeDetached("Blast");
    // Here the sound is on the root and the particles on a child named "Explode", unlike the other
    // explosion template, which has both on the root.
    auto child = w.world().makeDetached("Explode");
    child->transform().setParent(&root->transform(), false);
    auto* sound = root->addComponent<AudioSource>();
    sound->playOnAwake = false;
    sound->clip = AudioClip::fromSamples("blast", 1, 100, std::vector<std::int16_t>(100, 0));
    auto* fx = child->addComponent<ParticleSystem>();
    fx->playOnAwake = false;
    fx->loop = false;
    std::vector<std::unique_ptr<GameObject>> rest;
    rest.push_back(std::move(child));
    GameObject& blast = w.keep(std::move(root), std::move(rest));

    GameObject& zombie = w.world().create("Zombie");
    zombie.addComponent<CapsuleCollider>();
    auto* h = zombie.addComponent<EnemyHealth>();
    h->explodeOBJ = Ref(&blast);
    Ref<GameObject> alive(&zombie);
    w.frames(1);
    h->TakeDamage(60, Vec3(0));
    EXPECT_EQ(h->currentHealth, 40);
    h->TakeDamage(40, Vec3(0));
    EXPECT_TRUE(h->dead());
    EXPECT_TRUE(zombie.getComponent<CapsuleCollider>()->isTrigger());
    // No frame has run since the fatal hit, so the component still exists and has to refuse the
    // damage itself.
    h->TakeDamage(40, Vec3(0));
    EXPECT_EQ(h->currentHealth, 0) << "no damage after death";
    EXPECT_EQ(ScoreManager::score, 15);

    auto copies = w.named("Blast(Clone)");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FLOAT_EQ(copies[0]->getComponent<AudioSource>()->volume, 0.5f);
    EXPECT_TRUE(copies[0]->getComponent<AudioSource>()->isPlaying());
    EXPECT_TRUE(copies[0]->transform().find("Explode")->gameObject().getComponent<ParticleSystem>()->isPlaying());
    // Removal waits for the frame, unlike a HealthAstroid killed by the gun, which is gone as soon
    // as the call returns.
    w.frames(1);
    EXPECT_FALSE(alive);
    Ref<GameObject> copy(copies[0]);
    // With the frame above, the checks come about 3.92 s and 4.12 s after the death, on either
    // side of a four-second life.
    w.seconds(3.9);
    EXPECT_TRUE(copy);
    w.seconds(0.2);
    EXPECT_FALSE(copy);
}

TEST_F(EnemyTest, SinkingSlidesDownItsOwnAxis) {
    GameObject& e = w.world().create("Sinker");
    e.transform().setLocalEulerAngles({0, 0, 90});  // its own down is sideways in the world
    // Turned 90 degrees about Z, the object's down is the world's +X. It is read before the
    // sinking starts, so it cannot follow any later turn.
    const Vec3 down = -e.transform().up();
    auto* body = e.addComponent<Rigidbody>();
    body->setUseGravity(false);
    e.addComponent<CapsuleCollider>();
    auto* h = e.addComponent<EnemyHealth>();
    w.frames(1);
    h->StartSinking();
    EXPECT_TRUE(body->isKinematic());
    w.seconds(2);
    // The object began at the origin, so its position is the distance slid: 5 units in 2 s, or 2.5
    // a second. The tolerance of 0.1 allows for about two frames of movement.
    EXPECT_NEAR(glm::length(e.transform().position() - down * 5.f), 0, 0.1f);
}

}  // namespace
