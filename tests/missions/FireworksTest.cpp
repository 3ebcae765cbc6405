// Mission 1 won: fireworks burst round the result window — beside and above it, not hidden
// behind it — and keep bursting while the game stands still behind the window.
#include "combat/EnemyManager.h"
#include "missions/CountDown.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UiLayout.h"
#include "support/GameFixture.h"

using namespace kz;
using kz::test::Game;

TEST(Fireworks, BurstRoundTheResultWindowWhileTheGameStandsStill) {
    Game game;
    EnemyManager::spawn = false;
    ASSERT_TRUE(game.load("Mission1"));
    game.seconds(10.5);
    game.find("MissionCanvas/Sure")->getComponent<CountDown>()->timeLeft = 0.2f;
    for (int f = 0; f < 300 && Time::timeScale() != 0; ++f) game.frames(1);
    ASSERT_EQ(Time::timeScale(), 0) << "won";
    game.frames(40);  // the first bursts spread

    const Camera* camera = game.find("EarthCamera")->getComponent<Camera>();
    const UiRect window = *screenRectOf(*game.find("MissionCanvas/BolumBasarili"));
    std::vector<ParticleSystem*> bursts;
    for (const char* path : {"EarthCamera/Fisek1", "EarthCamera/Fisek1/Second", "EarthCamera/Fisek2", "EarthCamera/Fisek2/Second"})
        bursts.push_back(game.find(path)->getComponent<ParticleSystem>());
    int seen = 0;
    for (ParticleSystem* p : bursts) {
        ASSERT_TRUE(p->isPlaying()) << p->gameObject().path();
        const Vec3 at = camera->worldToScreenPoint(p->transform().position());
        EXPECT_GT(at.z, 0) << "in front of the camera";
        EXPECT_TRUE(at.x > 0 && at.y > 0 && at.x < Screen::width() && at.y < Screen::height()) << p->gameObject().path();
        EXPECT_FALSE(window.contains({at.x, at.y})) << p->gameObject().path() << " bursts behind the window";
        seen += p->particleCount() > 0;
    }
    EXPECT_GE(seen, 2) << "bursts under way";
    // Frozen game, live fireworks: the particles move on in unscaled time.
    ParticleSystem& first = *bursts[0];
    ASSERT_GT(first.particleCount(), 0);
    const Vec3 before = first.particles().front().position;
    game.frames(5);
    ASSERT_GT(first.particleCount(), 0);
    EXPECT_NE(first.particles().front().position, before);
    EnemyManager::spawn = false;
}
