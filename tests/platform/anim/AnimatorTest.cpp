// The state machine of the Animator: conditions of every parameter kind, triggers used up once,
// transitions from any state, exit times, crossfades, the two clocks, and a disabled animator.
#include "AnimTestSupport.h"

#include <cmath>
#include <functional>

namespace kztest {
namespace {

using kz::Animator;

constexpr double kFrame = 0.1;

// A looping one-second clip that turns the object a quarter, and a half-second one that moves it.
class AnimatorTest : public AnimTest {
protected:
    AnimatorTest() {
        file("Turn.clip.json", R"({"length": 1, "loop": true, "curves": [
            {"property": "localRotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]}]})");
        file("Short.clip.json", R"({"length": 0.5, "curves": [
            {"property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 0, 0]}]}]})");
    }
};

TEST_F(AnimatorTest, ConditionsTriggersAndTransitionsFromAnyState) {
    file("Logic.controller.json", R"({
      "parameters": [{"name": "b", "type": "bool"}, {"name": "t", "type": "trigger"},
                     {"name": "i", "type": "int", "default": 0}, {"name": "f", "type": "float", "default": 0},
                     {"name": "hit", "type": "trigger"}],
      "defaultState": "Idle",
      "states": [{"name": "Idle", "clip": "Turn"}, {"name": "A"}, {"name": "B"}, {"name": "C"},
                 {"name": "D", "clip": "Short"}, {"name": "Hit", "clip": "Turn"}],
      "transitions": [
        {"from": "Any", "to": "Hit", "conditions": [{"parameter": "hit"}]},
        {"from": "Idle", "to": "A", "conditions": [{"parameter": "b", "is": true}]},
        {"from": "A", "to": "Idle", "conditions": [{"parameter": "b", "is": false}]},
        {"from": "Idle", "to": "B", "conditions": [{"parameter": "i", "mode": "Greater", "value": 2}]},
        {"from": "Idle", "to": "C", "conditions": [{"parameter": "f", "mode": "Less", "value": -0.5}]},
        {"from": "Idle", "to": "D", "conditions": [{"parameter": "t"}]},
        {"from": "D", "to": "Idle", "exitTime": 1}
      ]})");

    struct Step {
        std::function<void(Animator&)> act;  // before the frames
        int frames;
        const char* state;  // expected after them
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    auto setB = [](bool v) { return [v](Animator& a) { a.setBool("b", v); }; };
    auto none = [](Animator&) {};
    const std::vector<Case> cases = {
        {"bool true, then false again", {{setB(true), 1, "A"}, {setB(false), 1, "Idle"}}},
        {"int must be greater", {{[](Animator& a) { a.setInteger("i", 2); }, 3, "Idle"},
                                 {[](Animator& a) { a.setInteger("i", 3); }, 1, "B"}}},
        {"float must be less", {{[](Animator& a) { a.setFloat("f", -0.4f); }, 3, "Idle"},
                                {[](Animator& a) { a.setFloat("f", -0.6f); }, 1, "C"}}},
        // D lasts half a second; its trigger was used up, so Idle stays Idle afterwards.
        {"trigger used once", {{[](Animator& a) { a.setTrigger("t"); }, 1, "D"}, {none, 4, "D"}, {none, 2, "Idle"},
                               {none, 10, "Idle"}}},
        {"trigger reset before use", {{[](Animator& a) { a.setTrigger("t"); a.resetTrigger("t"); }, 3, "Idle"}}},
        {"ids from stringToHash", {{[](Animator& a) { a.setBool(Animator::stringToHash("b"), true); }, 1, "A"}}},
        {"any state, from anywhere", {{setB(true), 1, "A"}, {[](Animator& a) { a.setTrigger("hit"); }, 1, "Hit"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kz::GameObject& go = make(c.name);
        Animator& a = animator(go, "Logic");
        run(1, kFrame);
        ASSERT_TRUE(a.isName("Idle"));
        for (const Step& s : c.steps) {
            s.act(a);
            run(s.frames, kFrame);
            EXPECT_EQ(a.currentStateName(), s.state);
            EXPECT_TRUE(a.isName(s.state));
        }
        EXPECT_FALSE(a.isTriggerSet("t"));
        world.destroyNow(go);
    }

    // A trigger that no transition takes stays set; a transition from any state does not
    // restart the state it leads to, however often its trigger comes.
    kz::GameObject& go = make("again");
    Animator& a = animator(go, "Logic");
    a.setTrigger("hit");
    run(1, kFrame);
    ASSERT_TRUE(a.isName("Hit"));
    a.setTrigger("t");  // Hit has no transition on t
    float before = a.normalizedTime();
    for (int i = 0; i < 5; ++i) {
        a.setTrigger("hit");
        run(1, kFrame);
        EXPECT_TRUE(a.isName("Hit"));
        EXPECT_GT(a.normalizedTime(), before);
        before = a.normalizedTime();
    }
    EXPECT_TRUE(a.isTriggerSet("t"));
    EXPECT_TRUE(a.isTriggerSet("hit"));
}

TEST_F(AnimatorTest, ExitTimeWaitsForThePointOfTheClip) {
    // On a looping state an exit time below 1 is a point of each pass; on a state that plays once
    // it is reached once and stays reached.
    file("Exit.controller.json", R"({
      "parameters": [{"name": "go", "type": "bool"}],
      "states": [{"name": "Loop", "clip": "Turn"}, {"name": "Once", "clip": "Short"}, {"name": "After"}],
      "transitions": [
        {"from": "Loop", "to": "Once", "exitTime": 0.5, "conditions": [{"parameter": "go", "is": true}]},
        {"from": "Once", "to": "After", "exitTime": 0.8, "conditions": [{"parameter": "go", "is": false}]}
      ]})");
    kz::GameObject& go = make("exit");
    Animator& a = animator(go, "Exit");
    run(7, kFrame);  // 0.7 passes of the loop: past this pass's point
    ASSERT_TRUE(a.isName("Loop"));
    a.setBool("go", true);
    float passBefore = a.normalizedTime();
    while (a.isName("Loop")) {
        ASSERT_LT(passBefore, 1.5f) << "the loop passed 1.5 without leaving";
        passBefore = a.normalizedTime();
        run(1, kFrame);
    }
    // It left in the frame that carried the loop over 1.5.
    EXPECT_LT(passBefore, 1.5f);
    EXPECT_GE(passBefore + kFrame, 1.5 - 1e-6);
    EXPECT_TRUE(a.isName("Once"));

    // "Once" plays 0.5 s; with go still true it waits past its exit time, then leaves as soon as
    // the condition holds.
    run(10, kFrame);
    EXPECT_TRUE(a.isName("Once"));
    a.setBool("go", false);
    run(1, kFrame);
    EXPECT_TRUE(a.isName("After"));
}

TEST_F(AnimatorTest, CrossfadeBlendsTheTwoStatesValues) {
    file("PoseP.clip.json", R"({"length": 1, "curves": [
        {"property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]}]},
        {"property": "localRotation", "keys": [{"time": 0, "value": [0, 0, 0]}]},
        {"path": "Child", "property": "Probe.level", "keys": [{"time": 0, "value": 0}]},
        {"path": "Child", "property": "Probe.tint", "keys": [{"time": 0, "value": "#000000"}]}]})");
    file("PoseQ.clip.json", R"({"length": 1, "curves": [
        {"property": "localPosition", "keys": [{"time": 0, "value": [10, 0, -4]}]},
        {"property": "localRotation", "keys": [{"time": 0, "value": [0, 90, 0]}]},
        {"path": "Child", "property": "Probe.level", "keys": [{"time": 0, "value": 1}]},
        {"path": "Child", "property": "Probe.tint", "keys": [{"time": 0, "value": [1, 1, 1, 1]}]}]})");
    file("Fade.controller.json", R"({
      "parameters": [{"name": "go", "type": "trigger"}],
      "states": [{"name": "P", "clip": "PoseP"}, {"name": "Q", "clip": "PoseQ"}],
      "transitions": [{"from": "P", "to": "Q", "duration": 1, "conditions": [{"parameter": "go"}]}]})");
    kz::GameObject& root = make("root");
    kz::GameObject& child = make("Child", &root);
    Probe* probe = child.addComponent<Probe>();
    Animator& a = animator(root, "Fade");
    run(2, kFrame);
    a.setTrigger("go");
    run(1, kFrame);  // the fade starts in this frame
    ASSERT_TRUE(a.isInTransition());
    EXPECT_EQ(a.nextStateName(), "Q");
    run(5, kFrame);  // half of the second
    EXPECT_TRUE(a.isName("P"));
    EXPECT_NEAR(root.transform().localPosition().x, 5, 1e-3);
    EXPECT_NEAR(root.transform().localPosition().z, -2, 1e-3);
    EXPECT_NEAR(root.transform().localEulerAngles().y, 45, 1e-2);
    EXPECT_NEAR(probe->level, 0.5f, 1e-4);
    EXPECT_NEAR(probe->tint.g, 0.5f, 1e-4);
    EXPECT_NEAR(probe->tint.a, 1.f, 1e-6);
    run(6, kFrame);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_TRUE(a.isName("Q"));
    EXPECT_FLOAT_EQ(root.transform().localPosition().x, 10);
    EXPECT_FLOAT_EQ(probe->level, 1);

