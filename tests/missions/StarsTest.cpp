// The result window's stars: setStars fills single stars (2..5, nothing else), on the shared
// window template and on the second star component alike; Mission 1's rating empties them as the
// counted hits grow.
#include "missions/Mission1Manager.h"
#include "missions/Mission3succssesful.h"
#include "missions/MissionSuccesfull.h"
#include "platform/ui/Image.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

#include <string>
#include <vector>

using namespace kz;
using kz::test::Game;

namespace {

// A texture that can't be loaded fails the running test but doesn't stop it, and the empty
// reference is still returned.
TextureRef texture(const char* path) {
    std::string error;
    TextureRef t = textureAsset(path, error);
    EXPECT_TRUE(t) << error;
    return t;
}

// The stars left to right as 'F' (full) and 'E' (empty).
template <typename Stars>
std::string row(const Stars& s) {
    // Written as a template because the two star components share only their field names, not a
    // type named here. A sprite that is neither of the component's own two textures gives '?', so
    // a wrong picture shows up as a mismatch instead of passing for an empty star.
    std::string out;
    for (const Ref<GameObject>* star : {&s.Star1, &s.Star2, &s.Star3, &s.Star4, &s.Star5}) {
        const TextureRef& sprite = (*star)->getComponent<Image>()->sprite;
        out += sprite == s.star_dolu ? 'F' : sprite == s.star_empty ? 'E' : '?';
    }
    return out;
}

// A window of five star images in code, for either star component, starting as `start`.
template <typename Stars>
Stars& starsInCode(World& world, const std::string& start) {
    // The world owns the window and its stars, so the returned reference is good only while that
    // world keeps them. `start` must have at least five letters, and any letter but 'F' gives an
    // empty star.
    GameObject& window = world.create("Window");
    auto* s = window.addComponent<Stars>();
    s->star_empty = texture("textures/hud_star_empty.png");
    s->star_dolu = texture("textures/hud_star_full.png");
    // Pointers to the five named fields let the loop fill them by index: i = 0 makes the object
    // "Star1" and sets the field Star1.
    Ref<GameObject>* stars[] = {&s->Star1, &s->Star2, &s->Star3, &s->Star4, &s->Star5};
    for (int i = 0; i < 5; ++i) {
        GameObject& star = world.create("Star" + std::to_string(i + 1), &window.transform());
        star.addComponent<Image>()->sprite = start[i] == 'F' ? s->star_dolu : s->star_empty;
        *stars[i] = Ref(&star);
    }
    return *s;
}

// The calls are made in order on one fresh window, and `stars` is the row expected after the last
// of them.
struct FillCase {
    const char* name;
    std::vector<int> calls;
    const char* stars;
};

class SetStars : public ::testing::TestWithParam<FillCase> {
protected:
    SetStars() = default;
    Game game;
};

// The expected rows all assume a start of "FEEEE". Since one call fills one star, {4} gives
// "FEEFE", and a result of four stars takes the calls 2, 3 and 4.
const FillCase kFillCases[] = {
    {"one star is the start", {1}, "FEEEE"},
    {"six is no star", {6}, "FEEEE"},
    {"zero and negative are no star", {0, -3}, "FEEEE"},
    {"three stars", {2, 3}, "FFFEE"},
    {"calls add up to five", {2, 3, 4, 5}, "FFFFF"},
    {"a single number fills only its own star", {4}, "FEEFE"},
    {"repeating a number changes nothing more", {2, 2}, "FFEEE"},
};

}  // namespace

TEST_P(SetStars, OnTheResultWindowTemplate) {
    std::string error;
    GameObject* t = game.library.templateNamed("ResultWindow", game.engine.world(), error);
    ASSERT_NE(t, nullptr) << error;
    // The calls go to an instance, whose name carries "(Clone)", and not to the template object
    // itself.
    GameObject& window = game.engine.world().instantiate(*t);
    EXPECT_EQ(window.name(), "BolumBasarili(Clone)");
    auto* stars = window.getComponent<MissionSuccesfull>();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(row(*stars), "FEEEE") << "a window rated by setStars starts with one star";
    for (int i : GetParam().calls) stars->setStars(i);
    EXPECT_EQ(row(*stars), GetParam().stars);
}

TEST_P(SetStars, OnTheSecondStarComponent) {
    // The starting row is built by hand to equal the template's, so the same cases hold for both
    // components.
    auto& stars = starsInCode<Mission3succssesful>(game.engine.world(), "FEEEE");
    for (int i : GetParam().calls) stars.setStars(i);
    EXPECT_EQ(row(stars), GetParam().stars);
}

// GoogleTest wants test names of letters, digits and underscores, while these case names have
// spaces, so they go through caseName first.
INSTANTIATE_TEST_SUITE_P(All, SetStars, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

struct HitCase {
    int hits;
    const char* stars;
};

// The hit count is a static member and outlives each Game, so the destructor puts it back to 0
// even when a test fails.
class Mission1Rating : public ::testing::TestWithParam<HitCase> {
protected:
    Mission1Rating() = default;
    ~Mission1Rating() override { Mission1Manager::carpanGT_adet = 0; }
    Game game;
};

// As in play: the rating is set after every counted hit, so earlier stars stay empty.
TEST_P(Mission1Rating, LosesAStarEveryTwoCountedHits) {
    auto& stars = starsInCode<MissionSuccesfull>(game.engine.world(), "FFFFF");
    Mission1Manager::carpanGT_adet = 0;
    // With 0 hits the loop makes no call and the row stays full. With 3, the first call empties
    // Star5, the second changes nothing and the third empties Star4, which gives "FFFEE".
    for (int n = 1; n <= GetParam().hits; ++n) {
        Mission1Manager::carpanGT_adet = n;
        stars.setStarsMission1();
    }
    EXPECT_EQ(row(stars), GetParam().stars);
}

INSTANTIATE_TEST_SUITE_P(All, Mission1Rating,
                         ::testing::Values(HitCase{0, "FFFFF"}, HitCase{1, "FFFFE"}, HitCase{2, "FFFFE"},
                                           HitCase{3, "FFFEE"}, HitCase{6, "FFEEE"}, HitCase{7, "FEEEE"},
                                           HitCase{12, "FEEEE"}),
                         [](const auto& info) { return "Hits" + std::to_string(info.param.hits); });

// Here the count jumps straight to 9 with no rating at the lower counts. The row stays full, which
// shows that one call acts on the present count alone and doesn't catch up; 12 hits give "FEEEE"
// above only because of the earlier calls.
TEST(Mission1RatingAlone, ACountPastEightEmptiesNothingMore) {
    Game game;
    auto& stars = starsInCode<MissionSuccesfull>(game.engine.world(), "FFFFF");
    Mission1Manager::carpanGT_adet = 9;
    stars.setStarsMission1();
    EXPECT_EQ(row(stars), "FFFFF");
    // This test has no fixture to reset the static count, so it does it here.
    Mission1Manager::carpanGT_adet = 0;
}
