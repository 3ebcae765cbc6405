// The scripted pilot's limits and manners in the real Mission 1: the human one answers an enemy
// only a reaction time after it shows and moves the mouse no faster than a hand, the perfect
// one at once; its hand is as quick at any frame rate; both let go of the trigger when a window
// covers the game; the same seed plays the same game; and the program refuses a pilot it does
// not know.
#include "missions/Mission1Fixture.h"
#include "combat/EnemyMovement.h"
#include "flight/CustomP.h"
#include "pilot/Pilot.h"
#include "pilot/PilotSkill.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiLayout.h"
#include "support/CaseName.h"
#include "support/RunGame.h"

#include <cmath>

using namespace kz;
using kz::test::kShip;

namespace {

class PilotAtTheControls : public kz::test::Mission1Scene {
public:
    void take(const char* skill) {
        pilot = std::make_unique<pilot::Pilot>(game.engine, *pilot::skillNamed(skill), 7);
        game.engine.addSystem(pilot.get());
    }
    ~PilotAtTheControls() override {
        if (pilot) game.engine.removeSystem(pilot.get());
    }
    // An enemy standing where the camera sees the given screen point, this far away.
    GameObject& enemyOnScreen(Vec2 screen, float distance) {
        const Ray ray = Camera::main()->screenPointToRay(screen);
        GameObject& e = enemyAt(ray.getPoint(distance));
        e.getComponent<EnemyMovement>()->speed = 0;
        return e;
    }
    std::unique_ptr<pilot::Pilot> pilot;
};

struct Reaction {
    const char* skill;
    double earliest, latest;  // seconds after the enemy shows that the pointer starts for it
    float fastestStep;        // the farthest the pointer goes in a tenth of a second, pixels, at least
    float slowestLimit;       // ... at most
};

class PilotReaction : public PilotAtTheControls, public ::testing::WithParamInterface<Reaction> {};

}  // namespace

TEST_P(PilotReaction, AnswersAnEnemyAsAPersonOrAtOnce) {
    const Reaction& r = GetParam();
    briefingOver();
    EnemyManager::spawn = false;
    take(r.skill);
    game.seconds(1);  // nothing in sight: it holds the pointer about the centre
    const Vec2 rest = CustomP::pointerPosition;
    EXPECT_LT(glm::length(rest - Vec2(640, 360)), 40.f);

    // An enemy shows far to the right; the pilot turns toward it.
    enemyOnScreen({1100, 440}, 250);
    const double shown = game.engine.time().unscaledTime;
    double started = -1;
    float biggest = 0;
    // (The pointer takes the mouse's movement in physics steps, which do not fall in every frame:
    // the speed is measured over six frames.)
    std::vector<Vec2> path{CustomP::pointerPosition};
    for (int f = 0; f < 60; ++f) {
        game.frames(1);
        const Vec2 now = CustomP::pointerPosition;
        path.push_back(now);
        if (path.size() > 6) biggest = std::max(biggest, glm::length(now - path[path.size() - 7]));
        if (started < 0 && now.x - rest.x > 60) started = game.engine.time().unscaledTime - shown;
    }
    ASSERT_GE(started, 0) << "the pilot never turned toward the enemy";
    EXPECT_GE(started, r.earliest);
    EXPECT_LE(started, r.latest);
    EXPECT_GE(biggest, r.fastestStep);
    EXPECT_LE(biggest, r.slowestLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Mission1, PilotReaction,
    ::testing::Values(
        // The human sees it a quarter of a second late and moves at most 2500 px a second.
        Reaction{"human", 0.25, 0.5, 0, 2500.f / 10 + 1},
        // The perfect pilot moves as soon as it sees it, as far as it likes.
        Reaction{"perfect", 0, 0.05, 400, 2000}),
    [](const auto& info) { return kz::test::caseName(info.param.skill, info.index); });

TEST_F(PilotAtTheControls, LetsGoOfTheTriggerWhenAWindowCoversTheGame) {
    briefingOver();
    EnemyManager::spawn = false;
    take("perfect");
    // Right under the crosshair and in range: the pilot locks on and fires.
    const Vec2 crosshair = screenRectOf(at(std::string(kShip) + "/GemiCanvas/Nisangah"))->center();
    enemyOnScreen(crosshair, 120);
    bool fired = false;
    for (int f = 0; f < 30 && !fired; ++f, game.frames(1)) fired = Input::getKey(Key::Space);
    ASSERT_TRUE(fired);
    game.press(Key::Escape);
    game.frames(2);
    EXPECT_FALSE(Input::getKey(Key::Space)) << "nothing is held behind the pause window";
    const Vec2 pointer = CustomP::pointerPosition;
    game.seconds(1);
    EXPECT_EQ(CustomP::pointerPosition, pointer) << "nor is the mouse moved";
}

TEST(PilotProgram, AnUnknownPilotIsRefused) {
    kz::test::TempDir dir;
    const auto run = kz::test::runGame(dir, {"--scene", "Mission1", "--frames", "2", "--pilot", "nobody"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("there is no pilot \"nobody\" (none, human, perfect)"), std::string::npos)
        << run.errors;
}

TEST(PilotProgram, TheSameSeedPlaysTheSameGame) {
    // Two runs of a human pilot with one seed: the same shots at the same frames, the same kills.
    auto play = [](const kz::test::TempDir& dir) {
        const auto run = kz::test::runGame(dir, {"--scene", "Mission1", "--seconds", "30", "--pilot", "human", "--seed", "3"});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        std::vector<std::string> events;
        for (const auto& e : run.trace)
            if (e["event"] != "log") events.push_back(e.dump());
        return std::make_pair(events, run.dump["classValues"]["ScoreManager"]["score"].get<int>());
    };
    kz::test::TempDir a, b;
    const auto first = play(a), second = play(b);
    EXPECT_GT(first.second, 0) << "the pilot shot something down in its first 20 s of fight";
    EXPECT_EQ(first.second, second.second);
    EXPECT_TRUE(first.first == second.first) << "the traces differ";
}

// The hand closes on its aim by time, not by frames: two frames at 60 a second cover what one at
// 30 does, and a 60th of a second covers its share of 0.35.
TEST(PilotHand, ClosesInAsFastAtAnyFrameRate) {
    using pilot::handShare;
    EXPECT_NEAR(handShare(1.f / 60), 0.35f, 1e-5f);
    const float two60 = 1 - (1 - handShare(1.f / 60)) * (1 - handShare(1.f / 60));
    EXPECT_NEAR(handShare(1.f / 30), two60, 1e-5f);
    const float left60 = std::pow(1 - handShare(1.f / 60), 60.f), left20 = std::pow(1 - handShare(1.f / 20), 20.f);
    EXPECT_NEAR(left20, left60, 1e-6f) << "the same way left after a second";
}
