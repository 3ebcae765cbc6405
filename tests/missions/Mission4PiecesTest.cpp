// The small pieces of Mission 4 and of the boss encounter, each in a world built in code: the
// path-ship spawner, the friendly ships' mover, the boss's flashing eye, the encounter itself
// and the character's stick mover.
#include "missions/EyeFlash.h"
#include "missions/JoystickPlayerExample.h"
#include "missions/Mission4Manager.h"
#include "missions/MoveObjectToObj.h"
#include "missions/SpawnManager4.h"
#include "missions/TasardorEvents.h"
#include "platform/anim/Animator.h"
#include "platform/packages/BezierPath.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "support/GameFixture.h"

#include <string>

using namespace kz;

namespace {

// Counts copies by name: a copy has the template's name with "(Clone)" added, so the template
// itself is left out.
int copiesOf(World& w, const std::string& name) {
    int n = 0;
    for (GameObject* o : w.objects()) n += o->name() == name + "(Clone)";
    return n;
}

// A spawner with one template ship and two paths. The world belongs to the Game passed in, so the
// Game has to be declared first and outlive this object. The template stays in the world beside
// its copies.
struct SpawnWorld {
    explicit SpawnWorld(test::Game& game) : w(game.engine.world()) {
        GameObject& ship = w.create("PathShip");
        ship.transform().setRotation(quatFromEuler({0, 90, 0}));
        auto* follower = ship.addComponent<PathFollower>();
        // With speed 0 a copy stays at the first point of its path, so its position still tells
        // which path it was given long after it was made.
        follower->speed = 0;
        follower->rotate = false;  // the copies keep the rotation they were made with
        for (int i = 0; i < 2; ++i) {
            GameObject& p = w.create("Path" + std::to_string(i));
            auto* path = p.addComponent<BezierPath>();
            // The paths start 1000 units apart, at x -500 and 500, and meet at z 800; the sign of
            // a ship's x is therefore enough to name its path.
            path->points = {BezierPoint{.position = {i == 0 ? -500.f : 500.f, 0, 0}}, BezierPoint{.position = {0, 0, 800}}};
            paths.push_back(path);
        }
        GameObject& s = w.create("Spawner");
        spawner = s.addComponent<SpawnManager4>();
        spawner->ship1 = Ref(&ship);
        spawner->spawnShip1 = 2;
        spawner->pathCreator = {Ref(paths[0]), Ref(paths[1])};
        spawner->spawnship1Bol = true;
    }
    World& w;
    std::vector<BezierPath*> paths;
    SpawnManager4* spawner = nullptr;
};

// The period is 2 s, so copies fall due at 2, 4, 6 s and so on. The checks stand at 1.95 s (none),
// 2.05 s (one) and 40.05 s, where 40 / 2 gives 20.
TEST(SpawnManager4, OneShipAPeriodAtTheStartOfOneOfTheTwoPaths) {
    test::Game game;
    SpawnWorld world(game);
    game.seconds(1.95);
    EXPECT_EQ(copiesOf(world.w, "PathShip"), 0) << "the first wait comes before the first ship";
    game.seconds(0.1);
    EXPECT_EQ(copiesOf(world.w, "PathShip"), 1);
    game.seconds(38);
    EXPECT_EQ(copiesOf(world.w, "PathShip"), 20) << "never more than one a period";
    int onFirst = 0, onSecond = 0;
    for (GameObject* o : world.w.objects()) {
        if (o->name() != "PathShip(Clone)") continue;
        const Vec3 p = o->transform().position();
        onFirst += glm::length(p - Vec3(-500, 0, 0)) < 1e-3f;
        onSecond += glm::length(p - Vec3(500, 0, 0)) < 1e-3f;
        EXPECT_EQ(o->getComponent<PathFollower>()->pathCreator.get(), p.x < 0 ? world.paths[0] : world.paths[1]);
        EXPECT_GT(std::abs(glm::dot(o->transform().rotation(), quatFromEuler({0, 90, 0}))), 0.9999f) << "ship1's rotation";
    }
    EXPECT_EQ(onFirst + onSecond, 20) << "each at a path's first point";
    // Twenty ships make a one-sided result unlikely: with an even, independent draw it would
    // happen in about 2 of 2^20 runs.
    EXPECT_GT(onFirst, 0);
    EXPECT_GT(onSecond, 0);
}

// Ships come at 2 and 4 s. The switch is off from 4.05 to 6.05 s, which covers the one due at 6 s;
// after that it is on again for 10 s, time for five more if the spawning had merely paused.
TEST(SpawnManager4, ASwitchFoundOffStopsTheSpawningForGood) {
    test::Game game;
    SpawnWorld world(game);
    game.seconds(4.05);
    ASSERT_EQ(copiesOf(world.w, "PathShip"), 2);
    world.spawner->spawnship1Bol = false;
    game.seconds(2);
    world.spawner->spawnship1Bol = true;
    game.seconds(10);
    EXPECT_EQ(copiesOf(world.w, "PathShip"), 2);
}

// The frames are steps of 1/60 s, and expectedX is where the ship stands after them, having
// started at 0 with the target at 100.
struct MoveCase {
    const char* name;
    float speed;
    int frames;
    float expectedX;
};

class MoveToObject : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveToObject, GoesAtItsSpeedAndStopsOnTheTarget) {
    test::Game game;
    World& w = game.engine.world();
    GameObject& target = w.create("Target");
    target.transform().setPosition({100, 0, 0});
    GameObject& ship = w.create("Ship");
    auto* mover = ship.addComponent<MoveObjectToObj>();
    mover->hız = GetParam().speed;
    mover->toPos = Ref(&target);
    game.frames(GetParam().frames);
    EXPECT_NEAR(ship.transform().position().x, GetParam().expectedX, 1e-3f);
    EXPECT_EQ(ship.transform().position().y, 0);
}

