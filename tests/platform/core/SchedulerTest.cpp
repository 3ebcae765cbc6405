// Delayed and repeating calls by name, and timed routines.
#include "CoreTestSupport.h"

#include <algorithm>
#include <map>

namespace kztest {
namespace {

using kz::GameObject;
using kz::Ref;

// Component whose operations and routines do little but record that they ran, so a test can
// compare the frames and the order with what it scheduled.
struct Timer : kz::Component {
    // Goes away with the component. Tests that destroy the Timer count through the journal or the
    // scheduler's hook instead.
    std::map<std::string, std::vector<long long>> runs;  // operation → frames it ran on

    // Writes each run twice: the frame number under the operation's name, and a journal line such
    // as "T:Tick" that keeps the order between different operations.
    void record(const std::string& what) {
        runs[what].push_back(kz::Time::frameCount());
        note(gameObject().name(), what);
    }
    void Tick() { record("Tick"); }
    void Tock() { record("Tock"); }
    void Once() {
        record("Once");
        // Cancels from inside its own call, which must also stop a repetition that is under way.
        cancelInvoke("Once");
    }
    void Again() {
        record("Again");
        // A delay of 0 asked for during a running call must not run in the same frame, or an
        // operation that schedules itself could loop without end.
        invoke("Tick", 0);
    }
    void StopAll() {
        record("StopAll");
        cancelInvoke();
    }
    // Registered below like the others, but invoke passes no arguments, so calling it by name has
    // to be refused.
    void WithArg(float) {}

    // As a member coroutine it refers to this Timer and doesn't copy it, so it must not be resumed
    // after the component has been destroyed. The argument s is copied into the coroutine.
    kz::Routine seconds(double s) {
        co_await kz::waitSeconds(s);
        record("seconds");
    }
    // Waits before it records, so when started before the first frame frames(3) records on frames
    // 1, 2 and 3, and nothing at the start.
    kz::Routine frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await kz::nextFrame();
            record("frame");
        }
    }
    kz::Routine endOfFrames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await kz::endOfFrame();
            record("endOfFrame");
        }
    }
    // Has no end of its own: it stops when something outside stops it, which is what the tests on
    // ending routines need.
    kz::Routine forever() {
        for (;;) {
            co_await kz::nextFrame();
            record("forever");
        }
    }
    kz::Routine immediate() {
        record("immediate");
        // The co_return is what makes this a coroutine, as there is no wait in it. It runs to its
        // end when started.
        co_return;
    }
    kz::Routine parent() {
        record("parent");
        // The started routine is not awaited. It finishes on frame 1, while this one waits 0.05 s,
        // which is 3 frames at 60 per second.
        startRoutine(frames(1));
        co_await kz::waitSeconds(0.05);
        record("parent done");
    }

    static void reflect(kz::TypeBuilder<Timer>& t) {
        // Names are matched exactly, including case: "tick" finds nothing. The routines are not
        // listed because they are started directly and not by name.
        t.op("Tick", &Timer::Tick)
            .op("Tock", &Timer::Tock)
            .op("Once", &Timer::Once)
            .op("Again", &Timer::Again)
            .op("StopAll", &Timer::StopAll)
            .op("WithArg", &Timer::WithArg);
    }
};

KZ_REGISTER_COMPONENT(Timer);

using Frames = std::vector<long long>;

// ------------------------------------------------------------------ delayed calls

TEST(Invoke, ADelayComesDueOnTheRightFrame) {
    struct Case {
        float delay;
        double dt;
        long long frame;
    };
    // The due frame is the delay divided by dt, for example 2.5 s at 1/30 s per frame gives 75.
    // Sums of such steps carry rounding errors, so a plain comparison could be a frame late.
    // Delays shorter than a frame, zero or negative all come due on frame 1.
    const std::vector<Case> cases = {
        {4.f, 1.0 / 60, 240},  // not 241, whatever the rounding of the summed frame times
        {4.f, static_cast<double>(1.f / 60), 240},
        {1.f, 0.02, 50},
        {2.5f, 1.0 / 30, 75},
        {0.5f, 0.1, 5},
        {0.f, 1.0 / 60, 1},
        {-1.f, 1.0 / 60, 1},  // a negative delay is no delay
        {0.001f, 1.0 / 60, 1},
        {10.f, 1.0 / 60, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "delay " << c.delay << " dt " << c.dt);
        // A new engine for each case, so that its frames count from 1 again and no call is left
        // over from the case before.
        kz::Engine e;
        Timer* t = e.world().create("T").addComponent<Timer>();
        t->invoke("Tick", c.delay);
        EXPECT_TRUE(t->isInvoking("Tick"));
        // Goes 30 frames past the due one to catch a second run. isInvoking must already be false
        // once the due frame has ended.
        for (long long f = 1; f <= c.frame + 30; ++f) {
            e.frame(c.dt);
            EXPECT_EQ(t->isInvoking("Tick"), f < c.frame) << "frame " << f;
        }
        EXPECT_EQ(t->runs["Tick"], Frames{c.frame});
        EXPECT_EQ(e.scheduler().pendingCalls(), 0u);
    }
}

