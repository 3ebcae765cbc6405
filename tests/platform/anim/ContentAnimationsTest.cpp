// The game's own controllers and clips in content/animations: they load, the menu panels arrive
// in "Closed" only once the close clip has played, and the game-over fade is not restarted by
// the trigger the watcher sets every frame.
#include "AnimTestSupport.h"

#include "platform/anim/AnimatorController.h"

namespace kztest {
namespace {

using kz::Animator;

constexpr double kFrame = 1.0 / 60;

class ContentAnimations : public AnimTest {
protected:
    ContentAnimations() {
        kz::setContentDir(KOZMIK_CONTENT_DIR);
        kz::clearAnimationCache();
    }

    const kz::AnimationClip& clipOf(const Animator& a, const char* state) {
        const kz::AnimatorController* c = a.controllerData();
        const int i = c->stateIndex(state);
        EXPECT_GE(i, 0) << state;
        return *c->states[i].clip;
    }
    // The value of a clip's curve at a time, for a property on the animated object itself.
    static kz::Vec3 positionIn(const kz::AnimationClip& clip, float time) {
        for (const auto& curve : clip.curves)
            if (curve.path.empty() && curve.property == "localPosition") {
                float v[4];
                curve.sample(time, v);
                return {v[0], v[1], v[2]};
            }
        ADD_FAILURE() << clip.name << " does not move the panel";
        return {};
    }
};

TEST_F(ContentAnimations, EveryControllerAndClipLoads) {
    int controllers = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(KOZMIK_CONTENT_DIR) / "animations")) {
        const std::string name = e.path().filename().string();
        std::string error;
        SCOPED_TRACE(name);
        if (name.ends_with(".controller.json")) {
            EXPECT_TRUE(kz::loadController("animations/" + name, error)) << error;
            ++controllers;
        } else if (name.ends_with(".clip.json")) {
            EXPECT_TRUE(kz::loadClip("animations/" + name, error)) << error;
        } else {
            ADD_FAILURE() << "not a controller or clip file";
        }
    }
    EXPECT_GT(controllers, 0);
}

TEST_F(ContentAnimations, MenuPanelsReachClosedOnlyAfterTheCloseClip) {
    struct Case {
        const char* controller;
        const char* parameter;
    };
    for (const Case& c : {Case{"MainMenuPanel", "Open"}, Case{"SettingsMenu", "open"}}) {
        SCOPED_TRACE(c.controller);
        kz::GameObject& panel = make(c.controller);
        kz::GameObject& other = make(std::string(c.controller) + " 2");
        Animator& a = animator(panel, c.controller);
        Animator& b = animator(other, c.controller);
        run(1, kFrame);
        ASSERT_TRUE(a.hasController());
        EXPECT_EQ(a.controllerData(), b.controllerData()) << "a controller file is loaded once";
        EXPECT_TRUE(a.isName("Closed"));
        EXPECT_FALSE(a.getBool(c.parameter));
        EXPECT_EQ(panel.transform().localPosition(), positionIn(clipOf(a, "Closed"), 0));

        a.setBool(c.parameter, true);
        run(60, kFrame);
        EXPECT_TRUE(a.isName("Open"));
        EXPECT_EQ(panel.transform().localPosition(), positionIn(clipOf(a, "Open"), clipOf(a, "Open").length));

        // Closing: count the time until the controller rests in "Closed", as the panel manager
        // watches it at the end of each frame.
        a.setBool(c.parameter, false);
        const float closeLength = clipOf(a, "Closing").length;
        double elapsed = 0;
        while (a.isInTransition() || !a.isName("Closed")) {
            ASSERT_LT(elapsed, closeLength + 1) << "never reached Closed";
            run(1, kFrame);
            elapsed += kFrame;
        }
        EXPECT_GE(elapsed + 1e-6, closeLength);
        EXPECT_LE(elapsed, closeLength + 3 * kFrame);
        EXPECT_EQ(panel.transform().localPosition(), positionIn(clipOf(a, "Closed"), 0));

        // Opened again halfway through closing, it goes back to "Open" and never to "Closed".
        a.setBool(c.parameter, true);
        run(60, kFrame);
        a.setBool(c.parameter, false);
        run(static_cast<int>(closeLength / 2 / kFrame), kFrame);
        ASSERT_TRUE(a.isName("Closing"));
        a.setBool(c.parameter, true);
        for (int i = 0; i < 60; ++i) {
            run(1, kFrame);
            EXPECT_FALSE(a.isName("Closed"));
        }
        EXPECT_TRUE(a.isName("Open"));
        EXPECT_FALSE(a.isInTransition());
    }
}

TEST_F(ContentAnimations, GameOverFadesInOnceWhileTheTriggerComesEveryFrame) {
    kz::GameObject& panel = make("GameOverPanel");
    Animator& a = animator(panel, "GameOver");
    run(30, kFrame);
    EXPECT_TRUE(a.isName("Hidden"));
    float last = -1;
    for (int i = 0; i < 400; ++i) {
        a.setTrigger("GameOver");
        run(1, kFrame);
        ASSERT_TRUE(a.isName("GameOver"));
        EXPECT_GT(a.normalizedTime(), last) << "the fade started over";
        last = a.normalizedTime();
    }
    EXPECT_GE(last, 1.f);
}

}  // namespace
}  // namespace kztest
