// Mission 1 played headless from its content files: the briefing and the start of spawning,
// enemies that reach the Earth or are shot down, the star rating, the countdown's labels, the
// victory and the two ways to lose; the lock and the gun in the real HUD; the pause; and the
// program itself.
#include "Mission1Fixture.h"
#include "combat/EnemyManager.h"
#include "combat/EnemyMovement.h"
#include "combat/HealthAstroid.h"
#include "combat/PlayerHealth.h"
#include "combat/PlayerShooting.h"
#include "flight/PlayerFlightControl.h"
#include "missions/CountDown.h"
#include "missions/Mission1Manager.h"
#include "missions/MissionSuccesfull.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"
#include "support/RunGame.h"

#include <fstream>
#include <stdexcept>

using namespace kz;
using kz::test::Game;
using kz::test::kShip;
using kz::test::Mission1Scene;

namespace {

// Each moment is pinned from both sides: the state is checked 0.05 s before it and again 0.05 s
// after, three frames at 60 a second. The checks have to stay in time order, because untilTime()
// only runs the game forward.
TEST_F(Mission1Scene, TheBriefingHidesTheHudThenTheFightStartsAndSpawningFollowsThreeSecondsLater) {
    game.frames(1);
    EXPECT_TRUE(at("MissionCanvas/Briefing").activeSelf());
    EXPECT_FALSE(at("MissionCanvas/Gizlenecekler").activeSelf());
    EXPECT_FALSE(at(std::string(kShip) + "/GemiCanvas").activeSelf());
    EXPECT_FALSE(at("MissionCanvas/Sure").activeSelf());
    EXPECT_EQ(game.engine.time().targetFrameRate, 60);

    untilTime(9.95);
    EXPECT_TRUE(at("MissionCanvas/Briefing").activeSelf());
    EXPECT_FALSE(EnemyManager::spawn);

    briefingOver();
    EXPECT_FALSE(at("MissionCanvas/Briefing").activeSelf());
    EXPECT_TRUE(at("MissionCanvas/Gizlenecekler").activeSelf());
    EXPECT_TRUE(at(std::string(kShip) + "/GemiCanvas").activeSelf());
    EXPECT_TRUE(at("MissionCanvas/Sure").activeSelf());
    for (const char* tech : {"tech1", "tech2", "tech3"})
        EXPECT_TRUE(at(std::string("MissionCanvas/Gizlenecekler/") + tech).activeSelf()) << tech;
    EXPECT_TRUE(EnemyManager::spawn);
    EXPECT_EQ(label(), "4:59") << "5:00 is never shown";

    // Spawns are expected at 13 s and 16 s. The count of two at 16.05 also relies on the first
    // enemy still being in flight by then.
    untilTime(12.95);
    EXPECT_TRUE(enemies().empty()) << "the first enemy comes 3 s after the briefing";
    untilTime(13.05);
    ASSERT_EQ(enemies().size(), 1u);
    untilTime(16.05);
    EXPECT_EQ(enemies().size(), 2u);
    // Any of the three kinds will do, so the test does not hang on which ones the seeded run
    // brings.
    for (GameObject* e : enemies()) {
        EXPECT_TRUE(e->name() == "Enemy1(Clone)" || e->name() == "Enemy2(Clone)" || e->name() == "Enemy3(Clone)")
            << e->name();
        EXPECT_EQ(e->layer(), *Layers::index("Shootable"));
    }
}

// The first enemy is shot down and the second is left to fly in. If a kill counted as a hit, the
// counter would read 2, but the stars would not show it: one hit and two hits both leave four. The
// counter and the Earth's health are what tell the two cases apart.
TEST_F(Mission1Scene, AnEnemyThatReachesTheEarthDamagesItAndCountsAHitButOneShotDownDoesNot) {
    untilTime(13.05);
    ASSERT_EQ(enemies().size(), 1u);
    GameObject& first = *enemies()[0];
    // A negative amount takes health away here, whereas PlayerHealth::ChangeHealth2 heals with a
    // negative amount. No frame runs before the next check: enemies() leaves out objects already
    // marked for destruction. Do not use the reference after this call.
    first.getComponent<HealthAstroid>()->ChangeHealth(-1000, first.transform().position());
    EXPECT_TRUE(enemies().empty());
    EXPECT_NE(game.find("EnemyExplosion(Clone)"), nullptr);

    untilTime(16.05);
    ASSERT_EQ(enemies().size(), 1u);
    // The Ref turns false once the enemy is destroyed, where a plain reference would dangle. The
    // loop gives it 1800 frames, 30 s, so an enemy that never arrives fails the assertion below
    // and does not hang the test. The spawner keeps running meanwhile, so the single hit expected
    // below also means that no later enemy gets there first.
    Ref<GameObject> second(enemies()[0]);
    for (int f = 0; second && f < 30 * 60; ++f) game.frames(1);
    ASSERT_FALSE(second) << "the enemy never reached the Earth";
    EXPECT_FLOAT_EQ(earth().currentHealth, earth().startingHealth - 10);
    EXPECT_EQ(Mission1Manager::carpanGT_adet, 1);
    EXPECT_EQ(fullStars(), 4);
    EXPECT_NE(game.find("EnemyImpact(Clone)"), nullptr);
}

// The index into the table is the number of hits: 1 or 2 leave four stars, 3 or 4 leave three, 5
// or 6 leave two, and from 7 on one remains. The loop stops at 9, the last index. The whole test
// takes 19 frames, well inside the briefing, so no spawned enemy adds a hit.
TEST_F(Mission1Scene, TheStarsFollowTheHitTable) {
    // Hits counted so far -> full stars left of five.
    const int expected[] = {5, 4, 4, 3, 3, 2, 2, 1, 1, 1};
    game.frames(1);
    EXPECT_EQ(fullStars(), expected[0]);
    for (int n = 1; n <= 9; ++n) {
        // Odd hits use Enemy1 and even ones Enemy3, so the rating and the 10 health per hit are
        // shown not to depend on which of the two arrives.
        enemyAt({0, 0, -108}, n % 2 ? "Enemy1" : "Enemy3");
        game.frames(2);
        EXPECT_EQ(Mission1Manager::carpanGT_adet, n);
        EXPECT_EQ(fullStars(), expected[n]) << "after " << n << " hits";
        EXPECT_FLOAT_EQ(earth().currentHealth, earth().startingHealth - 10.f * n);
    }
}

// The hit counter is static and outlives the scene, so loading has to bring it back to 0. Left at
// 1, it would reach 2 after the next hit, which still shows four stars; only the counter and the
// five stars right after loading would give it away.
TEST_F(Mission1Scene, ASecondPlayIsRatedOnItsOwnHits) {
    game.frames(1);
    enemyAt({0, 0, -108});
    game.frames(2);
    ASSERT_EQ(Mission1Manager::carpanGT_adet, 1);
    ASSERT_TRUE(game.load("Mission1"));
    game.frames(1);
    EXPECT_EQ(Mission1Manager::carpanGT_adet, 0);
    EXPECT_EQ(fullStars(), 5);
    enemyAt({0, 0, -108});
    game.frames(2);
    EXPECT_EQ(Mission1Manager::carpanGT_adet, 1);
    EXPECT_EQ(fullStars(), 4);
}

struct LabelCase {
    const char* name;
    float timeLeft;
    const char* label;
};

class CountdownLabels : public Mission1Scene, public ::testing::WithParamInterface<LabelCase> {};

// The wait is longer than one writing interval, so the label read is one written after timeLeft
// was set, not the one left from the briefing's end.
TEST_P(CountdownLabels, ShowMinutesAndTwoDigitSeconds) {
    briefingOver();
    countdown().timeLeft = GetParam().timeLeft;
    game.seconds(0.25);  // the label is written every 0.2 s
    EXPECT_EQ(label(), GetParam().label);
}

// 59.9 must read 0:59, so seconds are cut off and not rounded up to a full minute. 61.1 checks the
// leading zero, and 0.45 shows that 0:00 appears while some time is still left.
INSTANTIATE_TEST_SUITE_P(CountDown, CountdownLabels,
                         ::testing::Values(LabelCase{"sixty one seconds", 61.1f, "1:01"},
                                           LabelCase{"just under a minute", 59.9f, "0:59"},
                                           LabelCase{"under half a second", 0.45f, "0:00"},
                                           LabelCase{"four minutes and a half", 270.1f, "4:30"}),
                         [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

// The stop flag marks the moment the time runs out, and the 0.8 s are measured from there, not
// from when timeLeft was set. The label is kept now to compare it with the one behind the result
// window.
TEST_F(Mission1Scene, VictoryComesEightTenthsOfASecondAfterTheTimeRunsOut) {
    briefingOver();
    countdown().timeLeft = 0.5f;
    for (int f = 0; !countdown().stop && f < 120; ++f) game.frames(1);
    ASSERT_TRUE(countdown().stop) << "the countdown did not run out";
    const double out = game.engine.time().time;
    EXPECT_TRUE(at("MissionCanvas/Sure").getComponent<AudioSource>()->isPlaying()) << "the victory sound";
    const std::string last = label();

    untilTime(out + 0.75);
    EXPECT_FALSE(game.store.hasKey("Mission1Passed"));
    EXPECT_EQ(Time::timeScale(), 1);
    // Six frames lead from 0.75 s to about 0.85 s. Frames are counted here because untilTime()
    // would report a failure if game time froze short of its target.
    game.frames(6);  // past 0.8 s; from then on game time stands still
    EXPECT_EQ(game.store.getInt("Mission1Passed"), 1);
    // A window counts as shown when its local position is zero, and as hidden when it is anywhere
    // else.
    EXPECT_EQ(at("MissionCanvas/BolumBasarili").transform().localPosition(), Vec3(0));
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(at("MissionCanvas/Gizlenecekler").activeSelf());
    EXPECT_FALSE(at(std::string(kShip) + "/GemiCanvas").activeSelf());
    EXPECT_TRUE(at("EarthCamera/Fisek1").activeSelf());
    EXPECT_TRUE(at("EarthCamera/Fisek2").activeSelf());
    EXPECT_FLOAT_EQ(at("BackgroundMusic").getComponent<AudioSource>()->volume, 0);
    EXPECT_EQ(fullStars(), 5);

    // The game stands still; the fireworks go on.
    auto* fireworks = at("EarthCamera/Fisek1").getComponent<ParticleSystem>();
    const double frozen = game.engine.time().time;
    // This second passes in frames while game time stays put, so the two times can be compared
    // exactly.
    game.seconds(1);
    EXPECT_EQ(game.engine.time().time, frozen);
    EXPECT_GT(fireworks->particleCount(), 0);
    EXPECT_EQ(label(), last) << "the label keeps its last value";
}

struct DefeatCase {
    const char* name;
    bool earth;  // the Earth falls (else the ship)
};

class Defeat : public Mission1Scene, public ::testing::WithParamInterface<DefeatCase> {};

// Either victim starts with 10 health, just what one enemy takes, so a single hit brings it to
// exactly 0.
TEST_P(Defeat, EndsInTheGameOverWindowWithTheGameFrozen) {
    briefingOver();
    if (GetParam().earth) {
        earth().currentHealth = 10;
        enemyAt({0, 0, -108});
    } else {
        ship().currentHealth = 10;
        // It stays on the ship: contact attacks come every 0.5 s from its creation.
        enemyAt(at(kShip).transform().position() + Vec3(0, 0, 3)).getComponent<EnemyMovement>()->speed = 0;
    }
    // 0.6 s covers the first contact attack at 0.5 s, yet is short enough to find the game over
    // window still away. The window comes up during the 4 s that follow.
    game.seconds(0.6);
    EXPECT_LE((GetParam().earth ? earth() : ship()).currentHealth, 0);
    EXPECT_FALSE(at("MissionCanvas/Gizlenecekler").activeSelf()) << "the HUD goes at once";
    EXPECT_NE(at("MissionCanvas/GameOverPanel").transform().localPosition(), Vec3(0));
    game.seconds(4);
    EXPECT_EQ(at("MissionCanvas/GameOverPanel").transform().localPosition(), Vec3(0));
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(game.store.hasKey("Mission1Passed"));
}

INSTANTIATE_TEST_SUITE_P(Mission1, Defeat,
                         ::testing::Values(DefeatCase{"the Earth", true}, DefeatCase{"the ship", false}),
                         [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

// The test ends about 1.6 s after the briefing, before the first spawn at 13 s, so its own enemy
// is the only one the lock can find.
TEST_F(Mission1Scene, AnEnemyInTheCrosshairIsLockedFollowedAndShotDown) {
    briefingOver();
    GameObject& cross = at(std::string(kShip) + "/GemiCanvas/Nisangah");
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const Ray ray = cam->screenPointToRay(screenRectOf(cross)->center());
    GameObject& e = enemyAt(ray.getPoint(150), "Enemy3");
    Ref<GameObject> enemy(&e);
    game.frames(2);

    auto* flight = at(kShip).getComponent<PlayerFlightControl>();
    EXPECT_EQ(cross.getComponent<Image>()->color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(at(std::string(kShip) + "/GemiCanvas/KilitText").activeSelf());
    EXPECT_TRUE(flight->locked);

    // It flies on toward the Earth; the crosshair stays on it.
    game.seconds(0.5);
    ASSERT_TRUE(flight->locked);
    const Vec3 v = cam->worldToViewportPoint(e.transform().position());
    const UiRect size = at(std::string(kShip) + "/GemiCanvas").getComponent<Canvas>()->rect();
    const Vec2 crossAt = cross.getComponent<RectTransform>()->anchoredPosition();
    // Viewport coordinates run from 0 to 1, while the crosshair's position is measured from the
    // canvas centre. On a canvas 1280 wide, 0.75 becomes 960 - 640 = 320, and 0.5 becomes 0.
    EXPECT_NEAR(crossAt.x, v.x * size.w - size.w / 2, 2);
    EXPECT_NEAR(crossAt.y, v.y * size.h - size.h / 2, 2);

    // Held fire brings it down: no hit on the Earth, and the lock lets go.
    PlayerShooting::preshold = true;
    game.seconds(1);
    // This flag is static, so left set it would keep the gun firing in later tests of the same
    // process.
    PlayerShooting::preshold = false;
    EXPECT_FALSE(enemy);
    // Zero hits proves that the enemy was shot down and did not vanish by reaching the Earth.
    EXPECT_EQ(Mission1Manager::carpanGT_adet, 0);
    game.frames(2);
    EXPECT_FALSE(flight->locked);
    EXPECT_EQ(cross.getComponent<Image>()->color, (Color{1, 1, 1, 1}));
}

// The buttons are pressed directly and no frame runs before the checks, so pausing and resuming
// must take full effect within the press itself.
TEST_F(Mission1Scene, ThePauseButtonStopsTheGameAndTheWindowsResumeGoesOn) {
    briefingOver();
    at("MissionCanvas/Gizlenecekler/PauseButton").getComponent<Button>()->press();
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(at("MissionCanvas/PauseWindow").transform().localPosition(), Vec3(0));
    EXPECT_FALSE(at(std::string(kShip) + "/GemiCanvas").activeSelf());
    EXPECT_FLOAT_EQ(at("BackgroundMusic").getComponent<AudioSource>()->volume, 0);

    at("MissionCanvas/PauseWindow/Resume").getComponent<Button>()->press();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_NE(at("MissionCanvas/PauseWindow").transform().localPosition(), Vec3(0));
    EXPECT_TRUE(at(std::string(kShip) + "/GemiCanvas").activeSelf());
    EXPECT_GT(at("BackgroundMusic").getComponent<AudioSource>()->volume, 0);
}

// ---------------------------------------------------------------- the program itself

TEST(Mission1Program, SpawnsAfterTheBriefingAndWinsWhenTheTimeIsUp) {
    kz::test::TempDir dir;
    {
        // The inner block closes the stream, so the script is completely written before the
        // program reads it.
        std::ofstream script(dir.path() / "input.json");
        script << R"({"events": [{"at": 10.5, "do": "set", "object": "MissionCanvas/Sure", "component": "CountDown",
                                  "field": "timeLeft", "value": 3}]})";
    }
    // With timeLeft set to 3 at 10.5 s, the win is due at 14.3 s, which leaves 0.7 s of the 15 s
    // run to spare.
    const auto run = kz::test::runGame(
        dir, {"--scene", "Mission1", "--seconds", "15", "--input", (dir.path() / "input.json").string()});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (const auto& line : run.events("log")) EXPECT_NE(line["level"], "error") << line["text"];

    std::vector<double> spawns, wins;
    for (const auto& c : run.events("call")) {
        if (c["operation"] == "Spawn") spawns.push_back(c["time"].get<double>());
        if (c["operation"] == "winner") wins.push_back(c["time"].get<double>());
    }
    ASSERT_FALSE(spawns.empty());
    EXPECT_NEAR(spawns[0], 13.0, 0.05) << "3 s after the end of the 10 s briefing";
    // Exactly one win is allowed, and the check must come before wins[0] is read.
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_NEAR(wins[0], 10.5 + 3 + 0.8, 0.05);
    EXPECT_EQ(run.dump["settings"]["Mission1Passed"]["value"], 1) << run.dump["settings"].dump();
    EXPECT_EQ(run.dump["timeScale"], 0);
}

}  // namespace
