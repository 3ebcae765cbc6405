// What the Mission 1 HUD tells the player about the fight: a bracket on every enemy in sight and
// an edge arrow for those off screen, behind the camera or behind the Earth; the lock's range
// cue, its tone and the hit marker; the warning when the Earth's health runs low; and the
// score of the enemies shot down, on the HUD and in the window at the end.
#include "Mission1Fixture.h"
#include "combat/EnemyMarkers.h"
#include "combat/EnemyMovement.h"
#include "combat/HealthAstroid.h"
#include "combat/HealthWarning.h"
#include "combat/PlayerShooting.h"
#include "combat/TargetCues.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiLayout.h"
#include "shell/ScoreManager.h"
#include "support/CaseName.h"
#include "support/RunGame.h"

#include <functional>

using namespace kz;
using kz::test::kShip;

namespace {

using Marker = EnemyMarkers::Marker;

class Mission1Hud : public kz::test::Mission1Scene {
public:
    Mission1Hud() {
        briefingOver();
        EnemyManager::spawn = false;  // the spawner's chain ends: only the test's enemies fly
    }
    // An enemy that stays where it is put.
    GameObject& standingEnemy(const Vec3& p, const char* kind = "Enemy1") {
        GameObject& e = enemyAt(p, kind);
        e.getComponent<EnemyMovement>()->speed = 0;
        return e;
    }
    EnemyMarkers& markers() { return *at(std::string(kShip) + "/GemiCanvas/TargetHud").getComponent<EnemyMarkers>(); }
    TargetCues& cues() { return *at(std::string(kShip) + "/GemiCanvas/TargetHud").getComponent<TargetCues>(); }
    AudioSource& lockTone() { return *at(std::string(kShip) + "/GemiCanvas/TargetHud").getComponent<AudioSource>(); }
    PlayerShooting& gun() { return *at(std::string(kShip) + "/GunBarrelEnd").getComponent<PlayerShooting>(); }
    const Marker* markerOf(const GameObject& enemy) {
        for (const Marker& m : markers().markers())
            if (m.id == enemy.id()) return &m;
        return nullptr;
    }
    // A point on the lock ray through the crosshair, this far from the camera.
    Vec3 inTheCrosshair(float distance) {
        const Ray ray = Camera::main()->screenPointToRay(screenRectOf(at(std::string(kShip) + "/GemiCanvas/Nisangah"))->center());
        return ray.getPoint(distance);
    }
    Camera& camera() { return *Camera::main(); }
};

struct Placement {
    const char* name;
    std::function<Vec3(Mission1Hud&)> where;
    Marker::Kind kind;
    bool hidden;
    Vec2 pointing{0, 0};  // arrows: roughly this way on the screen (0, 0: any way)
    bool facingTheEarth = false;  // the ship turns to the Earth first
};

class MarkerPlacement : public Mission1Hud, public ::testing::WithParamInterface<Placement> {};

}  // namespace

TEST_P(MarkerPlacement, ShowsWhereTheEnemyIs) {
    const Placement& c = GetParam();
    if (c.facingTheEarth) {
        at(kShip).transform().setRotation(Quat(1, 0, 0, 0));  // nose to +z, where the Earth is
        game.seconds(1);                                       // the chase camera comes round
    }
    GameObject& enemy = standingEnemy(c.where(*this));
    game.frames(2);
    const Marker* m = markerOf(enemy);
    ASSERT_NE(m, nullptr) << "every enemy has a marker";
    EXPECT_EQ(m->kind, c.kind);
    EXPECT_EQ(m->hidden, c.hidden);
    EXPECT_NEAR(m->distance, gun().shotDistanceTo(enemy), 0.5f);
    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    if (c.kind == Marker::Kind::Bracket) {
        const Vec3 s = camera().worldToScreenPoint(enemy.transform().position());
        EXPECT_NEAR(m->position.x, s.x, 1);
        EXPECT_NEAR(m->position.y, s.y, 1);
        EXPECT_GE(m->size, 34.f * H / 720);
        return;
    }
    // An arrow sits on the rectangle just inside the screen's edges, pointing outward.
    const float margin = markers().edgeMargin * H / 720;
    const bool onSide = std::abs(m->position.x - margin) < 1 || std::abs(m->position.x - (W - margin)) < 1;
    const bool onTopOrBottom = std::abs(m->position.y - margin) < 1 || std::abs(m->position.y - (H - margin)) < 1;
    EXPECT_TRUE(onSide || onTopOrBottom) << m->position.x << ", " << m->position.y;
    EXPECT_NEAR(glm::length(m->direction), 1, 1e-3f);
    const Vec2 fromCentre = m->position - Vec2(W / 2, H / 2);
    EXPECT_GT(glm::dot(fromCentre, m->direction), 0) << "it points away from the centre, toward the enemy";
    if (c.pointing != Vec2(0, 0)) EXPECT_GT(glm::dot(m->direction, c.pointing), 0.9f);
}

