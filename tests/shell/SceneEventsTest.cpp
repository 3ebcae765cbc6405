// Camera shakes from scene events: a one-off shake of every camera or from a point within its
// reach, and a sustained shake toggled on and off and paused by the controls.
#include "combat/MissionKit.h"
#include "platform/core/Messages.h"
#include "platform/render/Camera.h"
#include "shell/SceneEvents.h"

using namespace kz;
using kz::test::Game;

namespace {

// Fixture with a bare world holding one tagged camera and one SceneEvents. Tests run the
// operations by name through call() and then read the result from the camera's shaker.
class Shakes : public ::testing::Test {
protected:
    Shakes() {
        GameObject& cam = game.engine.world().create("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        camera = &cam;
        events = game.engine.world().create("SceneEvents").addComponent<SceneEvents>();
        // Short enough for a stopped shake to be gone within the one second that the toggle test
        // waits.
        events->shakePreset.fadeOut = 0.5f;
        game.frames(1);
    }
    // The fixture adds no CameraShaker itself, so a camera without one is reported as having no
    // shakes. The empty list is static because a reference to it is returned.
    const std::vector<ShakeHandle>& shakes() {
        auto* shaker = camera->getComponent<CameraShaker>();
        static const std::vector<ShakeHandle> none;
        return shaker ? shaker->shakes() : none;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void call(const char* op, Arg arg = {}) {
        std::string error;
        ASSERT_TRUE(callOperation(*events, op, arg, error)) << error;
    }

    Game game;
    GameObject* camera = nullptr;
    SceneEvents* events = nullptr;
};

}  // namespace

TEST_F(Shakes, OnceShakesEveryCamera) {
    call("ShakeOnce");
    ASSERT_EQ(shakes().size(), 1u);
    EXPECT_FALSE(shakes()[0]->isSustained());
}

TEST_F(Shakes, OnceFromAPointReachesOnlyCamerasWithinItsReach) {
    GameObject& far = game.engine.world().create("Far");
    // The camera was not moved after its creation: at 500 the point is beyond the reach of 100, at
    // 50 it is within it.
    far.transform().setPosition({0, 0, 500});
    events->fromPosition = Ref(&far);
    events->fromPositionDistance = 100;
    call("ShakeOnce");
    EXPECT_TRUE(shakes().empty());
    far.transform().setPosition({0, 0, 50});
    call("ShakeOnce");
    EXPECT_EQ(shakes().size(), 1u);
}

TEST_F(Shakes, TheToggleStartsAndStopsOneSustainedShakeWhateverItsArgument) {
    // The argument is false and a shake still starts; further down true stops it. Only the current
    // state decides.
    call("UIToggleShake", false);
    ASSERT_TRUE(events->sustainedShake());
    ASSERT_EQ(shakes().size(), 1u);
    ShakeHandle held = shakes()[0];
    EXPECT_TRUE(held->isSustained());

    // Here the argument does count, and the other way round from its name: false pauses the held
    // shake, true lets it run on.
    call("UITogglePause", false);
    EXPECT_TRUE(held->isPaused());
    call("UITogglePause", true);
    EXPECT_FALSE(held->isPaused());

    game.seconds(0.3);  // faded in
    call("UIToggleShake", true);
    EXPECT_FALSE(events->sustainedShake());
    EXPECT_EQ(held->state(), ShakeState::FadingOut);
    game.seconds(1);
    EXPECT_TRUE(shakes().empty()) << "removed once it has faded out";
    call("UITogglePause", true);  // nothing held: nothing to pause
    EXPECT_FALSE(events->sustainedShake());
}
