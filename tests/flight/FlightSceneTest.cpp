// The free-flight scene from its content file, through the game program headless: the player
// holds W and the throttle-up button for two seconds and the ship flies forward with a new
// speed read-out. Also: the scene's HUD is the GemiCanvas template and each ship writes its own
// read-out; in a window the ship is seen from behind with its flames lit and the HUD drawn.
#include "FlightFixture.h"
#include "platform/render/Texture.h"
#include "support/RunGame.h"

#include <cstdlib>
#include <fstream>
#include <functional>

using namespace kz;
using kz::test::GameRun;
using kz::test::TempDir;

namespace {

const Json* object(const Json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

const Json* component(const Json& dump, const std::string& path, const std::string& type) {
    if (const Json* o = object(dump, path))
        for (const auto& c : (*o)["components"])
            if (c["type"] == type) return &c;
    return nullptr;
}

// The throttle-up button's centre on the headless 1280 × 720 screen: the HUD's 1920 × 1080
// layout at a scale of 2/3, the button 130 units left of the right edge, 270 above the middle.
constexpr float kThrottleUpX = (1920 - 130) * 2.f / 3, kThrottleUpY = (540 + 270) * 2.f / 3;

}  // namespace

namespace {

// The ship's frame from the dump: its rotation as Euler degrees.
Vec3 inShipFrame(const Json& ship, const Vec3& world) {
    const Json& p = ship["position"];
    const Json& e = ship["rotation"];
    const Quat q = quatFromEuler({e[0].get<float>(), e[1].get<float>(), e[2].get<float>()});
    return glm::inverse(q) * (world - Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>()));
}

Vec3 vec(const Json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

// The player's mouse: it starts at the bottom-left corner, so reaching the throttle-up button
// swings the virtual pointer to the top-right corner (where the screen edge stops it); moving
// the mouse back by half the screen while the button stays held brings the pointer back to the
// centre. Events go by frame: both land on frames with a physics step.
std::string throttleScript(int releaseFrame, const char* more = "") {
    return fmt::format(R"({{"events": [
        {{"frame": 6, "do": "pointerDown", "x": {0}, "y": {1}}},
        {{"frame": 8, "do": "pointerMove", "x": {2}, "y": {3}}},
        {{"frame": {4}, "do": "pointerUp", "x": {2}, "y": {3}}}{5}]}})",
                       kThrottleUpX, kThrottleUpY, kThrottleUpX - 640, kThrottleUpY - 360, releaseFrame, more);
}

}  // namespace

TEST(FlightScene, HoldingThrustAndThrottleFliesTheShipForward) {
    TempDir dir;
    std::ofstream(dir.path() / "in.json") << throttleScript(126, R"(, {"frame": 6, "do": "keyDown", "key": "W"})");
    GameRun r = test::runGame(dir, {"--scene", "FlightTest", "--seconds", "2.2", "--input", (dir.path() / "in.json").string()});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.scenes(), std::vector<std::string>{"FlightTest"});
    for (const auto& line : r.events("log")) EXPECT_NE(line["level"], "error") << line.dump();

    const Json* ship = object(r.dump, "Ship1(Clone)");
    ASSERT_TRUE(ship) << "the loader's ship 1 (no ship chosen yet)";
    const Vec3 p = vec((*ship)["position"]);
    EXPECT_GT(p.z, 40) << "two seconds of afterburner, nose first";
    EXPECT_LT(std::abs(p.x) + std::abs(p.y), 0.2f * p.z) << "close to the line it started on";
    const Json* body = component(r.dump, "Ship1(Clone)", "Rigidbody");
    ASSERT_TRUE(body);
    const Vec3 v = vec((*body)["fields"]["velocity"]);
    EXPECT_GT(inShipFrame(*ship, p + v).z, 0.99f * glm::length(v)) << "flying along its nose";

    const Json* flight = component(r.dump, "Ship1(Clone)", "PlayerFlightControl");
    ASSERT_TRUE(flight);
    EXPECT_EQ((*flight)["fields"]["afterburner_Active"], true) << "W is held";
    const Json* readout = component(r.dump, "Ship1(Clone)/ShipHud/HizAlani/HizPanel/HizText", "Text");
    ASSERT_TRUE(readout);
    const std::string text = (*readout)["fields"]["text"];
    EXPECT_EQ(text, "10000 km/h\nMax") << "the throttle rose to its top while its button was held";
    const Json* slider = component(r.dump, "GemiCanvas/ThrSlider", "Slider");
    ASSERT_TRUE(slider);
    EXPECT_FLOAT_EQ((*slider)["fields"]["value"].get<float>(), 100) << "2 a frame for two seconds: at its top";
    EXPECT_EQ(r.dump["classValues"]["PlayerFlightControl"]["speed"], 50);
    EXPECT_EQ(r.dump["classValues"]["Thr"]["UpPressHold"], false) << "released";

    const Json* camera = object(r.dump, "EarthCamera");
    ASSERT_TRUE(camera);
    const Vec3 c = inShipFrame(*ship, vec((*camera)["position"]));
    EXPECT_LT(c.z, -15) << "the chase camera is behind the ship";
    EXPECT_GT(c.y, 4) << "and above it";
}

