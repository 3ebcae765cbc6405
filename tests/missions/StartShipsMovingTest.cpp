// The gliding ship of Mission 2's opening: each frame the share Hız × frame time of the way left
// to its point (a share of 1 or more lands it there at once), never past it, and its object gone
// LifeTime seconds after its first frame.
#include "missions/StartShipsMoving.h"
#include "support/GameFixture.h"

using namespace kz;

namespace {

struct GlideCase {
    const char* name;
    float rate;     // Hız
    int frames;     // of 1/60 s
    float leftAfter;  // share of the starting distance still to go
};

class Glide : public ::testing::TestWithParam<GlideCase> {};

TEST_P(Glide, ClosesItsShareOfTheWayLeftEachFrame) {
    test::Game game;
    World& w = game.engine.world();
    GameObject& point = w.create("Point");
    point.transform().setPosition({100, 0, 0});
    GameObject& ship = w.create("Ship");
    auto* glide = ship.addComponent<StartShipsMoving>();
    glide->Hız = GetParam().rate;
    glide->Fpoint = Ref(&point);
    glide->LifeTime = 100;
    float last = 0;
    for (int f = 0; f < GetParam().frames; ++f) {
        game.frames(1);
        const float x = ship.transform().position().x;
        EXPECT_GE(x, last - 1e-4f) << "it never turns back";
        EXPECT_LE(x, 100 + 1e-4f) << "it never passes the point";
        last = x;
    }
    EXPECT_NEAR(100 - ship.transform().position().x, 100 * GetParam().leftAfter, 0.05f);
    EXPECT_EQ(ship.transform().position().y, 0);
}

INSTANTIATE_TEST_SUITE_P(
    StartShipsMoving, Glide,
    ::testing::Values(GlideCase{"a share of one lands at once", 60, 1, 0},
                      GlideCase{"more than one is held at one", 600, 1, 0},
                      GlideCase{"a quarter of the way a second", 0.25f, 60, 0.7783f},  // (1 - 0.25 / 60)^60
                      GlideCase{"half of the way each frame", 30, 3, 0.125f}),
    [](const auto& info) {
        std::string n;
        for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

TEST(StartShipsMoving, IsGoneAfterItsLifeTime) {
    test::Game game;
    GameObject& ship = game.engine.world().create("Ship");
    auto* glide = ship.addComponent<StartShipsMoving>();
    glide->LifeTime = 2;
    Ref<GameObject> alive(&ship);
    game.seconds(1.9);
    EXPECT_TRUE(alive);
    game.seconds(0.2);
    EXPECT_FALSE(alive);
}

}  // namespace
