// Clips: curves on transforms, active flags and registered fields of other components, events,
// the simple Animation component, files that fail, and targets that go away while playing.
#include "AnimTestSupport.h"

#include "platform/anim/AnimatorController.h"

#include <cmath>

namespace kztest {
namespace {

using kz::Animation;
using kz::Animator;
using kz::LogLevel;

// Plays JSON clips through the Animation component and through an Animator with a controller, and
// compares objects with values worked out from elapsed time. The tests write their files first,
// build objects in the fixture's world, then advance it with run(frames, dt). Event operations
// show up as strings in calls(), and load errors in a log capture. Loaded animations are cached
// between objects, so a test that rewrites a file under the same name has to clear that cache
// first. The function here restates the smoothstep formula, so that the "smooth" curve is checked
// against a separate calculation.
float smooth(float u) { return u * u * (3 - 2 * u); }

// One clip drives a vector, an active flag, a colour, a bool, an int and a rotation together. The
// frames are quarter seconds, which floats hold exactly, so keys at 0.5 and 0.75 are hit precisely
// and the comparisons with t need no margin.
TEST_F(AnimTest, CurvesDriveTransformsActiveFlagsAndFieldsOfOtherComponents) {
    // The tint curve mixes a key of three numbers with a hex colour. Neither gives an alpha, and
    // the checks below expect alpha to stay 1.
    file("Lights.clip.json", R"({
      "length": 1,
      "curves": [
        {"property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [3, 3, 3]}]},
        {"path": "Arm/Lamp", "property": "active", "keys": [{"time": 0, "value": true}, {"time": 0.5, "value": false}]},
        {"path": "Arm/Lamp", "property": "Probe.level", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
        {"path": "Arm/Lamp", "property": "Probe.tint", "interpolation": "smooth",
         "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": "#FFFFFF"}]},
        {"path": "Arm/Lamp", "property": "Probe.offset", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [2, 4, 6]}]},
        {"path": "Arm/Lamp", "property": "Probe.lit", "keys": [{"time": 0, "value": false}, {"time": 0.75, "value": true}]},
        {"path": "Arm/Lamp", "property": "Probe.count", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 8}]},
        {"path": "Arm", "property": "localRotation", "interpolation": "step",
         "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 30, 0]}]}
      ]})");
    kz::GameObject& root = make("Robot");
    kz::GameObject& arm = make("Arm", &root);
    kz::GameObject& lamp = make("Lamp", &arm);
    Probe* probe = lamp.addComponent<Probe>();
    Animation* anim = root.addComponent<Animation>();
    anim->clips = {"Lights"};
    // With automatic play off, the frame run next must leave the component stopped, so the motion
    // checked later can only come from play().
    anim->playAutomatically = false;
    run(1, 0.25);
    EXPECT_FALSE(anim->isPlaying());
    ASSERT_TRUE(anim->play("Lights"));
    EXPECT_TRUE(anim->isPlaying("Lights"));

    // A copy plays on its own tree.
    kz::GameObject& copy = world.instantiate(root);
    // The copy is taken after play() was called on the original, so the checks in the loop also
    // show that the playing state is not carried over to a copy.
    Animation* copyAnim = copy.getComponent<Animation>();
    Probe* copyProbe = copy.transform().find("Arm/Lamp")->gameObject().getComponent<Probe>();

    // Time advances before the pose is sampled: the first frame after play() already shows t =
    // 0.25, not the keys at 0.
    for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
        SCOPED_TRACE(t);
        run(1, 0.25);
        EXPECT_FLOAT_EQ(root.transform().localScale().x, 1 + 2 * t);
        // The flag changes on the frame that lands on its key, so the lamp is already inactive at
        // t = 0.5. The Probe checks below go on regardless: curves must keep writing fields of a
        // component whose object is inactive.
        EXPECT_EQ(lamp.activeSelf(), t < 0.5f);
        // A step curve holds the earlier key until the next one. At t = 0.25 the angle is still 0,
        // where a linear curve would give 15.
        EXPECT_NEAR(arm.transform().localEulerAngles().y, t < 0.5f ? 0 : 30, 1e-3);
        EXPECT_FLOAT_EQ(probe->level, t);
        // At t = 0.25 the eased value is 0.0625 * 2.5 = 0.15625, clearly apart from the linear
        // 0.25, so ignoring the interpolation setting would fail here.
        EXPECT_NEAR(probe->tint.r, smooth(t), 1e-5);
        EXPECT_FLOAT_EQ(probe->tint.a, 1);
        EXPECT_FLOAT_EQ(probe->offset.z, 6 * t);
        EXPECT_EQ(probe->lit, t >= 0.75f);
        // 8 * t is 2, 4, 6 and 8 on these frames, so this does not pin down how a fraction is
        // rounded into an int field.
        EXPECT_EQ(probe->count, static_cast<int>(std::lround(8 * t)));
        EXPECT_EQ(copyProbe->level, 0) << "the copy was not asked to play";
    }
    // The fourth frame reaches the length exactly. The loop has just checked the pose at t = 1, so
    // ending must neither skip that last sample nor put the objects back.
    EXPECT_FALSE(anim->isPlaying()) << "a clip that does not loop ends on its last pose";
    EXPECT_EQ(anim->clipName(), "Lights");

    // Stopping holds the pose; unknown names are refused.
    ASSERT_TRUE(copyAnim->play("Lights"));
    run(1, 0.25);
    copyAnim->stop();
    run(3, 0.25);
    // The copy had one frame of 0.25 before stop(), and the three frames after it must not move
    // the level further.
    EXPECT_FLOAT_EQ(copyProbe->level, 0.25f);
    EXPECT_FLOAT_EQ(probe->level, 1);
    EXPECT_FALSE(copyAnim->play("Nothing"));
}

