// The score label: each scene that holds one starts the count at 0, the points added show from the
// next frame, and scenes without a label leave the count alone.
#include "combat/MissionKit.h"
#include "platform/app/SystemLanguage.h"
#include "platform/ui/Text.h"
#include "shell/ScoreManager.h"

#include <climits>

using namespace kz;
using kz::test::Game;

namespace {

// Builds a label by hand in the given world. Adding ScoreManager sets the class-wide count to 0 at
// once, before a frame runs, so a test must set its own score after this call. The reference lives
// only as long as the world.
Text& scoreLabel(World& world) {
    GameObject& go = world.create("Score");
    go.addComponent<Text>()->text = "Score";
    go.addComponent<ScoreManager>();
    return *go.getComponent<Text>();
}

// A count and the exact label text it must give.
struct ShownCase {
    std::int32_t score;
    const char* shown;
};

class ScoreShown : public ::testing::TestWithParam<ShownCase> {};

}  // namespace

TEST(Score, ALabelStartsTheCountAndShowsTheTotalFromTheNextFrame) {
    Game game;
    ScoreManager::score = 77;  // left over from an earlier scene
    Text& label = scoreLabel(game.engine.world());
    EXPECT_EQ(ScoreManager::score, 0);
    game.frames(1);
    EXPECT_EQ(label.text, "Score: 0");
    ScoreManager::score += 10;  // two enemies die
    ScoreManager::score += 25;
    // Adding points changes the number only; the text is rewritten when the next frame runs.
    EXPECT_EQ(label.text, "Score: 0");
    game.frames(1);
    EXPECT_EQ(label.text, "Score: 35");
}

TEST_P(ScoreShown, InDecimal) {
    Game game;
    Text& label = scoreLabel(game.engine.world());
    // Set after the label exists, because creating the label would reset it to 0.
    ScoreManager::score = GetParam().score;
    game.frames(1);
    EXPECT_EQ(label.text, GetParam().shown);
    // The count is static and outlives this Game, so it is put back for later tests.
    ScoreManager::score = 0;
}

// The two limits catch narrow or sign-flipping conversions: -2147483648 has no positive
// counterpart in 32 bits, so negating it before printing would overflow.
INSTANTIATE_TEST_SUITE_P(All, ScoreShown,
                         ::testing::Values(ShownCase{1234, "Score: 1234"}, ShownCase{-40, "Score: -40"},
                                           ShownCase{INT_MAX, "Score: 2147483647"},
                                           ShownCase{INT_MIN, "Score: -2147483648"}));

TEST(Score, EachSceneWithALabelCountsAnew) {
    Game game;
    ASSERT_TRUE(game.load("HealthTest"));
    ScoreManager::score += 30;
    game.frames(1);
    EXPECT_EQ(game.find("GemiCanvas/Score")->getComponent<Text>()->text, "Score: 30");
    ASSERT_TRUE(game.load("MainMenu"));  // no label: the count is class-wide and stays
    EXPECT_EQ(ScoreManager::score, 30);
    // The load of MainMenu kept the 30 and this one clears it, so it is the label that resets the
    // count, not the change of scene.
    ASSERT_TRUE(game.load("HealthTest"));
    EXPECT_EQ(ScoreManager::score, 0);
    game.frames(1);
    EXPECT_EQ(game.find("GemiCanvas/Score")->getComponent<Text>()->text, "Score: 0");
}

TEST(Score, ThePrefixIsInTheLanguageInUse) {
    for (const auto& [lang, shown] : {std::pair{"tr", "Skor: 12"}, std::pair{"en", "Score: 12"}}) {
        // Set before the Game is made, so the language is already in force when the scene and its
        // label load.
        app::setSystemLanguageOverride(lang);
        Game game;
        ASSERT_TRUE(game.load("HealthTest"));
        ScoreManager::score = 12;
        game.frames(1);
        EXPECT_EQ(game.find("GemiCanvas/Score")->getComponent<Text>()->text, shown) << lang;
    }
    // The override and the count both outlive the Game of each round, so both are cleared for
    // later tests.
    app::setSystemLanguageOverride("");
    ScoreManager::score = 0;
}