INSTANTIATE_TEST_SUITE_P(
    Mission1, MarkerPlacement,
    ::testing::Values(
        Placement{"in the crosshair", [](Mission1Hud& t) { return t.inTheCrosshair(150); }, Marker::Kind::Bracket,
                  false},
        Placement{"far off to the right",
                  [](Mission1Hud& t) {
                      return t.at(kShip).transform().position() + t.camera().transform().right() * 600.f;
                  },
                  Marker::Kind::Arrow, false, {1, 0}},
        Placement{"behind the camera",
                  [](Mission1Hud& t) {
                      return t.camera().transform().position() - t.camera().transform().forward() * 120.f;
                  },
                  Marker::Kind::Arrow, false},
        Placement{"behind the Earth", [](Mission1Hud&) { return Vec3(0, 0, 260); }, Marker::Kind::Arrow, true,
                  {0, 0}, true}),
    [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

TEST_F(Mission1Hud, TheLockTellsInRangeFromOutOfRangeAndBeepsForEach) {
    struct Case {
        float range;  // the gun's
        bool inRange;
        float pitch;
    };
    // The same enemy in the crosshair, about 130 ahead of the muzzle, for a short and a long gun.
    for (const Case& c : {Case{60, false, 1.f}, Case{300, true, 1.5f}}) {
        gun().range = c.range;
        GameObject& enemy = standingEnemy(inTheCrosshair(150));
        game.frames(2);
        const Marker* m = markerOf(enemy);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->locked) << c.range;
        EXPECT_EQ(m->inRange, c.inRange) << c.range;
        EXPECT_EQ(gun().inRange(enemy), c.inRange);
        EXPECT_TRUE(lockTone().isPlaying()) << "a short tone on the lock";
        EXPECT_FLOAT_EQ(lockTone().pitch, c.pitch);
        game.seconds(0.5);
        EXPECT_FALSE(lockTone().isPlaying()) << "short: it is over within half a second";
        if (!c.inRange) {
            // Coming within range while locked: the higher tone.
            gun().range = 300;
            game.frames(1);
            EXPECT_TRUE(lockTone().isPlaying());
            EXPECT_FLOAT_EQ(lockTone().pitch, 1.5f);
        }
        world().destroyNow(enemy);
        game.frames(3);
    }
}

TEST_F(Mission1Hud, AHitShowsTheHitMarkerAndAKillTheKillMarker) {
    GameObject& enemy = standingEnemy(inTheCrosshair(150), "Enemy2");  // 100 health: five shots
    Ref<GameObject> alive(&enemy);
    game.frames(2);
    ASSERT_TRUE(gun().locked());
    game.press(Key::Space);
    EXPECT_EQ(gun().hitCount(), 1);
    EXPECT_TRUE(cues().showsHitMarker());
    EXPECT_FALSE(cues().showsKillMarker());
    game.seconds(0.3);
    EXPECT_FALSE(cues().showsHitMarker()) << "a hit marker is a flash";
    PlayerShooting::preshold = true;
    for (int f = 0; alive && f < 120; ++f) game.frames(1);
    PlayerShooting::preshold = false;
    ASSERT_FALSE(alive);
    EXPECT_EQ(gun().killCount(), 1);
    EXPECT_TRUE(cues().showsKillMarker());
}

TEST_F(Mission1Hud, AHiddenHudShowsNoMarkers) {
    standingEnemy(inTheCrosshair(150));
    game.frames(2);
    ASSERT_FALSE(markers().markers().empty());
    game.press(Key::Escape);
    game.frames(2);
    EXPECT_TRUE(markers().markers().empty()) << "behind the pause window the player sees none";
    game.press(Key::Escape);
    game.frames(2);
    EXPECT_FALSE(markers().markers().empty());
}

TEST_F(Mission1Hud, TheEarthBelowThirtyPercentSoundsTheAlarmOnceAndFlashes) {
    GameObject& warning = at("MissionCanvas/Gizlenecekler/EarthWarning");
    auto& alarm = *warning.getComponent<AudioSource>();
    auto& flash = *at("MissionCanvas/Gizlenecekler/EarthWarning/Flash").getComponent<Image>();
    GameObject& banner = at("MissionCanvas/Gizlenecekler/EarthWarning/Banner");
    const float full = earth().startingHealth;
    earth().currentHealth = 0.3f * full + 10;
    enemyAt({0, 0, -108});  // 30 % left: not below it
    game.frames(3);
    EXPECT_FALSE(alarm.isPlaying());
    EXPECT_FALSE(banner.activeSelf());

    enemyAt({0, 0, -108});  // below 30 %
    game.frames(3);
    EXPECT_TRUE(alarm.isPlaying());
    EXPECT_TRUE(banner.activeSelf());
    float brightest = 0;
    for (int f = 0; f < 30; ++f, game.frames(1)) brightest = std::max(brightest, flash.color.a);
    EXPECT_GT(brightest, 0.2f) << "the screen flashes";
    game.seconds(3.5);
    EXPECT_EQ(flash.color.a, 0) << "the flash ends; the banner stays";
    EXPECT_TRUE(banner.activeSelf());
    EXPECT_FALSE(alarm.isPlaying());

    enemyAt({0, 0, -108});  // lower still: already warned
    game.frames(3);
    EXPECT_FALSE(alarm.isPlaying()) << "the alarm sounds once, not at every hit";

    earth().ChangeHealth2(-0.5f * full);  // healed
    game.frames(2);
    EXPECT_FALSE(banner.activeSelf());
}

struct EndCase {
    const char* name;
    bool victory;  // else the Earth falls
    const char* window;
};

class ScoreAtTheEnd : public Mission1Hud, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ScoreAtTheEnd, CountsTheEnemiesShotDownAndTheWindowShowsIt) {
    auto shootDown = [&](const char* kind) {
        GameObject& e = standingEnemy({0, 60, -200}, kind);
        game.frames(1);
        e.getComponent<HealthAstroid>()->ChangeHealth(-1000, e.transform().position());
        game.frames(1);
    };
    const auto& hudLabel = at("MissionCanvas/Gizlenecekler/Score").getComponent<Text>()->text;
    shootDown("Enemy3");
    EXPECT_EQ(ScoreManager::score, 10);
    EXPECT_TRUE(hudLabel.ends_with(" 10")) << hudLabel;
    enemyAt({0, 0, -108});  // reaches the Earth: no points
    game.frames(3);
    EXPECT_EQ(ScoreManager::score, 10);
    shootDown("Enemy2");
    shootDown("Enemy1");
    EXPECT_EQ(ScoreManager::score, 50);

