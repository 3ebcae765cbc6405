// The shared mission templates: each loads with its root named as the scenes look it up, and the
// HealthTest scene, which plays them together, places them (so it always tests what the missions
// show).
#include "combat/MissionKit.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

using namespace kz;

namespace {

struct TemplateCase {
    const char* name;
    const char* path;  // where HealthTest places it; its last name is the one the game looks up
};

class SharedTemplate : public ::testing::TestWithParam<TemplateCase> {};

}  // namespace

TEST_P(SharedTemplate, LoadsUnderItsNameAndIsPlacedInTheHealthTestScene) {
    const TemplateCase& c = GetParam();
    test::Game game;
    std::string error;
    GameObject* t = game.library.templateNamed(c.name, game.engine.world(), error);
    ASSERT_NE(t, nullptr) << error;
    const std::string path = c.path;
    EXPECT_EQ(t->name(), path.substr(path.rfind('/') + 1));

    ASSERT_TRUE(game.load("HealthTest"));
    GameObject* placed = game.find(c.path);
    ASSERT_NE(placed, nullptr) << "HealthTest has no " << c.path;
    EXPECT_EQ(placed->components().size(), t->components().size()) << "a copy of the template";
    EXPECT_EQ(placed->transform().children().size(), t->transform().children().size());
}

INSTANTIATE_TEST_SUITE_P(
    All, SharedTemplate,
    ::testing::Values(TemplateCase{"HealthBar", "GemiCanvas/Can"}, TemplateCase{"ResultWindow", "Canvas/BolumBasarili"},
                      TemplateCase{"GameOverPanel", "Canvas/GameOverPanel"},
                      TemplateCase{"PauseWindow", "Canvas/PauseWindow"},
                      TemplateCase{"DamageBlocked", "Canvas/DamageBlocked"},
                      TemplateCase{"BackgroundMusic", "BackgroundMusic"},
                      TemplateCase{"ShipShield", "Ship/ShipShieldPoint/ShipShield"}),
    [](const auto& info) { return std::string(info.param.name); });