    // play() cuts at once, crossFade() starts a fade by hand.
    EXPECT_TRUE(a.play("P"));
    EXPECT_TRUE(a.isName("P"));
    EXPECT_FALSE(a.isInTransition());
    EXPECT_FLOAT_EQ(root.transform().localPosition().x, 0);
    EXPECT_TRUE(a.crossFade("Q", 0.4f));
    run(2, kFrame);
    EXPECT_NEAR(root.transform().localPosition().x, 5, 1e-3);
    EXPECT_FALSE(a.play("Nowhere"));
}

TEST_F(AnimatorTest, UnscaledTimeRunsWhileGameTimeStandsStill) {
    file("Spinner.controller.json", R"({"states": [{"name": "Spin", "clip": "Turn"}]})");
    kz::GameObject& normalGo = make("normal");
    kz::GameObject& unscaledGo = make("unscaled");
    Animator& normal = animator(normalGo, "Spinner");
    Animator& unscaled = animator(unscaledGo, "Spinner");
    unscaled.updateMode = kz::AnimatorUpdateMode::UnscaledTime;
    run(2, kFrame);
    const float normalBefore = normal.normalizedTime();
    const kz::Quat normalPose = normalGo.transform().localRotation();
    const float unscaledBefore = unscaled.normalizedTime();
    engine.time().timeScale = 0;
    run(3, kFrame);
    EXPECT_FLOAT_EQ(normal.normalizedTime(), normalBefore);
    EXPECT_EQ(normalGo.transform().localRotation(), normalPose);
    EXPECT_NEAR(unscaled.normalizedTime(), unscaledBefore + 3 * kFrame, 1e-5);
    EXPECT_NEAR(unscaledGo.transform().localEulerAngles().y, 90 * (unscaledBefore + 3 * kFrame), 1e-2);

    // The animator's own speed scales both.
    engine.time().timeScale = 1;
    normal.speed = 2;
    const float n = normal.normalizedTime();
    run(1, kFrame);
    EXPECT_NEAR(normal.normalizedTime(), n + 2 * kFrame, 1e-5);
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPoseAndPlace) {
    file("Mover.controller.json", R"({"states": [{"name": "Move", "clip": "Short"}]})");
    kz::GameObject& go = make("mover");
    Animator& a = animator(go, "Mover");
    run(2, kFrame);
    a.setEnabled(false);
    const kz::Vec3 held = go.transform().localPosition();
    const float time = a.normalizedTime();
    run(5, kFrame);
    EXPECT_EQ(go.transform().localPosition(), held);
    EXPECT_FLOAT_EQ(a.normalizedTime(), time);
    a.setEnabled(true);
    run(1, kFrame);
    EXPECT_NEAR(a.normalizedTime(), time + kFrame / 0.5, 1e-5);
    EXPECT_NEAR(go.transform().localPosition().x, held.x + kFrame / 0.5, 1e-5);
}

}  // namespace
}  // namespace kztest