    if (GetParam().victory) {
        countdown().timeLeft = 0.2f;
        game.seconds(1.5);
    } else {
        earth().currentHealth = 5;
        enemyAt({0, 0, -108});
        game.seconds(5);
    }
    ASSERT_EQ(at(std::string("MissionCanvas/") + GetParam().window).transform().localPosition(), Vec3(0));
    const auto& shown = at(std::string("MissionCanvas/") + GetParam().window + "/Score").getComponent<Text>()->text;
    EXPECT_TRUE(shown.ends_with(" 50")) << shown;
}

INSTANTIATE_TEST_SUITE_P(Mission1, ScoreAtTheEnd,
                         ::testing::Values(EndCase{"victory", true, "BolumBasarili"},
                                           EndCase{"the Earth lost", false, "GameOverPanel"}),
                         [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

TEST(Mission1HudWindow, ShowsABracketOnTheEnemyInSightAndArrowsForTheOthers) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    kz::test::TempDir dir;
    const auto shot = dir.path() / "targeting.png";
    // The test bed: Mission 1's ship facing the Earth, an enemy ahead and to the right, one far
    // off to the right and one behind the Earth (content/scenes/TargetingTest.json).
    const auto run = kz::test::runGame(dir,
                                       {"--scene", "TargetingTest", "--set-int", "hasLearned=1", "--seconds", "1.7",
                                        "--dt", "0.0166667", "--screenshot", shot.string(), "--at", "1.5"},
                                       /*headless=*/false);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::string error;
    auto png = Texture::loadFile(shot, error);
    ASSERT_TRUE(png) << error;
    const int w = png->width(), h = png->height();
    // The markers' orange, counted in a part of the picture given in percent of the width and
    // of the height from the bottom (pixel rows are bottom-up).
    auto orange = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = h * y0 / 100; y < h * y1 / 100; ++y)
            for (int x = w * x0 / 100; x < w * x1 / 100; ++x) {
                const Color c = png->pixel(x, y);
                n += c.r > 0.8f && c.g > 0.4f && c.g < 0.8f && c.b < 0.4f;
            }
        return n;
    };
    EXPECT_GT(orange(58, 72, 60, 85), 150) << "the bracket round the enemy ahead and to the right";
    EXPECT_GT(orange(92, 100, 40, 60), 60) << "the arrow at the right edge for the enemy off screen";
    EXPECT_GT(orange(50, 75, 85, 100), 40) << "the arrow for the enemy behind the Earth";
    EXPECT_LT(orange(0, 40, 0, 100), 40) << "nothing marked where there is no enemy";
}