TEST(FlightScene, TheSceneHudIsTheTemplateAndEachShipWritesItsOwnReadOut) {
    test::Game game;
    ASSERT_TRUE(game.load("FlightTest"));
    std::string error;
    GameObject* hudTemplate = game.library.templateNamed("GemiCanvas", game.engine.world(), error);
    ASSERT_TRUE(hudTemplate) << error;
    GameObject* hud = game.engine.world().find("GemiCanvas");
    ASSERT_TRUE(hud);
    // The scene places the template: its HUD is a copy of the template's tree, made the way the
    // game makes copies (same objects, places and field values once created).
    std::function<Json(const GameObject&)> tree = [&](const GameObject& go) {
        const Vec3 p = go.transform().localPosition();
        Json j = {{"name", go.name()}, {"active", go.activeSelf()}, {"position", {p.x, p.y, p.z}}};
        Json comps = Json::array();
        for (const auto& comp : go.components()) {
            Json fields = Json::object();
            for (const FieldInfo& f : comp->type().fields)
                if (f.configured) fields[f.name] = f.get(*comp);
            comps.push_back({{"type", comp->type().name}, {"fields", fields}});
        }
        j["components"] = comps;
        Json kids = Json::array();
        for (Transform* t : go.transform().children()) kids.push_back(tree(t->gameObject()));
        j["children"] = kids;
        return j;
    };
    GameObject& copy = game.engine.world().instantiate(*hudTemplate);
    copy.setName("GemiCanvas");
    copy.setActive(false);  // out of the way of the scene's own look-ups
    Json fromTemplate = tree(copy);
    fromTemplate["active"] = true;
    EXPECT_EQ(tree(*hud).dump(), fromTemplate.dump());

    for (const char* name : {"Ship1", "Ship2"}) {
        GameObject* ship = game.library.templateNamed(name, game.engine.world(), error);
        ASSERT_TRUE(ship) << error;
        auto* flight = ship->getComponent<PlayerFlightControl>();
        ASSERT_TRUE(flight) << name;
        ASSERT_TRUE(flight->hız_text && flight->FLPanel && flight->actual_model && flight->ab1 && flight->ab2) << name;
        EXPECT_EQ(flight->hız_text->transform().root().gameObject().name(), name) << "its own read-out";
        EXPECT_TRUE(flight->hız_text->getComponent<Text>()) << name;
        EXPECT_TRUE(ship->transform().find("Targeter") && ship->transform().find("ShipShieldPoint")) << name;
    }
    GameObject* two = game.library.templateNamed("Ship2", game.engine.world(), error);
    EXPECT_TRUE(two->getComponent<PlayerFlightControl>()->ab3) << "the three-engine ship lights its third flame";
}

