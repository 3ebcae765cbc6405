// Mission 1 lost: two seconds after the Earth's health is gone the globe breaks apart — a flash,
// shock rings, embers and fire, the pieces of its crust flying out, and the sound of it — and
// two seconds later, the game standing still, the pieces hang where they flew.
#include "combat/EnemyManager.h"
#include "combat/PlayerHealth.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"
#include "support/GameFixture.h"
#include "visuals/Shatter.h"

using namespace kz;
using kz::test::Game;

TEST(EarthDestruction, TheGlobeBreaksIntoFlyingPiecesWithFlashRingsAndSound) {
    Game game;
    EnemyManager::spawn = false;
    ASSERT_TRUE(game.load("Mission1"));
    game.seconds(11);
    GameObject& earth = *game.find("Dunya");
    GameObject& globe = *game.find("Dunya/Globe");
    GameObject& pieces = *game.find("Dunya/Explode/Fragments");
    auto* shatter = pieces.getComponent<Shatter>();
    ASSERT_NE(shatter, nullptr);
    ASSERT_GE(pieces.transform().children().size(), 12u);
    for (Transform* p : pieces.transform().children()) EXPECT_FALSE(p->gameObject().activeSelf()) << "hidden before";

    earth.getComponent<PlayerHealth>()->ChangeHealth2(10000);
    game.seconds(1.9);
    EXPECT_FALSE(shatter->broken()) << "the camera glides to the view first";
    EXPECT_GT(globe.transform().localScale().x, 0.5f);

    game.seconds(0.3);  // the explosion (2 s after the death)
    EXPECT_LT(globe.transform().localScale().x, 0.01f) << "the globe is gone";
    EXPECT_TRUE(shatter->broken());
    for (const char* part : {"Dunya/Explode", "Dunya/Explode/Flash", "Dunya/Explode/ShockRing", "Dunya/Explode/Embers"})
        EXPECT_TRUE(game.find(part)->getComponent<ParticleSystem>()->isPlaying()) << part;
    auto* sound = earth.getComponent<AudioSource>();
    ASSERT_TRUE(sound->clip);
    EXPECT_EQ(sound->clip->assetPath(), "sounds/planet_explosion.wav");
    EXPECT_TRUE(sound->isPlaying());

    std::vector<float> before;
    for (Transform* p : pieces.transform().children()) {
        EXPECT_TRUE(p->gameObject().activeSelf());
        before.push_back(glm::length(p->localPosition()));
    }
    game.seconds(1);
    size_t i = 0;
    for (Transform* p : pieces.transform().children())
        EXPECT_GT(glm::length(p->localPosition()), before[i++] + 20) << p->gameObject().name() << " flies outward";

    game.seconds(1.5);
    ASSERT_EQ(Time::timeScale(), 0) << "the game-over window stands the game still";
    const Vec3 at = pieces.transform().children().front()->localPosition();
    game.frames(30);
    EXPECT_EQ(pieces.transform().children().front()->localPosition(), at) << "the pieces hang still";
    EnemyManager::spawn = false;
}