TEST_F(CoreTest, InvokeRepeatingRunsAtItsRateUntilCancelled) {
    Timer* t = make("T").addComponent<Timer>();
    t->invokeRepeating("Tick", 1.f, 0.5f);
    run(150);
    // The first run is after 1 s, on frame 60, then one every 0.5 s or 30 frames. The run at 2.5 s
    // falls on the last of the 150 frames.
    EXPECT_EQ(t->runs["Tick"], (Frames{60, 90, 120, 150}));
    EXPECT_TRUE(t->isInvoking("Tick"));
    t->cancelInvoke("Tick");
    EXPECT_FALSE(t->isInvoking("Tick"));
    run(100);
    EXPECT_EQ(t->runs["Tick"].size(), 4u);

    // A repeating call that cancels itself runs once.
    t->invokeRepeating("Once", 0.f, 0.1f);
    run(30);
    // 150 and 100 frames have passed, so a delay of 0 comes due on frame 251. Without the cancel
    // it would run again every 6 frames within the 30.
    EXPECT_EQ(t->runs["Once"], (Frames{251}));
    EXPECT_FALSE(t->isInvoking("Once"));
}

TEST(Invoke, CancelIsInvokingAndOrder) {
    // After the given number of frames the journal must equal calls, and isInvoking must give the
    // stated answer for each name in invokingAfter.
    struct Case {
        const char* name;
        std::function<void(Timer&)> schedule;
        int frames;
        Lines calls;
        std::vector<std::pair<const char*, bool>> invokingAfter;
    };
    const std::vector<Case> cases = {
        {"cancel by name leaves the other names",
         [](Timer& t) {
             // 0.5 s is frame 30, so the 40 frames are long enough for the cancelled Tick to show
             // itself if it were still pending.
             t.invoke("Tick", 0.5f);
             t.invoke("Tock", 0.5f);
             t.cancelInvoke("Tick");
         },
         40, {"T:Tock"}, {{"Tick", false}, {"Tock", false}}},
        {"cancel all",
         [](Timer& t) {
             t.invoke("Tick", 0.5f);
             t.invokeRepeating("Tock", 0.1f, 0.1f);
             t.cancelInvoke();
         },
         40, {}, {{"Tick", false}, {"Tock", false}}},
        {"calls due together run in the order they were scheduled",
         [](Timer& t) {
             // Tock runs at 0.25 s on frame 15. The two calls due on frame 30 then run as
             // scheduled, Tock before Tick, so the order is not by name.
             t.invoke("Tock", 0.5f);
             t.invoke("Tick", 0.5f);
             t.invoke("Tock", 0.25f);
         },
         40, {"T:Tock", "T:Tock", "T:Tick"}, {}},
        {"a call cancels the calls due in the same frame after it",
         [](Timer& t) {
             // StopAll was scheduled first, so on frame 30 it runs ahead of the others and takes
             // away calls that are already due. 100 frames would also show later repeats of Tock.
             t.invoke("StopAll", 0.5f);
             t.invoke("Tick", 0.5f);
             t.invokeRepeating("Tock", 0.5f, 0.5f);
         },
         100, {"T:StopAll"}, {{"Tock", false}}},
        {"a delay-0 call scheduled by a running call waits for the next frame",
         [](Timer& t) { t.invoke("Again", 0.f); }, 3, {"T:Again", "T:Tick"}, {{"Tick", false}}},
        {"the same name may be pending more than once",
         [](Timer& t) {
             // The second request neither replaces the first nor merges with it: the calls run on
             // frames 6 and 12.
             t.invoke("Tick", 0.1f);
             t.invoke("Tick", 0.2f);
         },
         20, {"T:Tick", "T:Tick"}, {{"Tick", false}}},
        {"a repeating call keeps invoking",
         [](Timer& t) { t.invokeRepeating("Tick", 0.f, 0.25f); }, 31, {"T:Tick", "T:Tick", "T:Tick"}, {{"Tick", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kz::Engine e;
        Timer* t = e.world().create("T").addComponent<Timer>();
        // The journal is shared by all engines, so lines from the previous case have to go before
        // anything is compared.
        journal().clear();
        c.schedule(*t);
        // In the last case the calls are due at 0, 0.25 and 0.5 s, which is frames 1, 15 and 30,
        // so its 31 frames hold three of them.
        for (int i = 0; i < c.frames; ++i) e.frame(1.0 / 60);
        EXPECT_EQ(journal(), c.calls);
        for (auto& [op, want] : c.invokingAfter) EXPECT_EQ(t->isInvoking(op), want) << op;
    }
    journal().clear();
}

TEST_F(CoreTest, InvokingAnUnknownOperationLogsTheErrorAndSchedulesNothing) {
    Timer* t = make("T").addComponent<Timer>();
    struct Case {
        const char* op;
        bool repeating;
    };
    // Covers an unknown name, once and repeating, an operation that takes an argument, and a name
    // in the wrong case. All get the same message.
    for (const Case& c : std::vector<Case>{{"Nope", false}, {"Nope", true}, {"WithArg", false}, {"tick", false}}) {
        SCOPED_TRACE(c.op);
        kz::log::Capture cap;
        if (c.repeating)
            t->invokeRepeating(c.op, 1.f, 1.f);
        else
            t->invoke(c.op, 1.f);
        // Exactly one line: a refused call must not log twice or add other messages.
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_EQ(cap.lines()[0].level, kz::LogLevel::Error);
        EXPECT_EQ(cap.lines()[0].text, std::string("Trying to Invoke method: Timer.") + c.op + " couldn't be called.");
        EXPECT_FALSE(t->isInvoking(c.op));
        EXPECT_EQ(engine.scheduler().pendingCalls(), 0u);
    }
    // Called directly, the scheduler also says in its result whether it accepted the call.
    EXPECT_FALSE(engine.scheduler().invoke(*t, "Nope", 0.f));
    EXPECT_TRUE(engine.scheduler().invoke(*t, "Tick", 0.f));
}

TEST(Invoke, CallsOfADestroyedComponentNeverRun) {
    struct Case {
        const char* name;
        std::function<void(kz::World&, Timer&)> kill;
        int ticks;  // of the two calls scheduled
    };
    // The calls are due at 0.1 s and 0.5 s. The first three cases remove the component before
    // either, so none runs; the last waits 1 s, so both do.
    const std::vector<Case> cases = {
        {"object destroyed now", [](kz::World& w, Timer& t) { w.destroyNow(t.gameObject()); }, 0},
        {"object destroyed at the end of the frame", [](kz::World& w, Timer& t) { w.destroy(t.gameObject()); }, 0},
        {"component destroyed now", [](kz::World& w, Timer& t) { w.destroyNow(t); }, 0},
        {"object destroyed after the call came due", [](kz::World& w, Timer& t) { w.destroy(t.gameObject(), 1.f); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kz::Engine e;
        Timer* t = e.world().create("T").addComponent<Timer>();
        int ticks = 0;
        // Counts in the scheduler's hook, because the Timer and its records may be gone by the
        // time the result is checked.
        e.scheduler().onCallRun = [&](const kz::Component&, const std::string& op) { ticks += op == "Tick"; };
        t->invoke("Tick", 0.5f);
        // Repeats after 10 s, far beyond the 2 s simulated here, so it adds one tick at most.
        t->invokeRepeating("Tick", 0.1f, 10.f);  // first at 0.1 s
        c.kill(e.world(), *t);
        for (int i = 0; i < 120; ++i) e.frame(1.0 / 60);
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(e.scheduler().pendingCalls(), 0u);
        // ticks is declared after the engine and so ends before it. Clearing the hook keeps the
        // engine from holding a reference to a dead variable.
        e.scheduler().onCallRun = nullptr;
    }
}

TEST_F(CoreTest, TheSchedulerReportsEveryCallItRuns) {
    Timer* t = make("T").addComponent<Timer>();
    std::vector<std::string> trace;
    engine.scheduler().onCallRun = [&](const kz::Component& c, const std::string& op) {
        trace.push_back(c.gameObject().name() + "." + op + "@" + std::to_string(kz::Time::frameCount()));
    };
    t->invoke("Tock", 0.05f);
    // Repeats are counted from the intended time and not from the frame they ran on. The call due
    // at 0 runs on frame 1, the next at 1/30 s on frame 2, then 4 and 6. Counting from the actual
    // run would give 1, 3 and 5.
    t->invokeRepeating("Tick", 0.f, 1.f / 30);  // due at 0, 1/30, 2/30, ... of intended time
    run(6);
    EXPECT_EQ(trace, (std::vector<std::string>{"T.Tick@1", "T.Tick@2", "T.Tock@3", "T.Tick@4", "T.Tick@6"}));
    // The hook refers to the local trace, while the engine belongs to the fixture and outlives it.
    engine.scheduler().onCallRun = nullptr;
}

// ------------------------------------------------------------------ routines

TEST(Routines, WaitForSecondsFramesAndTheEndOfTheFrame) {
    // make builds the routine, and what is the name it records under, which may belong to a
    // routine started by the first one.
    struct Case {
        const char* name;
        std::function<kz::Routine(Timer&)> make;
        double dt;
        int frames;
        const char* what;
        Frames expected;
    };
    // Frame 0 in the expected lists means the code ran inside startRoutine, before any frame.
    // Waits in seconds come due like delayed calls: 0.5 s at 0.1 s per frame is frame 5.
    const std::vector<Case> cases = {
        {"1 s at 60 fps", [](Timer& t) { return t.seconds(1); }, 1.0 / 60, 100, "seconds", {60}},
        {"4 s at 60 fps", [](Timer& t) { return t.seconds(4); }, 1.0 / 60, 300, "seconds", {240}},
        {"0.5 s at 10 fps", [](Timer& t) { return t.seconds(0.5); }, 0.1, 10, "seconds", {5}},
        {"0 s resumes in the first frame", [](Timer& t) { return t.seconds(0); }, 0.1, 3, "seconds", {1}},
        {"three next-frames", [](Timer& t) { return t.frames(3); }, 1.0 / 60, 10, "frame", {1, 2, 3}},
        {"two ends of frame", [](Timer& t) { return t.endOfFrames(2); }, 1.0 / 60, 10, "endOfFrame", {1, 2}},
        {"a routine without waits runs at once", [](Timer& t) { return t.immediate(); }, 1.0 / 60, 2, "immediate",
         {0}},
        {"a routine may start another", [](Timer& t) { return t.parent(); }, 1.0 / 60, 10, "parent done", {3}},
        {"the started one runs on its own", [](Timer& t) { return t.parent(); }, 1.0 / 60, 10, "frame", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kz::Engine e;
        Timer* t = e.world().create("T").addComponent<Timer>();
        // The returned id is true even for a routine that has already finished by then, so it
        // means started and not still running.
        EXPECT_TRUE(t->startRoutine(c.make(*t)));
        for (int i = 0; i < c.frames; ++i) e.frame(c.dt);
        EXPECT_EQ(t->runs[c.what], c.expected);
        EXPECT_EQ(e.scheduler().runningRoutines(), 0u) << "finished routines are removed";
    }
    journal().clear();
}

TEST(Routines, EndWithTheirObjectButNotWithTheComponentsEnabledFlag) {
    using Act = std::function<void(kz::World&, GameObject& parent, Timer&)>;
    struct Case {
        const char* name;
        // undo is empty where there is nothing to reverse. Where it is set, it shows that
        // activating the object again doesn't bring the routine back.
        Act act, undo;
        size_t resumptions;  // in all: 3 before the act, then 10 more frames
    };
    const std::vector<Case> cases = {
        {"object destroyed now", [](kz::World& w, GameObject&, Timer& t) { w.destroyNow(t.gameObject()); }, nullptr,
         3},
        {"object destroyed at the end of the frame: it still runs in that frame",
         [](kz::World& w, GameObject&, Timer& t) { w.destroy(t.gameObject()); }, nullptr, 4},
        {"parent destroyed now", [](kz::World& w, GameObject& p, Timer&) { w.destroyNow(p); }, nullptr, 3},
        {"component destroyed now", [](kz::World& w, GameObject&, Timer& t) { w.destroyNow(t); }, nullptr, 3},
        {"object deactivated, then activated again",
         [](kz::World&, GameObject&, Timer& t) { t.gameObject().setActive(false); },
         [](kz::World&, GameObject&, Timer& t) { t.gameObject().setActive(true); }, 3},
        {"parent deactivated, then activated again", [](kz::World&, GameObject& p, Timer&) { p.setActive(false); },
         [](kz::World&, GameObject& p, Timer&) { p.setActive(true); }, 3},
        {"all routines of the component stopped", [](kz::World&, GameObject&, Timer& t) { t.stopAllRoutines(); },
         nullptr, 3},
        {"component disabled: routines go on", [](kz::World&, GameObject&, Timer& t) { t.setEnabled(false); },
         nullptr, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kz::Engine e;
        GameObject& parent = e.world().create("P");
        Timer* t = e.world().create("T", &parent.transform()).addComponent<Timer>();
        // Several cases destroy the Timer, so this is asked before t is used for undo.
        Ref<Timer> alive(t);
        journal().clear();
        t->startRoutine(t->forever());
        for (int i = 0; i < 3; ++i) e.frame(1.0 / 60);
        c.act(e.world(), parent, *t);
        for (int i = 0; i < 5; ++i) e.frame(1.0 / 60);
        if (c.undo && alive) c.undo(e.world(), parent, *t);
        for (int i = 0; i < 5; ++i) e.frame(1.0 / 60);
        // Counts journal lines because the Timer's own record may have been destroyed with it.
        // Going on without a break gives 3 + 10 = 13.
        EXPECT_EQ(static_cast<size_t>(std::count(journal().begin(), journal().end(), "T:forever")), c.resumptions);
        EXPECT_EQ(e.scheduler().runningRoutines(), c.resumptions == 13 ? 1u : 0u);
    }
    journal().clear();
}

TEST_F(CoreTest, StopRoutineStopsOnlyThatOne) {
    Timer* t = make("T").addComponent<Timer>();
    kz::RoutineId a = t->startRoutine(t->forever());
    kz::RoutineId b = t->startRoutine(t->frames(100));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.value, b.value);
    run(2);
    t->stopRoutine(a);
    run(3);
    // Two frames ran before the stop, so "forever" stays at 2, while the other routine goes on to
    // 5 of its 100 and is the one still running.
    EXPECT_EQ(t->runs["forever"].size(), 2u);
    EXPECT_EQ(t->runs["frame"].size(), 5u);
    EXPECT_EQ(engine.scheduler().runningRoutines(), 1u);
}

TEST_F(CoreTest, ARoutineCannotStartOnAnInactiveObject) {
    GameObject& p = make("Hidden");
    p.setActive(false);
    // T itself is not switched off; it counts as inactive because its parent is.
    Timer* t = make("T", &p).addComponent<Timer>();
    kz::log::Capture cap;
    kz::RoutineId id = t->startRoutine(t->forever());
    EXPECT_FALSE(id);
    EXPECT_TRUE(cap.contains(kz::LogLevel::Warning, "Routine on \"T\" not started: the object is inactive"));
    p.setActive(true);
    // The refused routine was not put aside for later. Had it been, activating the parent would
    // let it record in these frames.
    run(3);
    EXPECT_TRUE(t->runs["forever"].empty());
    EXPECT_EQ(engine.scheduler().runningRoutines(), 0u);
}

TEST_F(CoreTest, TimeScaleZeroFreezesSecondWaitsButNotFrameWaits) {
    Timer* t = make("T").addComponent<Timer>();
    t->startRoutine(t->seconds(0.5));
    t->startRoutine(t->frames(3));
    kz::Time::setTimeScale(0);
    run(100);
    // With the scale at 0 no game time passes in 100 frames, so the wait is still at its start.
    // Frame waits count frames and finish as usual.
    EXPECT_TRUE(t->runs["seconds"].empty());
    EXPECT_EQ(t->runs["frame"], (Frames{1, 2, 3}));
    kz::Time::setTimeScale(1);
    run(30);
    // The full 0.5 s is still to come when time moves again, and it takes 30 frames: 100 + 30 =
    // 130.
    EXPECT_EQ(t->runs["seconds"], (Frames{130}));
}

}  // namespace
}  // namespace kztest
