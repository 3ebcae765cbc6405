// Mission 1 at a desktop and with a pad, as the devices deliver it: the mouse steers, the left
// button, Space and the pad's right trigger fire (held, they keep firing), a press on a HUD
// button is the button's and not the gun's, one Escape resumes whichever way the game was
// paused, the HUD's hold-to-fire button lets go when the pause hides it, and the dash button
// throws the ship forward once per cooldown.
#include "Mission1Fixture.h"
#include "combat/PlayerShooting.h"
#include "flight/CustomP.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UiLayout.h"
#include "support/CaseName.h"
#include "visuals/Blink.h"

#include <functional>

using namespace kz;
using kz::test::kShip;

namespace {

class Mission1Controls : public kz::test::Mission1Scene {
public:
    Mission1Controls() {
        // The device: what a case hands it happens in the input poll of the next frame.
        game.input.addSource([this] {
            if (!device_) return;
            auto f = std::move(device_);
            device_ = nullptr;
            f();
        });
        briefingOver();
    }

    void next(std::function<void()> f) {
        device_ = std::move(f);
        game.frames(1);
    }
    PlayerShooting& gun() { return *at(std::string(kShip) + "/GunBarrelEnd").getComponent<PlayerShooting>(); }
    GameObject& hud(const std::string& child) { return at(std::string(kShip) + "/GemiCanvas/" + child); }
    Vec2 centreOf(GameObject& element) {
        auto r = screenRectOf(element);
        EXPECT_TRUE(r) << element.path();
        return r ? r->center() : Vec2(0);
    }
    // A press and release of the left button at a screen point, as a mouse gives them.
    void click(Vec2 at) {
        next([at] {
            Input::setMousePosition(at);
            Input::setMouseButton(0, true);
        });
        next([] { Input::setMouseButton(0, false); });
    }
    void escape() { game.press(Key::Escape); }
    bool paused() const { return Time::timeScale() == 0; }

    std::function<void()> device_;
};

// An empty spot of the screen: no HUD element takes a press there.
const Vec2 kOpenSky{640, 300};

struct InputCase {
    const char* name;
    std::function<void(Mission1Controls&)> play;
    int shotsAtLeast, shotsAtMost;
};

class DesktopInput : public Mission1Controls, public ::testing::WithParamInterface<InputCase> {};

}  // namespace

TEST_P(DesktopInput, FiresAsThePlayerMeans) {
    const int before = gun().shotCount();
    GetParam().play(*this);
    const int shots = gun().shotCount() - before;
    EXPECT_GE(shots, GetParam().shotsAtLeast);
    EXPECT_LE(shots, GetParam().shotsAtMost);
}

