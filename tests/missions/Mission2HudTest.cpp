// Mission 2's HUD points the way: the absorber's marker until the scan is done, then the
// stones (a diamond on each one in sight, a single chevron per kind for those off the screen)
// and the base; none while the briefing covers the game.
#include "Mission2Fixture.h"
#include "missions/ObjectiveMarker.h"
#include "missions/ObjectiveMarkers.h"
#include "platform/render/Camera.h"

#include <map>

using namespace kz;
using kz::test::Mission2Scene;

namespace {

using Marker = ObjectiveMarkers::Marker;

class Mission2Hud : public Mission2Scene {
public:
    const std::vector<Marker>& markers() {
        return at("MissionCanvas/Gizlenecekler").getComponent<ObjectiveMarkers>()->markers();
    }
    std::map<std::string, int> count(Marker::Kind kind) {
        std::map<std::string, int> out;
        for (const Marker& m : markers())
            if (m.kind == kind) ++out[m.label];
        return out;
    }
    int count(const std::string& label) {
        int n = 0;
        for (const Marker& m : markers()) n += m.label == label;
        return n;
    }
};

TEST_F(Mission2Hud, ShowsTheAbsorberAfterTheBriefingAndNothingBefore) {
    untilTime(5);
    EXPECT_TRUE(markers().empty()) << "the briefing covers the game";
    untilTime(10.2);
    ASSERT_EQ(count("hud_absorber"), 1);
    EXPECT_EQ(count("hud_base"), 0) << "the base is not asked for yet";
    EXPECT_EQ(count("hud_moon_stone") + count("hud_mars_stone"), 0);
    // The ship starts facing the absorber: it is in sight, framed, its distance to its hull.
    const Marker& a = markers().front();
    EXPECT_EQ(a.kind, Marker::Kind::Diamond);
    const float hull = at("Absorber").getComponent<ObjectiveMarker>()->hull();
    const float expected = glm::length(absorber() - ship().transform().position()) - hull;
    EXPECT_NEAR(a.distance, expected, 1);
    const Vec3 onScreen = Camera::main()->worldToScreenPoint(absorber());
    EXPECT_NEAR(a.position.x, onScreen.x, 0.5f);
    EXPECT_NEAR(a.position.y, onScreen.y, 0.5f);
}

TEST_F(Mission2Hud, InTheStonePhaseShowsTheStonesAndTheBaseButNotTheAbsorber) {
    untilTime(10.2);
    stonePhase();
    game.frames(2);
    EXPECT_EQ(count("hud_absorber"), 0);
    EXPECT_EQ(count("hud_base"), 1);

    // Looking at the Moon square on to the ring of its stones: all four in sight, each with
    // its diamond; the Mars stones are behind, one chevron for all four.
    const Vec3 moon = at("Moon").transform().position();
    ship().transform().setPosition(moon + Vec3(-780, 0, -1040));  // square on to the stones' ring
    ship().transform().lookAt(moon);
    game.seconds(1);
    const auto diamonds = count(Marker::Kind::Diamond), arrows = count(Marker::Kind::Arrow);
    EXPECT_EQ(diamonds.count("hud_moon_stone") ? diamonds.at("hud_moon_stone") : 0, 4);
    EXPECT_EQ(arrows.count("hud_mars_stone") ? arrows.at("hud_mars_stone") : 0, 1);
    EXPECT_EQ(diamonds.count("hud_mars_stone"), 0u);

    // The chevron is the nearest Mars stone's.
    float nearest = 1e9f;
    for (GameObject* s : stones("MarsStones"))
        nearest = std::min(nearest, glm::length(s->transform().position() - ship().transform().position()) - 22);
    for (const Marker& m : markers())
        if (m.label == "hud_mars_stone") EXPECT_NEAR(m.distance, nearest, 1);

    // A stone collected loses its marker.
    collect("MoonStones");
    game.frames(2);
    EXPECT_EQ(count("hud_moon_stone"), 0);
}

}  // namespace
