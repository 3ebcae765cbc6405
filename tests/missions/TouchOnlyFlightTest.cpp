// Mission 1 flown with fingers only, as on a phone: a tap ends the briefing, one finger holds
// the throttle's up button, one drags the on-screen joystick and one holds the hold-to-fire
// button; the ship speeds up, turns the way the joystick points and fires.
#include "combat/PlayerShooting.h"
#include "combat/EnemyManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runner/InputScript.h"
#include "platform/ui/UiLayout.h"
#include "support/GameFixture.h"

#include <fmt/format.h>

using namespace kz;

namespace {

// An element without a screen rectangle fails the test but still yields a point, (0, 0), so the
// caller needs no check of its own.
Vec2 centreOf(const GameObject& go) {
    const auto r = screenRectOf(go);
    EXPECT_TRUE(r.has_value()) << go.name();
    return r ? Vec2(r->x + r->w / 2, r->y + r->h / 2) : Vec2(0);
}

TEST(TouchOnlyFlight, FingersAloneFlyTurnAndFireInMissionOne) {
    // Set before the mission loads, so that the taps at (640, 360) fall in the middle of the
    // screen.
    Screen::setSize(1280, 720);
    test::Game game;
    ASSERT_TRUE(game.load("Mission1"));
    game.frames(2);
    GameObject* joystick = game.find("Joystick");
    GameObject* hold = game.find("AutoFireButton");
    GameObject* up = game.find("ThrUpButton");
    GameObject* ship = game.find("Ship1(Clone)");
    ASSERT_TRUE(joystick && hold && up && ship);

    // Three taps: the briefing shows all of its text, starts the fight, and any controls card goes.
    std::string events;
    // Each tap is a touch of 0.1 s, so the last finger is up at 1.6 s, well inside the 2.2 s run
    // below.
    for (double t : {0.5, 1.0, 1.5})
        events += fmt::format(R"({{"at": {}, "do": "touchDown", "x": 640, "y": 360}}, {{"at": {}, "do": "touchUp", "x": 640, "y": 360}},)",
                              t, t + 0.1);
    InputScript script;
    std::string error;
    // Each round of the loop leaves a comma at the end, and JSON allows none before the closing
    // bracket, so the last character is cut off.
    ASSERT_TRUE(script.parse("fingers", "{\"events\": [" + events.substr(0, events.size() - 1) + "]}", error)) << error;
    // The source holds `script` by reference, so assigning a new script later changes what it
    // plays without adding a second source.
    game.input.addSource([&] {
        ASSERT_TRUE(script.apply(Time::time(), Time::frameCount(), game.engine.world(), error)) << error;
    });
    game.seconds(2.2);
    ASSERT_TRUE(EnemyManager::spawn) << "the fight has started";
    ASSERT_TRUE(joystick->activeSelf()) << "a finger brings the joystick";

    const Vec2 stick = centreOf(*joystick), fire = centreOf(*hold), throttle = centreOf(*up);
    const float radius = screenRectOf(*joystick)->w / 2;
    // Event times are absolute game times, so the second script is laid out from the present
    // moment.
    const double t0 = Time::time();
    // Finger 2 holds the throttle from 0.1 to 1.2 s and lifts. Fingers 0 and 1 then go down on the
    // stick and the fire button, and at 1.3 s finger 0 slides right by 0.8 of the stick's radius.
    // Neither of them is lifted again, so the turn and the fire last to the end.
    const std::string fingers = fmt::format(
        R"({{"events": [
          {{"at": {0}, "do": "touchDown", "finger": 2, "x": {1}, "y": {2}}},
          {{"at": {3}, "do": "touchUp", "finger": 2, "x": {1}, "y": {2}}},
          {{"at": {3}, "do": "touchDown", "finger": 0, "x": {4}, "y": {5}}},
          {{"at": {3}, "do": "touchDown", "finger": 1, "x": {6}, "y": {7}}},
          {{"at": {8}, "do": "touchMove", "finger": 0, "x": {9}, "y": {5}}}
        ]}})",
        t0 + 0.1, throttle.x, throttle.y, t0 + 1.2, stick.x, stick.y, fire.x, fire.y, t0 + 1.3, stick.x + radius * 0.8f);
    InputScript second;
    ASSERT_TRUE(second.parse("fingers", fingers, error)) << error;
    script = std::move(second);

    // Ends just after the slide at 1.3 s, so the 3 s measured next are flown with the stick held
    // over.
    game.seconds(1.4);
    const float yawBefore = ship->transform().eulerAngles().y;
    const Vec3 noseBefore = ship->transform().forward();
    game.seconds(3);
    auto* body = ship->getComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    // The throttle finger left its button about 3.2 s earlier, so the speed has to outlast the
    // press.
    EXPECT_GT(glm::length(body->velocity()), 5) << "the held up button raised the throttle";
    const Vec3 nose = ship->transform().forward();
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN;
    // the clamp prevents that.
    const float turned = glm::degrees(std::acos(std::clamp(glm::dot(noseBefore, nose), -1.f, 1.f)));
    EXPECT_GT(turned, 20) << "the joystick turned the ship";
    // The angle alone has no direction, so the cross product supplies it: a nose that swings from
    // +z towards +x gives a vector along +y, which counts as positive here.
    EXPECT_GT(glm::dot(glm::cross(noseBefore, nose), ship->transform().up()), 0.f) << "to the right (yaw from " << yawBefore << ")";
    auto* gun = game.engine.world().findObjectOfType<PlayerShooting>();
    ASSERT_NE(gun, nullptr);
    EXPECT_GT(gun->shotCount(), 5) << "the held fire button fires";
}

}  // namespace