INSTANTIATE_TEST_SUITE_P(
    Mission1, DesktopInput,
    ::testing::Values(
        InputCase{"a left click", [](Mission1Controls& t) { t.click(kOpenSky), t.game.seconds(0.3); }, 1, 1},
        InputCase{"Space", [](Mission1Controls& t) { t.game.press(Key::Space), t.game.seconds(0.3); }, 1, 1},
        // One shot every 0.15 s while held.
        InputCase{"the left button held for a second",
                  [](Mission1Controls& t) {
                      t.next([] {
                          Input::setMousePosition(kOpenSky);
                          Input::setMouseButton(0, true);
                      });
                      t.game.seconds(1);
                      t.next([] { Input::setMouseButton(0, false); });
                      t.game.seconds(0.5);
                  },
                  6, 8},
        InputCase{"the pad's right trigger held",
                  [](Mission1Controls& t) {
                      t.next([] { Input::setPadAxis(PadAxis::RightTrigger, 1); });
                      t.game.seconds(0.5);
                      t.next([] { Input::setPadAxis(PadAxis::RightTrigger, 0); });
                      t.game.seconds(0.5);
                  },
                  3, 5},
        InputCase{"a click on the throttle button",
                  [](Mission1Controls& t) { t.click(t.centreOf(t.hud("ThrUpButton"))), t.game.seconds(0.3); }, 0, 0},
        InputCase{"Space held behind the pause window",
                  [](Mission1Controls& t) {
                      t.escape();
                      t.game.press(Key::Space);
                      t.game.seconds(0.5);
                      t.escape();
                      t.game.seconds(0.3);
                  },
                  0, 0}),
    [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

TEST_F(Mission1Controls, TheMouseSteersTheShipAndItsAimStays) {
    const Vec3 heading = at(kShip).transform().forward(), right = at(kShip).transform().right();
    next([] {  // the cursor starts at the centre
        Input::setMousePosition({640, 360});
    });
    next([] {
        Input::setMousePosition({940, 360});
        Input::addMouseDelta({300, 0});
    });
    const float aimed = CustomP::pointerPosition.x;
    EXPECT_NEAR(aimed, 640 + 300, 1) << "the pointer sits under the cursor";
    game.seconds(1.5);
    EXPECT_FLOAT_EQ(CustomP::pointerPosition.x, aimed) << "the pointer stays where the mouse left it";
    const Vec3 now = at(kShip).transform().forward();
    EXPECT_GT(glm::dot(now - heading, right), 0.2f) << "the ship turned right, toward the pointer";
}

TEST_F(Mission1Controls, OneEscapeResumesAfterThePauseButton) {
    click(centreOf(at("MissionCanvas/Gizlenecekler/PauseButton")));
    ASSERT_TRUE(paused());
    escape();
    EXPECT_FALSE(paused());
    EXPECT_TRUE(at(std::string(kShip) + "/GemiCanvas").activeSelf());
    escape();
    EXPECT_TRUE(paused()) << "and the next Escape pauses";
}

TEST_F(Mission1Controls, TheHoldButtonLetsGoWhenThePauseHidesIt) {
    const Vec2 hold = centreOf(hud("AutoFireButton"));
    next([hold] {
        Input::setMousePosition(hold);
        Input::setMouseButton(0, true);
    });
    game.seconds(0.3);
    ASSERT_TRUE(PlayerShooting::preshold);
    escape();  // the HUD goes; the release below reaches no button
    next([] { Input::setMouseButton(0, false); });
    escape();
    EXPECT_FALSE(PlayerShooting::preshold);
    const int shots = gun().shotCount();
    game.seconds(1);
    EXPECT_EQ(gun().shotCount(), shots) << "the gun must not fire by itself after the pause";
}

TEST_F(Mission1Controls, AnOverheatedGunHeldBehindAHiddenHudStaysQuiet) {
    // Overheat it with the trigger held.
    next([] { Input::setKey(Key::Space, true); });
    for (int f = 0; !gun().warmup && f < 10 * 60; ++f) game.frames(1);
    ASSERT_TRUE(gun().warmup);
    next([] { Input::setKey(Key::Space, false); });
    // The game ends behind the hold button held by a scene control: the HUD is hidden, the
    // game frozen.
    at(std::string(kShip) + "/GemiCanvas").setActive(false);
    Time::setTimeScale(0);
    PlayerShooting::preshold = true;
    log::Capture capture;
    game.frames(1);
    const size_t pending = game.engine.scheduler().pendingCalls();
    game.seconds(5);
    PlayerShooting::preshold = false;
    int warnings = 0;
    for (const LogLine& l : capture.lines()) warnings += l.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(game.engine.scheduler().pendingCalls(), pending) << "no delayed flash piles up frame after frame";
}

// The dash button of the ship's HUD: a click throws the ship forward along its nose, the ring
// round the button fills and empties over the cooldown, a click meanwhile does nothing and
// fires no shot, and once the cooldown is over the next click dashes again.
TEST_F(Mission1Controls, TheDashButtonThrowsTheShipForwardOncePerCooldown) {
    auto* body = at(kShip).getComponent<Rigidbody>();
    auto* dash = at(kShip).getComponent<Blink>();
    auto* ring = hud("DashGauge").getComponent<Image>();
    ASSERT_NE(dash, nullptr) << "the ship carries the dash";
    const Vec2 button = centreOf(hud("DashButton"));
    const float cruising = glm::length(body->velocity());
    const int shots = gun().shotCount();

    click(button);
    EXPECT_GT(glm::dot(body->velocity(), at(kShip).transform().forward()), cruising + dash->moveAmount * 0.5f)
        << "thrown forward";
    EXPECT_GT(ring->fillAmount(), 0.9f);
    EXPECT_TRUE(dash->coolingDown());
    EXPECT_EQ(gun().shotCount(), shots) << "the click is the button's, not the gun's";

    game.seconds(dash->cooldownSure / 2);
    EXPECT_NEAR(ring->fillAmount(), 0.5f, 0.1f) << "the ring empties over the cooldown";
    const float before = glm::length(body->velocity());
    click(button);
    EXPECT_LE(glm::length(body->velocity()), before + 1) << "no dash during the cooldown";

    game.seconds(dash->cooldownSure / 2 + 0.2);
    EXPECT_FALSE(dash->coolingDown());
    const float rested = glm::length(body->velocity());
    click(button);
    EXPECT_GT(glm::length(body->velocity()), rested + dash->moveAmount * 0.5f) << "the next dash after the cooldown";
}