TEST(FlightScene, TheWindowShowsTheShipFromBehindWithFlamesAndHud) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    TempDir dir;
    const auto shot = dir.path() / "flight.png";
    // A press near the top of the throttle slider sets it there at once (the window's frame
    // rate under a software renderer is too low for the buttons' 2 a frame); then a roll.
    constexpr float kSliderNearTopY = (540 - 20 + 180) * 2.f / 3;
    std::ofstream(dir.path() / "in.json") << fmt::format(R"({{"events": [
        {{"frame": 6, "do": "pointerDown", "x": {0}, "y": {1}}},
        {{"frame": 7, "do": "pointerUp", "x": {0}, "y": {1}}},
        {{"frame": 8, "do": "pointerMove", "x": {2}, "y": {3}}},
        {{"at": 0.8, "do": "keyDown", "key": "E"}}, {{"at": 1.6, "do": "keyUp", "key": "E"}}]}})",
                                                        kThrottleUpX, kSliderNearTopY, kThrottleUpX - 640,
                                                        kSliderNearTopY - 360);
    GameRun r = test::runGame(dir,
                              {"--scene", "FlightTest", "--seconds", "3.4", "--input", (dir.path() / "in.json").string(),
                               "--screenshot", shot.string(), "--at", "3"},
                              /*headless=*/false);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::string error;
    auto png = Texture::loadFile(shot, error);
    ASSERT_TRUE(png) << error;
    const int w = png->width(), h = png->height();
    // Pixel rows are bottom-up. Counts of pixels of a kind inside a part of the picture, the
    // part given in percent of the width and of the height from the bottom.
    auto count = [&](int x0, int x1, int y0, int y1, auto&& kind) {
        int n = 0;
        for (int y = h * y0 / 100; y < h * y1 / 100; ++y)
            for (int x = w * x0 / 100; x < w * x1 / 100; ++x)
                if (kind(png->pixel(x, y))) ++n;
        return n;
    };
    // The ship in the middle, a little below the centre: a lit grey hull against the dark sky,
    // and its flames, bright and warm.
    const int hull = count(38, 62, 25, 55, [](const Color& c) {
        const float l = (c.r + c.g + c.b) / 3;
        return l > 0.12f && l < 0.9f && std::abs(c.r - c.b) < 0.15f && std::abs(c.g - c.b) < 0.15f;
    });
    EXPECT_GT(hull, 1500) << "the hull in the middle of the view";
    const int flame = count(38, 62, 20, 55, [](const Color& c) { return c.r > 0.85f && c.g > 0.35f && c.b < c.r * 0.75f; });
    EXPECT_GT(flame, 10) << "the afterburner flames";
    // The HUD on the right: the throttle's fill, a bright cyan bar, and the white read-out.
    EXPECT_GT(count(90, 97, 25, 75, [](const Color& c) { return c.b > 0.7f && c.g > 0.6f && c.r < 0.5f; }), 200)
        << "the throttle bar, raised";
    EXPECT_GT(count(74, 88, 42, 58, [](const Color& c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }), 60)
        << "the speed read-out";
    // The horizon at the top shows the roll (E held for a moment): its green line runs aslant,
    // so its pixels spread over many more rows than the line is thick.
    int top = h, bottom = -1, green = 0;
    for (int y = h * 60 / 100; y < h; ++y)
        for (int x = w * 25 / 100; x < w * 75 / 100; ++x) {
            const Color c = png->pixel(x, y);
            if (c.g > 0.6f && c.g > c.r * 1.4f && c.g > c.b * 1.2f && c.b > 0.3f) {
                top = std::min(top, y), bottom = std::max(bottom, y), ++green;
            }
        }
    // The bar is short (it stays inside its round gauge) and 3 pixels thick here: a level bar
    // covers 3 or 4 rows, one turned by ten degrees or more about twice that.
    ASSERT_GT(green, 30) << "the horizon is drawn";
    EXPECT_GT(bottom - top, 6) << "turned with the ship's roll (rows " << top << " to " << bottom << ")";
}

// The artificial horizon is a bar inside a round gauge: at every bank it turns about its own
// centre, the gauge's, and stays inside the gauge's face.
TEST(FlightScene, TheHorizonTurnsAboutItsCentreInsideItsGauge) {
    test::Game game;
    ASSERT_TRUE(game.load("FlightTest"));
    game.frames(2);
    GameObject* gauge = game.find("GemiCanvas/HorizonGauge");
    GameObject* bar = game.find("GemiCanvas/HorizonGauge/hizalayıcı");
    ASSERT_TRUE(gauge && bar);
    const UiRect face = *screenRectOf(*gauge);
    const Vec2 centre = face.center();
    const float radius = face.w * 0.5f * 0.71f;  // the inside of the gauge's rim
    for (float roll : {0.f, 30.f, 90.f, 135.f, 200.f, 300.f, 359.f}) {
        bar->transform().setRotation(quatFromEuler({0, 0, roll}));
        const auto corners = screenCornersOf(*bar);
        ASSERT_TRUE(corners);
        Vec2 middle{0, 0};
        for (const Vec2& c : *corners) {
            EXPECT_LT(glm::length(c - centre), radius) << "roll " << roll << ": a corner leaves the gauge";
            middle += c * 0.25f;
        }
        EXPECT_NEAR(middle.x, centre.x, 0.01f) << "roll " << roll;
        EXPECT_NEAR(middle.y, centre.y, 0.01f) << "roll " << roll;
        const Vec2 along = (*corners)[1] - (*corners)[0];
        const float shown = glm::degrees(std::atan2(along.y, along.x));
        EXPECT_NEAR(std::remainder(shown - roll, 360.f), 0, 0.1f) << "roll " << roll << ": the bar shows the bank";
    }
}
