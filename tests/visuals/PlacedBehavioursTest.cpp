// The small visual behaviours where the game uses them, in the real scenes: the Moon circling the
// menu's Earth, the showroom's light held in front of the turntable, the warp shell of Mission 3's
// shooters burning away once they are sent in, Mission 4's portal rings lighting up 3 s into the
// game, the loading screen's spinner, and the art gallery's backdrop list.
#include "platform/core/Time.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Dropdown.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

#include <functional>
#include <glm/geometric.hpp>

using namespace kz;
using kz::test::Game;

namespace {

struct PlacedCase {
    const char* name;
    const char* scene;
    std::function<void(Game&)> check;  // runs right after the scene's first frame
};

class Placed : public ::testing::TestWithParam<PlacedCase> {};

GameObject& at(Game& g, const std::string& path) {
    GameObject* o = g.find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

const std::vector<PlacedCase> kCases = {
    {"the Moon circles the menu's Earth", "MainMenu",
     [](Game& g) {
         const Vec3 earth = at(g, "Planet").transform().position(), from = at(g, "Moon").transform().position();
         g.seconds(5);
         const Vec3 to = at(g, "Moon").transform().position();
         EXPECT_NEAR(glm::length(to - earth), glm::length(from - earth), 0.05f) << "on its orbit";
         EXPECT_GT(glm::length(to - from), 8) << "about 20 degrees of it in 5 s";
     }},
    {"the showroom's light is held in front of the turntable", "MainMenu",
     [](Game& g) {
         GameObject& light = at(g, "RevealingLight");
         EXPECT_LT(glm::length(light.transform().position() - Vec3(0, 0, -5)), 1e-4f);
         EXPECT_NE(light.getComponent<Light>(), nullptr);
     }},
    {"the shooters' warp shells burn away once they are sent in", "Mission3",
     [](Game& g) {
         GameObject& shooter = at(g, "Shooter1");
         g.seconds(3);  // waiting inactive: the shell has not started
         shooter.setActive(true);
         g.seconds(2.5);
         auto* shell = at(g, "Shooter1/WarpShell").getComponent<Renderer>();
         EXPECT_NEAR(shell->material().getFloat("_DissolveAmount"), 0.5f, 0.03f) << "half gone after 2.5 s";
         g.seconds(3);
         EXPECT_GT(shell->material().getFloat("_DissolveAmount"), 1) << "gone after 5 s";
     }},
    {"the portal rings light up 3 s into the game", "Mission4",
     [](Game& g) {
         const MaterialRef& ring = at(g, "Portal1/Ring").getComponent<Renderer>()->sharedMaterial();
         ASSERT_TRUE(ring);
         EXPECT_EQ(at(g, "Portal2/Ring").getComponent<Renderer>()->sharedMaterial(), ring) << "both rings share it";
         g.seconds(1.2);  // the first portal opens at 1 s
         ASSERT_TRUE(at(g, "Portal1").activeSelf());
         ASSERT_LT(Time::time(), 3);
         EXPECT_FALSE(ring->isKeywordEnabled("_Emission")) << "dark while it opens";
         g.seconds(3.1 - Time::time());
         EXPECT_TRUE(ring->isKeywordEnabled("_Emission"));
     }},
    {"the art gallery's list changes its backdrop", "ArtGallery",
     [](Game& g) {
         auto* list = at(g, "Canvas/Backdrop").getComponent<Dropdown>();
         list->setValue(2);
         ASSERT_TRUE(RenderSettings::skybox());
         EXPECT_EQ(RenderSettings::skybox()->name, "StarsWarm");
         list->setValue(0);
         EXPECT_EQ(RenderSettings::skybox()->name, "Gradient");
     }},
};

}  // namespace

TEST_P(Placed, ActsWhereTheGameUsesIt) {
    Game game;
    ASSERT_TRUE(game.load(GetParam().scene));
    game.frames(1);
    GetParam().check(game);
}

INSTANTIATE_TEST_SUITE_P(Scenes, Placed, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

// The loading screen's spinner turns while the load waits, whatever the bar does.
TEST(LoadingSpinner, TurnsEveryFrame) {
    Game game;
    ASSERT_TRUE(game.load("MainMenu"));
    std::string error;
    GameObject* style = game.library.templateNamed("LoadingScreenBase", game.engine.world(), error);
    ASSERT_NE(style, nullptr) << error;
    GameObject& screen = game.engine.world().instantiate(*style, Vec3(0), Quat(1, 0, 0, 0));
    GameObject* spinner = findByPath(game.engine.world(), screen.name() + "/Screen/Ring/Spinner");
    ASSERT_NE(spinner, nullptr);
    const Quat before = spinner->transform().localRotation();
    game.frames(10);
    EXPECT_LT(std::abs(glm::dot(before, spinner->transform().localRotation())), 0.999f) << "it turned";
}