// At 50 a second, 60 frames cover 50 units, and 150 frames would cover 125 but end at 100. At
// 60000 a second one frame is a step of 1000 units, ten times the distance, and must still land on
// 100 and not beyond it.
INSTANTIATE_TEST_SUITE_P(Mission4, MoveToObject,
                         ::testing::Values(MoveCase{"HalfWayInASecond", 50, 60, 50},
                                           MoveCase{"ArrivesAndStays", 50, 150, 100},
                                           MoveCase{"AFastStepLandsOnIt", 60000, 1, 100},
                                           MoveCase{"NoSpeedNoMove", 0, 30, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One flash takes about 4 s: up at 5 a second from 5 s to 7 s, then down at the same rate to about
// 9 s. The next begins at 15 s. The single frame run first makes the checks fall 1/60 s later than
// the sum of the seconds.
TEST(EyeFlash, EachFlashRisesForTwoSecondsAndFallsBackToAboutZero) {
    test::Game game;
    GameObject& eye = game.engine.world().create("Eye");
    auto* renderer = eye.addComponent<MeshRenderer>();
    auto* flash = eye.addComponent<EyeFlash>();
    game.frames(1);
    EXPECT_EQ(renderer->material().getColor("_TintColor").a, 0);
    game.seconds(4.9);
    EXPECT_EQ(flash->tint(), 0) << "the first flash comes at 5 s";
    game.seconds(2.1);  // 7 s: the top of the rise, 2 s at 5 a second
    EXPECT_NEAR(flash->tint(), 10, 0.2f);
    EXPECT_NEAR(renderer->material().getColor("_TintColor").a, flash->tint(), 1e-5f) << "passed on unclamped";
    EXPECT_FALSE(flash->rising());
    game.seconds(2.1);
    EXPECT_LE(flash->tint(), 0.01f);
    EXPECT_GT(flash->tint(), -5.f / 60 - 1e-4f) << "at most one frame's step below 0";
    game.seconds(7);  // 16 s: the next flash, 10 s after the first, is rising
    EXPECT_TRUE(flash->rising());
    EXPECT_GT(flash->tint(), 1);
}

// The boss is at the origin and the others that matter for distance lie on the negative z axis, so
// distances can be read from z alone: the character at 20, the ball at 10, the ball's goal at 30
// and the knock-back's goal at 100. With a trigger distance of 5, nothing starts until a test
// moves the character or the ball.
struct Encounter {
    explicit Encounter(test::Game& game) : w(game.engine.world()) {
        GameObject& boss = w.create("Boss");
        bossAnim = boss.addComponent<Animator>();
        model = &w.create("BossModel");
        model->setActive(false);
        character = &w.create("Caradhras");
        character->transform().setPosition({0, 0, -20});
        charAnim = character->addComponent<Animator>();
        mover = character->addComponent<JoystickPlayerExample>();
        ball = &w.create("GoldShield");
        ball->transform().setPosition({0, 0, -10});
        ballPos = &w.create("BallPos");
        ballPos->transform().setPosition({0, 0, -30});
        knockTo = &w.create("KnockTo");
        knockTo->transform().setPosition({0, 0, -100});
        events = boss.addComponent<TasardorEvents>();
        events->Caradhras = Ref(character);
        events->distanceToTrigger = 5;
        events->model = Ref(model);
        events->goldShield = Ref(ball);
        events->ballPos = Ref(ballPos);
        events->knockToPos = Ref(knockTo);
        events->sure = 1;
    }
    World& w;
    GameObject *model, *character, *ball, *ballPos, *knockTo;
    Animator *bossAnim, *charAnim;
    JoystickPlayerExample* mover;
    TasardorEvents* events;
};

TEST(TasardorEvents, TheEncounterStartsStrictlyInsideItsDistanceThenTheBallFliesAndKnocksTheCharacterBack) {
    test::Game game;
    // Knocking is static and outlives a world, so a test that touches it clears it before and
    // after; a value left set would keep the character in a later test from running.
    JoystickPlayerExample::Knocking = false;
    Encounter e(game);
    e.character->transform().setPosition({0, 0, -5});
    game.frames(2);
    EXPECT_FALSE(e.events->inRange()) << "at exactly the distance nothing starts";
    e.character->transform().setPosition({0, 0, -4.99f});
    game.frames(1);
    EXPECT_TRUE(e.events->inRange());
    EXPECT_TRUE(e.model->activeSelf());
    EXPECT_FALSE(e.mover->enabled()) << "the player loses the stick";
    EXPECT_TRUE(e.bossAnim->isTriggerSet("QRunRoll"));
    EXPECT_TRUE(e.charAnim->isTriggerSet("Chrunch"));
    EXPECT_FALSE(e.charAnim->getBool("Run"));

    game.seconds(0.9);
    EXPECT_FALSE(e.events->ballFlying()) << "the ball waits `sure` seconds";
    game.seconds(0.2);
    EXPECT_TRUE(e.events->ballFlying());
    EXPECT_EQ(&e.ball->transform().parent()->gameObject(), e.character) << "carried by the character";
    EXPECT_NEAR(e.ball->transform().localScale().x, -0.8116234f, 1e-6f);
    // 20 units at 50 a second: within 1 unit of its point after about 0.4 s.
    game.seconds(0.5);
    EXPECT_TRUE(e.events->knocking());
    EXPECT_FALSE(e.events->ballFlying());
    EXPECT_TRUE(e.charAnim->getBool("KnockBack"));
    EXPECT_TRUE(JoystickPlayerExample::Knocking);
    // Measured once the knock-back is under way. It heads for z -100 at 50 a second, so half a
    // second lowers z by 25; the tolerance of 1.5 is a little under two frames' travel.
    const float z = e.character->transform().position().z;
    game.seconds(0.5);
    EXPECT_NEAR(e.character->transform().position().z, z - 25, 1.5f) << "knocked back at knockSpeed";
    // The whole way from about z -5 is 95 units, some 1.9 s, so 5 s more also shows that it does
    // not run past.
    game.seconds(5);
    EXPECT_NEAR(e.character->transform().position().z, -100, 1e-3f) << "and it stays at its point";
    JoystickPlayerExample::Knocking = false;
}

TEST(TasardorEvents, TheKnockBackStartsStrictlyBelowOneUnit) {
    test::Game game;
    JoystickPlayerExample::Knocking = false;
    Encounter e(game);
    // Only the ball is moved: 29 is exactly 1 unit short of its goal at 30, and 29.01 leaves 0.99.
    // The character stays 20 units from the boss, so the knock-back comes from the ball's distance
    // without the encounter having begun.
    e.ball->transform().setPosition({0, 0, -29});
    game.frames(2);
    EXPECT_FALSE(e.events->knocking()) << "one unit away is not arrived";
    e.ball->transform().setPosition({0, 0, -29.01f});
    game.frames(2);
    EXPECT_TRUE(e.events->knocking());
    EXPECT_FALSE(e.events->inRange()) << "the ball alone does not start the encounter";
    JoystickPlayerExample::Knocking = false;
}

TEST(JoystickPlayerExample, RunsWhileFasterThanOneUnitASecondUnlessKnocked) {
    test::Game game;
    JoystickPlayerExample::Knocking = false;
    GameObject& c = game.engine.world().create("Character");
    auto* body = c.addComponent<Rigidbody>();
    body->setUseGravity(false);
    auto* anim = c.addComponent<Animator>();
    auto* mover = c.addComponent<JoystickPlayerExample>();
    mover->rb = Ref(body);
    mover->animator = Ref(anim);
    mover->speed = 10;
    game.frames(3);
    EXPECT_FALSE(anim->getBool("Run")) << "standing";
    body->setVelocity({3, 0, 0});
    game.frames(3);
    EXPECT_TRUE(anim->getBool("Run"));
    // The body is not slowed here, so the flag alone must be what ends the run.
    JoystickPlayerExample::Knocking = true;
    game.frames(3);
    EXPECT_FALSE(anim->getBool("Run")) << "being knocked back";
    JoystickPlayerExample::Knocking = false;
}

}  // namespace

namespace {

// A list whose check mark is not set is never complete, though its empty marks and the missing
// mark picture are alike "no picture".
TEST(Mission4Manager, WithoutACheckMarkEmptyMarksNeverCompleteTheList) {
    test::Game game;
    World& w = game.engine.world();
    GameObject& m = w.create("Mission4Manager");
    auto* manager = m.addComponent<Mission4Manager>();
    for (Ref<Image>* mark : {&manager->arielMark, &manager->mirandaMark, &manager->oberonMark, &manager->titaniaMark})
        *mark = Ref(w.create("Mark").addComponent<Image>());
    // Shorter than the 2 s run below, so that a check waiting this long would have come round
    // before the expectation.
    manager->kontrollerSure = 1;
    game.seconds(2);
    EXPECT_FALSE(manager->collected());
}

}  // namespace