// An event must fire once for each time playback passes it, however the frames happen to fall.
// Both players run the same clip and must agree on the count.
TEST_F(AnimTest, EventsAreCalledOncePerPass) {
    struct Case {
        const char* name;
        float length;
        bool loop;
        float eventTime;
        double dt;
        int frames;
        int expected;
    };
    // The expected count follows from frames * dt. Thirty frames of 0.1 cover 3 seconds and pass
    // 0.25, 1.25 and 2.25; a single frame of 2.6 passes the same three points and must make all
    // three calls at once. At the loop point, six frames of 0.2 cover 1.2 seconds of a 0.5 second
    // clip, so the event at 0 fires at 0, 0.5 and 1.0.
    const Case cases[] = {
        {"frames cross it", 1, false, 0.5f, 0.1, 20, 1},
        {"one frame jumps over it", 1, false, 0.5f, 0.9, 1, 1},
        {"at the very start", 1, false, 0, 0.1, 5, 1},
        {"at the very end", 1, false, 1, 0.3, 10, 1},
        {"a frame lands on it", 1, false, 0.5f, 0.25, 2, 1},
        {"looping, each pass", 1, true, 0.25f, 0.1, 30, 3},
        {"looping, one frame skips passes", 1, true, 0.25f, 2.6, 1, 3},
        {"looping, at the loop point", 0.5f, true, 0, 0.2, 6, 3},
    };
    // Opened before the loop so that it covers all the cases: a component that lacks an operation
    // must not cause an error while another one on the object has it.
    kz::log::Capture log;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index goes into file and object names alike. Files get fresh names because loaded
        // animations are cached, and calls are counted by object name without clearing the list
        // between cases.
        const std::string clip = "Beat" + std::to_string(index);
        // Doubled braces are literal braces to fmt, and a bool is printed as true or false, which
        // is valid JSON. The two events share one time, so both must be called, one with an
        // argument and one without.
        file(clip + ".clip.json", fmt::format(R"({{"length": {}, "loop": {}, "events": [
            {{"time": {}, "operation": "Say", "arg": "{}"}}, {{"time": {}, "operation": "Ping"}}]}})",
                                              c.length, c.loop, c.eventTime, index, c.eventTime));
        file(clip + ".controller.json", R"({"states": [{"name": "Beat", "clip": ")" + clip + R"("}]})");
        // The same clip under both players; a component without the operations looks on.
        kz::GameObject& viaAnimation = make("anim" + std::to_string(index));
        // Bystander stands before Probe here and after it on the other object, so finding the
        // operation must not depend on the order of the components.
        viaAnimation.addComponent<Bystander>();
        viaAnimation.addComponent<Probe>();
        viaAnimation.addComponent<Animation>()->clips = {clip};
        kz::GameObject& viaAnimator = make("ctrl" + std::to_string(index));
        viaAnimator.addComponent<Probe>();
        animator(viaAnimator, clip);
        viaAnimator.addComponent<Bystander>();
        run(c.frames, c.dt);
        const std::string say = ":Say " + std::to_string(index);
        EXPECT_EQ(countCalls(viaAnimation.name() + say), c.expected);
        EXPECT_EQ(countCalls(viaAnimation.name() + ":Ping"), c.expected);
        EXPECT_EQ(countCalls(viaAnimator.name() + say), c.expected);
        EXPECT_EQ(countCalls(viaAnimator.name() + ":Ping"), c.expected);
        // Removed at once, because the looping clips would otherwise play on through the frames of
        // the following cases.
        world.destroyNow(viaAnimation);
        world.destroyNow(viaAnimator);
        ++index;
    }
    for (const auto& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

// A broken controller, or a broken clip that it names, must be reported with file and line, and
// the Animator must then behave as if it had no controller, without disturbing its object.
TEST_F(AnimTest, BadFilesFailWithFileAndLineAndLeaveTheAnimatorInert) {
    const std::string goodClip = R"({"length": 1, "curves": [{"property": "localPosition", "keys": [{"time": 0, "value": [1, 2, 3]}]}]})";
    struct Case {
        const char* name;
        std::string controller;
        std::string clip;      // written as Broken.clip.json when not empty
        std::string marker;    // where the message must point
        bool markerInClip;
        std::string fragment;  // of the message
    };
    // The expected line is found by looking up the marker in the text, so it follows when a case
    // is edited; keep each marker unique within its text. In the "transition to nowhere" case the
    // "to" key stands on the fourth line, so the message must contain "Bad3.controller.json:4:".
    const std::vector<Case> cases = {
        {"text that is not JSON", "{\n  \"states\": [\n    {\"name\": \"S\"}\n    {\"name\": \"T\"}\n  ]\n}", "",
         "{\"name\": \"T\"}", false, ""},
        {"unknown key", "{\"states\": [\n  {\"name\": \"S\",\n   \"clp\": \"Good\"}\n]}", "", "\"clp\"", false,
         "unknown key \"clp\""},
        {"no states", "{\n \"parameters\": []\n}", "", "{", false, "needs \"states\""},
        {"transition to nowhere",
         "{\"states\": [{\"name\": \"S\"}],\n \"transitions\": [\n  {\"from\": \"S\", \"exitTime\": 1,\n   \"to\": \"Nowhere\"}]}",
         "", "\"to\": \"Nowhere\"", false, "there is no state \"Nowhere\""},
        {"bool compared like a number",
         "{\"parameters\": [{\"name\": \"b\", \"type\": \"bool\"}],\n \"states\": [{\"name\": \"S\"}, {\"name\": \"T\"}],\n"
         " \"transitions\": [{\"from\": \"S\", \"to\": \"T\",\n  \"conditions\": [{\"parameter\": \"b\",\n   \"mode\": \"Greater\", \"value\": 1}]}]}",
         "", "\"mode\"", false, "\"b\" is a bool"},
        {"transition that would always be taken",
         "{\"states\": [{\"name\": \"S\"}, {\"name\": \"T\"}],\n \"transitions\": [\n  {\"from\": \"S\", \"to\": \"T\"}]}", "",
         "{\"from\"", false, "needs \"conditions\", an \"exitTime\" or both"},
        {"a trigger with a default",
         "{\"parameters\": [\n {\"name\": \"t\", \"type\": \"trigger\",\n  \"default\": true}],\n \"states\": [{\"name\": \"S\"}]}",
         "", "\"default\"", false, "a trigger has no default"},
        {"missing clip file", "{\"states\": [\n {\"name\": \"S\",\n  \"clip\": \"Missing\"}]}", "", "\"clip\"", false,
         "cannot open"},
        {"clip key outside the clip", "{\"states\": [{\"name\": \"S\", \"clip\": \"Broken\"}]}",
         "{\"length\": 1, \"curves\": [\n {\"property\": \"localScale\", \"keys\": [\n  {\"time\": 0, \"value\": [1, 1, 1]},\n"
         "  {\"time\": 2, \"value\": [2, 2, 2]}]}]}",
         "\"time\": 2", true, "outside the clip"},
        {"clip field the type lacks", "{\"states\": [{\"name\": \"S\", \"clip\": \"Broken\"}]}",
         "{\"length\": 1, \"curves\": [\n {\"path\": \"Lamp\",\n  \"property\": \"Probe.nope\", \"keys\": [{\"time\": 0, \"value\": 1}]}]}",
         "\"property\"", true, "component Probe has no field \"nope\""},
        {"clip value of the wrong kind", "{\"states\": [{\"name\": \"S\", \"clip\": \"Broken\"}]}",
         "{\"length\": 1, \"curves\": [{\"property\": \"Probe.tint\", \"keys\": [\n  {\"time\": 0,\n   \"value\": true}]}]}",
         "\"value\"", true, "takes a colour"},
    };
    // Named only by the case with the misspelled key. The file exists so that the key is the one
    // thing wrong there.
    file("Good.clip.json", goodClip);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases write Broken.clip.json again with other contents. Without this, a result
        // cached for an earlier case could answer for the new file.
        kz::clearAnimationCache();
        const std::string name = "Bad" + std::to_string(index++);
        file(name + ".controller.json", c.controller);
        if (!c.clip.empty()) file("Broken.clip.json", c.clip);
        const std::string& text = c.markerInClip ? c.clip : c.controller;
        const std::string where = pathOf(c.markerInClip ? "Broken.clip.json" : name + ".controller.json") + ":" +
                                  std::to_string(lineOf(text, c.marker)) + ":";
        // The capture starts before the Animator is added, so the error is caught whether loading
        // happens then or on the first frame.
        kz::log::Capture log;
        kz::GameObject& go = make(name);
        Animator& a = animator(go, name);
        // Set although no controller can load. The value must be readable further down, so the
        // Animator has to keep it by itself.
        a.setBool("b", true);
        run(3, 0.1);
        bool found = false;
        // Level, place and wording must all match in the same log line; parts spread over several
        // lines do not count.
        for (const auto& line : log.lines())
            found = found || (line.level == LogLevel::Error && line.text.find(where) != std::string::npos &&
                              line.text.find(c.fragment) != std::string::npos);
        EXPECT_TRUE(found) << "no error with \"" << where << "\" and \"" << c.fragment << "\"; got "
                           << (log.lines().empty() ? std::string("nothing") : log.lines().back().text);
        EXPECT_FALSE(a.hasController());
        EXPECT_EQ(a.currentStateName(), "");
        EXPECT_FALSE(a.isInTransition());
        // Refused even where the broken file does declare a state S: nothing of a failed file may
        // be used.
        EXPECT_FALSE(a.play("S"));
        EXPECT_TRUE(a.getBool("b"));
        EXPECT_EQ(go.transform().localPosition(), kz::Vec3(0, 0, 0));
        // Reported once, not every frame.
        log.clear();
        run(2, 0.1);
        for (const auto& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
        world.destroyNow(go);
    }
}

// The numbers are chosen so that results can be read off the clock: at time t the position x is t,
// the child's scale is 1 + t and the level is t. The clock must run on through the destruction and
// the rebinding.
TEST_F(AnimTest, TargetsThatGoAwayWhilePlayingAreSafe) {
    file("Both.clip.json", R"({"length": 2, "loop": true, "curves": [
        {"property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [2, 0, 0]}]},
        {"path": "Child", "property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 2, "value": [3, 3, 3]}]},
        {"path": "Child", "property": "Probe.level", "keys": [{"time": 0, "value": 0}, {"time": 2, "value": 2}]}]})");
    file("Both.controller.json", R"({"states": [{"name": "Play", "clip": "Both"}]})");
    kz::GameObject& root = make("root");
    kz::GameObject& child = make("Child", &root);
    child.addComponent<Probe>();
    Animator& a = animator(root, "Both");
    run(3, 0.1);
    world.destroy(child);  // at the end of this frame
    run(1, 0.1);
    // The child was still there during the previous frame and went at its end, so this is the
    // first frame that plays with a target missing.
    run(1, 0.1);
    // Five frames of 0.1 have passed, three of them before the child was destroyed.
    EXPECT_NEAR(root.transform().localPosition().x, 0.5f, 1e-5) << "the object's own curve plays on";

    // A new child of that name is bound once told to rebind.
    kz::GameObject& fresh = make("Child", &root);
    Probe* probe = fresh.addComponent<Probe>();
    run(1, 0.1);
    // The clock stands at 0.6 here, so a child bound by name alone would already have scale 1.6.
    EXPECT_EQ(fresh.transform().localScale(), kz::Vec3(1, 1, 1));
    // Rebinding looks the targets up again but keeps the time. The next frame is at 0.7 and gives
    // scale 1.7; a restart would give 1.1.
    a.rebind();
    run(1, 0.1);
    EXPECT_NEAR(fresh.transform().localScale().x, 1.7f, 1e-5);
    EXPECT_NEAR(probe->level, 0.7f, 1e-5);

    // A field's component removed on its own: the rest of the pose goes on.
    world.destroyNow(*probe);
    run(1, 0.1);
    EXPECT_NEAR(fresh.transform().localScale().x, 1.8f, 1e-5);

    // An event destroys the animated object itself in the middle of the events of a frame: the
    // later ones are not called and nothing breaks.
    file("Doom.clip.json", R"({"length": 1, "events": [
        {"time": 0.2, "operation": "Say", "arg": "before"}, {"time": 0.3, "operation": "Vanish"},
        {"time": 0.4, "operation": "Say", "arg": "after"}]})");
    for (const char* kind : {"Animation", "Animator"}) {
        SCOPED_TRACE(kind);
        // The list is compared as a whole below, so calls left from the earlier part or from the
        // other player must go first.
        calls().clear();
        file("Doom.controller.json", R"({"states": [{"name": "Doom", "clip": "Doom"}]})");
        kz::GameObject& doomed = make("doomed");
        doomed.addComponent<Probe>();
        if (std::string(kind) == "Animation")
            doomed.addComponent<Animation>()->clips = {"Doom"};
        else
            animator(doomed, "Doom");
        // After the frame the plain reference dangles, so the object's fate is asked only through
        // this handle, which does not keep it alive.
        kz::Ref<kz::GameObject> ref(&doomed);
        // One frame of 0.5 passes all three events, so "after" is already due when Vanish destroys
        // the object, and the player has to notice that between two calls.
        run(1, 0.5);
        EXPECT_FALSE(ref);
        EXPECT_EQ(calls(), (std::vector<std::string>{"doomed:Say before", "doomed:Vanish"}));
        // Further frames would bring out a player still registered for the destroyed object.
        run(2, 0.5);
    }
}

}  // namespace
}  // namespace kztest
