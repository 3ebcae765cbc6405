// The frame order, component lifecycle, time (physics steps, time scale, delta cap), safe
// references after destruction, and destruction from inside the frame's iterations.
#include "CoreTestSupport.h"

#include "platform/core/Check.h"

#include <cmath>

namespace kztest {
namespace {

using kz::GameObject;
using kz::Ref;
using kz::World;

// ------------------------------------------------------------------ frame order

TEST_F(CoreTest, FrameOrderFollowsTheSevenSteps) {
    // sys is a local of the test body while engine belongs to the fixture and outlives it, so the
    // removeSystem call at the end of the test is needed: without it the engine would keep a
    // pointer to a dead object.
    RecSystem sys;
    engine.addSystem(&sys);
    engine.time().fixedDeltaTime = 0.02f;

    GameObject& go = make("P");
    Rec* rec = go.addComponent<Rec>();
    // Creation and enabling happen at once, on an active object.
    EXPECT_EQ(journal(), (Lines{"P:onCreate", "P:onEnable"}));
    journal().clear();

    // A delay of zero does not mean a call on the spot. The journal checked below holds only the
    // routine's first line, and "P:Later" turns up inside the next frame, after eachFrame.
    rec->invoke("Later", 0.f);
    rec->startRoutine(rec->sequence());
    EXPECT_EQ(journal(), (Lines{"P:routine start"}));  // runs at once up to its first wait
    journal().clear();

    // The 0.02 s also covers the routine's 0.01 s wait, so the delayed call and the resumed
    // routine both land in this one frame.
    engine.frame(0.02);  // exactly one physics step
    EXPECT_EQ(journal(), (Lines{
                             "sys:pollInput",            // 1
                             "P:beforeFirstFrame",       // before its first physics step
                             "P:eachPhysicsStep",        // 2
                             "sys:physicsStep",
                             "P:eachFrame",              // 3
                             "P:Later",                  // 4 delayed calls, then routines
                             "P:routine after 0.01s",
                             "P:afterFrameSteps",        // 5
                             "sys:render",               // 6
                             "sys:beginOverlay",
                             "P:onOverlayDraw",
                             "sys:endOverlay",
                             "P:routine endOfFrame",
                             "sys:endOfFrame",           // 7 (after destructions and loads)
                         }));

    // The second frame shows what does not come back: beforeFirstFrame has had its one run and the
    // delayed call fired once. The routine has moved on to its next-frame wait, which resumes
    // between eachFrame and afterFrameSteps.
    journal().clear();
    engine.frame(0.02);
    EXPECT_EQ(journal(), (Lines{"sys:pollInput", "P:eachPhysicsStep", "sys:physicsStep", "P:eachFrame",
                                "P:routine nextFrame", "P:afterFrameSteps", "sys:render", "sys:beginOverlay",
                                "P:onOverlayDraw", "sys:endOverlay", "sys:endOfFrame"}));

    journal().clear();
    // This destroy is deferred. P still gets its physics step, frame step and overlay draw, and
    // onDisable and onDestroy come after the overlay but before the systems' endOfFrame.
    world.destroy(go);
    engine.frame(0.02);
    EXPECT_EQ(journal(), (Lines{"sys:pollInput", "P:eachPhysicsStep", "sys:physicsStep", "P:eachFrame",
                                "P:afterFrameSteps", "sys:render", "sys:beginOverlay", "P:onOverlayDraw",
                                "sys:endOverlay", "P:onDisable", "P:onDestroy", "sys:endOfFrame"}));
    engine.removeSystem(&sys);
}

// Systems take their turn in the order of their kinds, whatever order they were added in; a
// second system of a kind is refused and the first goes on alone.
TEST_F(CoreTest, SystemsRunInTheDeclaredOrderOfTheirKindsAndOneOfEachKind) {
    // The kind comes in through the constructor, so one class can fill several places, and the
    // name tells the instances apart in the journal. Only the first and last steps of the frame
    // are recorded, which is enough to show the order at both ends.
    struct Named : kz::EngineSystem {
        Named(std::string n, kz::SystemKind k) : name(std::move(n)), k(k) {}
        kz::SystemKind kind() const override { return k; }
        void pollInput() override { note(name, "pollInput"); }
        void endOfFrame() override { note(name, "endOfFrame"); }
        std::string name;
        kz::SystemKind k;
    };
    // They are added below as store, ui, input, physics, but the journal must read input, physics,
    // ui, store. An engine that kept the order of adding would fail the comparison.
    Named store("store", kz::SystemKind::Store), ui("ui", kz::SystemKind::Ui), input("input", kz::SystemKind::Input),
        physics("physics", kz::SystemKind::Physics), physics2("physics2", kz::SystemKind::Physics);
    for (Named* s : {&store, &ui, &input, &physics}) EXPECT_TRUE(engine.addSystem(s));
    // A death test runs its statement in a child process, so this attempt leaves the engine of the
    // running test as it was. That is why the same call can be made again below with checks made
    // non-fatal.
    EXPECT_DEATH(engine.addSystem(&physics2), "a second physics system was refused: the engine runs one of each kind");
    // This switch is global, not part of the fixture's engine. It has to be turned back on after
    // the block, or later death tests in the same process would no longer die.
    kz::setChecksFatal(false);
    {
        kz::log::Capture log;
        EXPECT_FALSE(engine.addSystem(&physics2));
        EXPECT_TRUE(log.contains(kz::LogLevel::Error, "a second physics system was refused"));
    }
    kz::setChecksFatal(true);
    EXPECT_EQ(engine.system(kz::SystemKind::Physics), &physics);
    // All four registered systems are of type Named. The lookup by type gives input, the first in
    // the order of kinds, and not store, which was added first.
    EXPECT_EQ(engine.system<Named>(), &input);
    journal().clear();
    engine.frame(1.0 / 60);
    EXPECT_EQ(journal(), (Lines{"input:pollInput", "physics:pollInput", "ui:pollInput", "store:pollInput",
                                "input:endOfFrame", "physics:endOfFrame", "ui:endOfFrame", "store:endOfFrame"}));
    engine.removeSystem(&physics);
    EXPECT_TRUE(engine.addSystem(&physics2)) << "the place is free again";
    // physics was already taken out above, so physics2 stands in its place in this list. All of
    // these are locals and must be out of the engine before the test body ends.
    for (Named* s : {&store, &ui, &input, &physics2}) engine.removeSystem(s);
}

// Counterpart of the first test, where beforeFirstFrame ran ahead of a physics step. Here 0.01 s
// is less than the 0.02 s step, so it must run ahead of eachFrame instead, still within the same
// frame.
TEST_F(CoreTest, BeforeFirstFrameRunsInTheFrameStepWhenNoPhysicsStepCameFirst) {
    engine.time().fixedDeltaTime = 0.02f;
    make("P").addComponent<Rec>();
    journal().clear();
    engine.frame(0.01);  // the accumulator does not hold a step yet
    EXPECT_EQ(journal(), (Lines{"P:beforeFirstFrame", "P:eachFrame", "P:afterFrameSteps", "P:onOverlayDraw"}));
}

// Activation and enabling: which callbacks run when, as a table of scripted cases. Each case
// gets its own engine; frames run without physics steps.
TEST(Lifecycle, ActivationEnablingAndDestructionCallbacks) {
    // A script drives its own frames through the callable it is given, so a case can act before,
    // between and after them. The expected lines cover everything since the journal was last
    // cleared, which one script does itself halfway.
    struct Case {
        const char* name;
        std::function<void(World&, std::function<void()> frame)> script;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"a component added to an active object is created and enabled at once, starts in the next frame",
         [](World& w, auto frame) {
             w.create("A").addComponent<Life>();
             // Lines under the name "test" are markers written by the script itself. They pin the
             // callbacks to one side of an action, here showing that onCreate and onEnable came
             // before any frame ran.
             note("test", "frame");
             frame();
         },
         {"A:onCreate", "A:onEnable", "test:frame", "A:beforeFirstFrame", "A:eachFrame", "A:afterFrameSteps"}},
        {"a disabled component gets no frame and no start until enabled",
         [](World& w, auto frame) {
             Life* l = w.create("A").addComponent<Life>();
             // Disabling comes after addComponent has already created and enabled the component,
             // so onDisable is recorded as well. The start is not lost by the idle frame:
             // beforeFirstFrame follows when the component is enabled and a frame runs.
             l->setEnabled(false);
             frame();
             note("test", "enable");
             l->setEnabled(true);
             frame();
         },
         {"A:onCreate", "A:onEnable", "A:onDisable", "test:enable", "A:onEnable", "A:beforeFirstFrame",
          "A:eachFrame", "A:afterFrameSteps"}},
        {"a component under an inactive parent is not even created until the parent is activated",
         [](World& w, auto frame) {
             GameObject& p = w.create("P");
             // The parent is switched off before the child exists, so adding Life to C records
             // nothing and the first frame is silent. The expected list therefore opens with the
             // marker, and onCreate comes only with setActive(true).
             p.setActive(false);
             w.create("C", &p.transform()).addComponent<Life>();
             frame();
             note("test", "activate");
             p.setActive(true);
             frame();
         },
         {"test:activate", "C:onCreate", "C:onEnable", "C:beforeFirstFrame", "C:eachFrame", "C:afterFrameSteps"}},
        {"deactivating and reactivating disables and enables, but starts only once",
         [](World& w, auto frame) {
             GameObject& a = w.create("A");
             a.addComponent<Life>();
             frame();
             note("test", "off");
             a.setActive(false);
             frame();
             note("test", "on");
             // The second activation brings onEnable alone. Neither onCreate nor beforeFirstFrame
             // is repeated, because both belong to the component's life and not to its active
             // periods.
             a.setActive(true);
             frame();
         },
         {"A:onCreate", "A:onEnable", "A:beforeFirstFrame", "A:eachFrame", "A:afterFrameSteps", "test:off",
          "A:onDisable", "test:on", "A:onEnable", "A:eachFrame", "A:afterFrameSteps"}},
        {"a never-activated object is destroyed without any callback",
         [](World& w, auto frame) {
             GameObject& p = w.create("P");
             p.setActive(false);
             w.create("C", &p.transform()).addComponent<Life>();
             // C was never created in the sense of onCreate, so there is nothing to pair with
             // onDestroy, and the expected list is empty.
             w.destroyNow(p);
             frame();
         },
         {}},
        {"destroyNow runs disable and destroy at once, parents before children",
         [](World& w, auto frame) {
             GameObject& p = w.create("P");
             p.addComponent<Life>();
             w.create("C", &p.transform()).addComponent<Life>();
             frame();
             note("test", "destroy");
             // Destruction goes over the subtree twice: onDisable for P and C, then onDestroy for
             // P and C. So when P's onDestroy runs, its child is already disabled but has not had
             // its own onDestroy. The last frame adds no line after the marker.
             w.destroyNow(p);
             note("test", "after");
             frame();
         },
         {"P:onCreate", "P:onEnable", "C:onCreate", "C:onEnable", "P:beforeFirstFrame", "C:beforeFirstFrame",
          "P:eachFrame", "C:eachFrame", "P:afterFrameSteps", "C:afterFrameSteps", "test:destroy", "P:onDisable",
          "C:onDisable", "P:onDestroy", "C:onDestroy", "test:after"}},
        {"a disabled component that was created still gets onDestroy",
         [](World& w, auto frame) {
             GameObject& a = w.create("A");
             // The onDisable in the expected list comes from this call. The later destroy adds
             // only onDestroy, since a component that is already disabled is not disabled a second
             // time.
             a.addComponent<Life>()->setEnabled(false);
             w.destroy(a);
             frame();
         },
         {"A:onCreate", "A:onEnable", "A:onDisable", "A:onDestroy"}},
        {"destroying one component leaves the object and its other components running",
         [](World& w, auto frame) {
             GameObject& a = w.create("A");
             Life* first = a.addComponent<Life>();
             a.addComponent<Rec>();  // records eachFrame too, as "A:eachFrame"
             frame();
             // Drops the creation lines and the first frame, so the expected list starts with the
             // frame in which the component is destroyed. That frame still has two lines per step,
             // one from Life and one from Rec; the frame after it has one.
             journal().clear();
             w.destroy(*first);
             frame();
             EXPECT_EQ(a.getComponent<Life>(), nullptr);
             EXPECT_NE(a.getComponent<Rec>(), nullptr);
             note("test", "next");
             frame();
         },
         {"A:eachFrame", "A:eachFrame", "A:afterFrameSteps", "A:afterFrameSteps", "A:onDisable", "A:onDestroy",
          "test:next", "A:eachFrame", "A:afterFrameSteps"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kz::Engine e;
        e.time().fixedDeltaTime = 10;  // no physics steps
        // The journal is shared by all cases and tests, and an earlier engine may have left lines
        // in it, so it is emptied before the script starts.
        journal().clear();
        c.script(e.world(), [&e] { e.frame(0.01); });
        // Rec also records its overlay drawing, which these cases are not about. Those lines are
        // filtered out so that the expected lists hold only lifecycle and frame callbacks.
        Lines got;
        for (auto& l : journal())
            if (l.find("onOverlayDraw") == std::string::npos) got.push_back(l);
        EXPECT_EQ(got, c.expected);
    }
}

// ------------------------------------------------------------------ time

struct PhysCounter : kz::Component {
    int steps = 0;
    // Both vectors hold what kz::Time reports from inside a physics step, where deltaTime and time
    // mean the step's own values and not the frame's. They have to be read there, since after the
    // frame the values are different ones.
    std::vector<float> stepDeltas;
    std::vector<double> stepTimes;
    int frames = 0;
    void eachPhysicsStep() override {
        ++steps;
        stepDeltas.push_back(kz::Time::deltaTime());
        stepTimes.push_back(kz::Time::time());
    }
    void eachFrame() override { ++frames; }
};
KZ_REGISTER_COMPONENT(PhysCounter);

TEST(Time, PhysicsStepsPerFrameFollowTheAccumulator) {
    struct Case {
        float fixedStep;
        double dt;
        float timeScale;
        int frames;
        int expectedSteps;
        std::vector<int> firstFrames;  // steps in each of the first frames
    };
    // In the first row a frame adds 0.0167 s: the first frame stays below 0.02, the second reaches
    // 0.0333, runs one step and keeps 0.0133, and so on until the sixth uses up the rest and the
    // seventh has none again. With 0.05 s frames, two steps leave 0.01 over, so the next frame
    // holds 0.06 and runs three. The time scale multiplies what a frame adds: 0.02 at half scale
    // is 0.01, a step every second frame.
    const std::vector<Case> cases = {
        {0.02f, 1.0 / 60, 1, 60, 50, {0, 1, 1, 1, 1, 1, 0}},  // 60 Hz frames, 50 Hz physics: one frame in six has none
        {0.02f, 0.02, 1, 10, 10, {1, 1, 1}},
        {0.02f, 0.05, 1, 10, 25, {2, 3, 2, 3}},
        {0.02f, 0.01, 1, 10, 5, {0, 1, 0, 1}},
        {0.02f, 0.02, 2, 10, 20, {2, 2}},
        {0.02f, 0.02, 0.5f, 10, 5, {0, 1, 0, 1}},
        {0.02f, 1.0 / 60, 0, 100, 0, {0, 0}},
        {0.1f, 1.0 / 60, 1, 60, 10, {0, 0, 0, 0, 0, 1}},
        // A tiny step at the highest time scale would be millions of steps: a frame runs 1000.
        {1e-5f, 1.0, 100, 2, 2000, {1000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.fixedStep << " dt " << c.dt << " scale " << c.timeScale);
        kz::Engine e;
        e.time().fixedDeltaTime = c.fixedStep;
        e.time().timeScale = c.timeScale;
        auto* p = e.world().create("P").addComponent<PhysCounter>();
        std::vector<int> perFrame;
        for (int i = 0; i < c.frames; ++i) {
            // The counter only grows, so the difference around one frame is the number of steps
            // that frame ran.
            int before = p->steps;
            e.frame(c.dt);
            perFrame.push_back(p->steps - before);
        }
        EXPECT_EQ(p->steps, c.expectedSteps);
        EXPECT_EQ(p->frames, c.frames);  // frame callbacks run at any time scale
        // Cuts the record down to the frames the case lists. firstFrames must not be longer than
        // the number of frames run, as resize would then pad with zeros that look like frames
        // without steps.
        perFrame.resize(c.firstFrames.size());
        EXPECT_EQ(perFrame, c.firstFrames);
        for (float d : p->stepDeltas) EXPECT_FLOAT_EQ(d, c.fixedStep);  // deltaTime inside a step is the step
        // Step times are checked across frame borders: at 0.02 s the third step must read 0.06
        // whichever frame it ran in. A frame that runs several steps may not give them all the
        // same time.
        for (size_t i = 0; i < p->stepTimes.size(); ++i)
            EXPECT_NEAR(p->stepTimes[i], c.fixedStep * (i + 1.0), 1e-5);  // time inside a step is the step's time
    }
}

TEST_F(CoreTest, TimeScaleZeroStopsGameTimePhysicsAndDelayedWorkButUnscaledTimeRuns) {
    struct Probe : kz::Component {
        int calls = 0, resumed = 0;
        void Tick() { ++calls; }
        // The wait counts game time. resumed therefore stays 0 during the two seconds at time
        // scale zero and goes up only once the clock has moved 0.5 s.
        kz::Routine wait() {
            co_await kz::waitSeconds(0.5);
            ++resumed;
        }
        // Ties the string "Tick" to the member function, which is how the invoke call below can
        // name it.
        static void reflect(kz::TypeBuilder<Probe>& t) { t.op("Tick", &Probe::Tick); }
    };
    // Registered by hand here, while PhysCounter above uses the registration macro. It must happen
    // before the component is added.
    kz::registry().add<Probe>("Probe");
    GameObject& go = make("P");
    auto* phys = go.addComponent<PhysCounter>();
    auto* probe = go.addComponent<Probe>();
    GameObject& doomed = make("Doomed");
    Ref<GameObject> doomedRef(&doomed);

    run(6);  // 0.1 s
    const double t0 = kz::Time::time();
    const int steps0 = phys->steps;
    // The delayed call, the routine and the timed destruction all start from t0 and fall due at t0
    // + 0.5 s of game time. One pause and one resumption then test the three together.
    probe->invoke("Tick", 0.5f);
    probe->startRoutine(probe->wait());
    world.destroy(doomed, 0.5f);

    kz::Time::setTimeScale(0);
    const double u0 = kz::Time::unscaledTime();
    run(120);  // two seconds of real time
    // Compared exactly, not within a tolerance: at scale zero the clock must not move at all, not
    // even by rounding over 120 frames.
    EXPECT_EQ(kz::Time::time(), t0);
    EXPECT_EQ(kz::Time::deltaTime(), 0.f);
    EXPECT_FLOAT_EQ(kz::Time::unscaledDeltaTime(), 1.f / 60);
    EXPECT_NEAR(kz::Time::unscaledTime() - u0, 2.0, 1e-9);
    EXPECT_EQ(phys->steps, steps0);
    // The 6 frames before the pause and the 120 during it.
    EXPECT_EQ(phys->frames, 126);  // frame callbacks still run
    EXPECT_EQ(probe->calls, 0);
    EXPECT_EQ(probe->resumed, 0);
    EXPECT_TRUE(doomedRef);

    kz::Time::setTimeScale(1);
    // 30 frames of 1/60 s are just the 0.5 s that the pending work was waiting for. Nothing may
    // have been used up during the pause, or the time difference checked below would not be 0.5.
    run(30);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->resumed, 1);
    EXPECT_FALSE(doomedRef);
    EXPECT_NEAR(kz::Time::time() - t0, 0.5, 1e-9);
}

// A refused value leaves the setting as it was, here 1 for the scale and 0.02 for the step. A
// valid value follows both refusals, to show that the setter does work and the check is not
// passing on a setting that cannot change.
TEST_F(CoreTest, TimeSettingsRejectOutOfRangeValues) {
    kz::log::Capture cap;
    kz::Time::setTimeScale(-1);
    EXPECT_EQ(kz::Time::timeScale(), 1.f);
    EXPECT_TRUE(cap.contains(kz::LogLevel::Warning, "Time scale -1 is out of range"));
    kz::Time::setTimeScale(0.25f);
    EXPECT_EQ(kz::Time::timeScale(), 0.25f);
    kz::Time::setFixedDeltaTime(0);
    EXPECT_EQ(kz::Time::fixedDeltaTime(), 0.02f);
    kz::Time::setFixedDeltaTime(0.01f);
    EXPECT_EQ(kz::Time::fixedDeltaTime(), 0.01f);
    kz::Time::setTargetFrameRate(30);
    EXPECT_EQ(kz::Time::targetFrameRate(), 30);
}

TEST(Time, MaximumDeltaTimeCapsAStalledFrame) {
    struct Case {
        float maxDelta;
        double stall;
        double expectedDelta;
        int expectedSteps;
    };
    // The step is left at its default of 0.02 s. A one-second stall capped to 1/3 s holds 16 whole
    // steps (16.67 rounded down), capped to 0.1 s it holds 5. The third stall is below its cap and
    // passes unchanged, also with 5 steps.
    for (const Case& c : std::vector<Case>{{1.f / 3, 1.0, 1.0 / 3, 16}, {0.1f, 1.0, 0.1, 5}, {1.f / 3, 0.1, 0.1, 5}}) {
        SCOPED_TRACE(::testing::Message() << "max " << c.maxDelta << " stall " << c.stall);
        kz::Engine e;
        kz::Time::setMaximumDeltaTime(c.maxDelta);
        auto* p = e.world().create("P").addComponent<PhysCounter>();
        e.frame(c.stall);
        EXPECT_NEAR(kz::Time::deltaTime(), c.expectedDelta, 1e-6);
        EXPECT_NEAR(kz::Time::time(), c.expectedDelta, 1e-6);
        EXPECT_NEAR(kz::Time::unscaledDeltaTime(), c.stall, 1e-6);  // real time is not capped
        EXPECT_NEAR(kz::Time::unscaledTime(), c.stall, 1e-9);
        EXPECT_EQ(p->steps, c.expectedSteps);
        EXPECT_EQ(kz::Time::frameCount(), 1);
    }
}

// ------------------------------------------------------------------ safe references

TEST(Refs, ReadAsNoneOnceTheTargetIsDestroyed) {
    // kill only asks for the destruction; framesUntilNone says how many frames must then run
    // before the Refs read as none. A component can die while its object lives on, so the two are
    // judged separately.
    struct Case {
        const char* name;
        std::function<void(World&, GameObject& target)> kill;
        int framesUntilNone;      // 0: at once
        bool objectDies = true;   // false: only the component dies
    };
    // The frame counts follow from frames of 1/60 s: 2 s of delay are 120 frames and 1 s is 60. A
    // plain destroy takes effect at the end of the first frame.
    const std::vector<Case> cases = {
        {"destroyNow", [](World& w, GameObject& t) { w.destroyNow(t); }, 0},
        {"destroy at the end of the frame", [](World& w, GameObject& t) { w.destroy(t); }, 1},
        {"destroy after 2 s of game time", [](World& w, GameObject& t) { w.destroy(t, 2.f); }, 120},
        {"destroy the parent at the end of the frame",
         [](World& w, GameObject& t) { w.destroy(t.transform().parent()->gameObject()); }, 1},
        {"destroyNow the component only",
         [](World& w, GameObject& t) { w.destroyNow(*t.getComponent<Life>()); }, 0, false},
        {"destroy the component after 1 s",
         [](World& w, GameObject& t) { w.destroy(*t.getComponent<Life>(), 1.f); }, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kz::Engine e;
        World& w = e.world();
        GameObject& parent = w.create("Parent");
        GameObject& enemy = w.create("Enemy", &parent.transform());
        Ref<Life> life(enemy.addComponent<Life>());
        Ref<GameObject> obj(&enemy);
        Ref<kz::Component> asBase = life;  // converted Refs see the same lifetime
        c.kill(w, enemy);
        // Checks both sides of the moment: the Ref must be alive before every one of these frames,
        // so it does not die early, and none right after the last, so it does not die late. With a
        // count of 0 the loop is skipped. ASSERT_TRUE leaves the test at a failure, because the
        // next line goes through the Ref.
        for (int f = 0; f < c.framesUntilNone; ++f) {
            ASSERT_TRUE(life) << "frame " << f;
            EXPECT_EQ(life->gameObject().name(), "Enemy");
            e.frame(1.0 / 60);
        }
        EXPECT_FALSE(life);
        EXPECT_EQ(life.get(), nullptr);
        EXPECT_TRUE(life == nullptr);
        EXPECT_FALSE(asBase);
        EXPECT_EQ(static_cast<bool>(obj), !c.objectDies);
        e.frame(1.0 / 60);  // freeing the dead objects keeps the Refs none
        EXPECT_FALSE(life);
        EXPECT_EQ(static_cast<bool>(obj), !c.objectDies);
    }
}

// The Refs are declared outside the block, so they are read after the engine and its world are
// gone. Whether a Ref is none must therefore not depend on memory the engine owned.
TEST(Refs, OutliveTheirEngine) {
    Ref<GameObject> obj;
    Ref<Life> life;
    {
        kz::Engine e;
        GameObject& g = e.world().create("G");
        obj = Ref(&g);
        life = Ref(g.addComponent<Life>());
        e.frame(1.0 / 60);
        ASSERT_TRUE(obj && life);
    }
    EXPECT_FALSE(obj);
    EXPECT_FALSE(life);
    // The journal outlives this test, and Life has written to it here, so it is emptied for the
    // tests that follow.
    journal().clear();
}

// Going through -> or * of a dead or empty Ref is a fault caught where it happens: fatal (with
// the destroyed object's name) where checks are fatal, as in tests; elsewhere a log line and null.
TEST(Refs, UsingADeadOrEmptyRefIsAFaultThatNamesTheObject) {
    kz::Engine e;
    GameObject& enemy = e.world().create("Enemy");
    Ref<Life> life(enemy.addComponent<Life>());
    Ref<GameObject> obj(&enemy);
    Ref<GameObject> empty;
    e.world().destroyNow(enemy);
    // The message must still give the component's type and the object's name after the
    // destruction. An empty Ref has no object to name, so its message gives the Ref's own type
    // instead.
    EXPECT_DEATH(life->gameObject(), "a reference to Life on \"Enemy\" was used after it was destroyed");
    EXPECT_DEATH((*obj).name(), "a reference to object \"Enemy\" was used after it was destroyed");
    EXPECT_DEATH(empty->name(), "an empty Ref<kz::GameObject> was used");

    kz::setChecksFatal(false);
    {
        kz::log::Capture log;
        // The operator is called by name to look at the pointer it returns. Written as
        // life->something, the null would be dereferenced, since with non-fatal checks the fault
        // is only logged.
        EXPECT_EQ(life.operator->(), nullptr);
        EXPECT_EQ(empty.operator->(), nullptr);
        EXPECT_TRUE(log.contains(kz::LogLevel::Error, "a reference to Life on \"Enemy\" was used after it was destroyed"));
        EXPECT_TRUE(log.contains(kz::LogLevel::Error, "an empty Ref<kz::GameObject> was used"));
    }
    kz::setChecksFatal(true);
    journal().clear();
}

TEST_F(CoreTest, AComponentPointingAtADestroyedEnemySeesNone) {
    struct Gunner : kz::Component {
        Ref<GameObject> target;
        int fired = 0, idle = 0;
        // One of the two counters goes up in each frame, so together they count the frames run.
        // Nothing resets target when the enemy dies; the Ref alone has to turn to none.
        void eachFrame() override { target ? ++fired : ++idle; }
    };
    kz::registry().add<Gunner>("Gunner");
    GameObject& enemy = make("Enemy");
    auto* g = make("Gunner").addComponent<Gunner>();
    g->target = Ref(&enemy);
    run(3);
    world.destroy(enemy);
    run(3);
    // Three frames before the destroy plus the one at whose end the enemy dies make 4. The
    // remaining two frames of the second run are idle.
    EXPECT_EQ(g->fired, 4);  // the frame of the destroy still sees it
    EXPECT_EQ(g->idle, 2);
}

// ------------------------------------------------------------------ destruction during iteration

TEST(DestroyDuringIteration, FrameListsStaySafeAndConsistent) {
    // The hook is installed after a first quiet frame. frame2 is the whole journal of the frame in
    // which it acts, and frame3 that of the next one, which shows whether the lists were left in
    // order.
    struct Case {
        const char* name;
        // Hooks A and B (and may create more objects) from inside the frame.
        std::function<void(World&, Life& a, Life& b)> hook;
        Lines frame2, frame3;
    };
    const std::vector<Case> cases = {
        {"A destroys B at once: B gets no frame step this frame",
         [](World& w, Life& a, Life& b) {
             // The hook captures a Ref and not the object's address. It stays installed and runs
             // again in the third frame, where B is gone and the test on bo turns the call into
             // nothing.
             Ref<GameObject> bo(&b.gameObject());
             a.atFrame = [&w, bo](Life&) {
                 if (bo) w.destroyNow(*bo);
             };
         },
         {"A:eachFrame", "B:onDisable", "B:onDestroy", "A:afterFrameSteps"},
         {"A:eachFrame", "A:afterFrameSteps"}},
        {"A destroys B at the end of the frame: B still runs this frame",
         [](World& w, Life& a, Life& b) {
             Ref<GameObject> bo(&b.gameObject());
             a.atFrame = [&w, bo](Life& self) {
                 w.destroy(*bo);
                 // The hook removes itself after one go. In the third frame bo is none, and *bo
                 // would be a fault.
                 self.atFrame = nullptr;
             };
         },
         {"A:eachFrame", "B:eachFrame", "A:afterFrameSteps", "B:afterFrameSteps", "B:onDisable", "B:onDestroy"},
         {"A:eachFrame", "A:afterFrameSteps"}},
        {"A destroys itself at once",
         [](World& w, Life& a, Life&) { a.atFrame = [&w](Life& self) { w.destroyNow(self.gameObject()); }; },
         {"A:eachFrame", "A:onDisable", "A:onDestroy", "B:eachFrame", "B:afterFrameSteps"},
         {"B:eachFrame", "B:afterFrameSteps"}},
        {"B destroys A, which already ran",
         [](World& w, Life& a, Life& b) {
             Ref<GameObject> ao(&a.gameObject());
             b.atFrame = [&w, ao](Life&) {
                 if (ao) w.destroyNow(*ao);
             };
         },
         {"A:eachFrame", "B:eachFrame", "A:onDisable", "A:onDestroy", "B:afterFrameSteps"},
         {"B:eachFrame", "B:afterFrameSteps"}},
        {"A destroys its own parent (and so itself)",
         [](World& w, Life& a, Life&) {
             // A was created under Holder, which has no component of its own and so leaves no line
             // in the journal. The destruction reaches A from above while A's own frame step is
             // still running.
             a.atFrame = [&w](Life& self) { w.destroyNow(self.transform().parent()->gameObject()); };
         },
         {"A:eachFrame", "A:onDisable", "A:onDestroy", "B:eachFrame", "B:afterFrameSteps"},
         {"B:eachFrame", "B:afterFrameSteps"}},
        {"A creates C: C starts and runs from the next frame",
         [](World& w, Life& a, Life&) {
             // onCreate and onEnable nest inside A's step and so appear before B's. C then gets no
             // other callback in this frame, not even afterFrameSteps. In the next frame its
             // beforeFirstFrame comes before the frame steps of all three.
             a.atFrame = [&w](Life& self) {
                 w.create("C").addComponent<Life>();
                 self.atFrame = nullptr;
             };
         },
         {"A:eachFrame", "C:onCreate", "C:onEnable", "B:eachFrame", "A:afterFrameSteps", "B:afterFrameSteps"},
         {"C:beforeFirstFrame", "A:eachFrame", "B:eachFrame", "C:eachFrame", "A:afterFrameSteps", "B:afterFrameSteps",
          "C:afterFrameSteps"}},
        {"B's destruction destroys A in a chain, from A's own frame step",
         [](World& w, Life& a, Life& b) {
             Ref<GameObject> ao(&a.gameObject());
             Ref<GameObject> bo(&b.gameObject());
             // The chain runs on one call stack: A's frame step destroys B, B's onDestroy destroys
             // A, and control then returns into A's step. The checks on the Refs keep either
             // destruction from being asked for twice.
             b.atDestroy = [&w, ao](Life&) {
                 if (ao) w.destroyNow(*ao);
             };
             a.atFrame = [&w, bo](Life&) {
                 if (bo) w.destroyNow(*bo);
             };
         },
         {"A:eachFrame", "B:onDisable", "B:onDestroy", "A:onDisable", "A:onDestroy"},
         {}},
        {"A destroys everything, itself included, in one go",
         [](World& w, Life& a, Life&) {
             a.atFrame = [&w](Life&) {
                 // The roots are Holder and B. A goes with Holder, so its callbacks come first and
                 // B's follow, and the third frame has nothing left to run.
                 for (GameObject* r : w.roots(nullptr)) w.destroyNow(*r);
             };
         },
         {"A:eachFrame", "A:onDisable", "A:onDestroy", "B:onDisable", "B:onDestroy"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kz::Engine e;
        World& w = e.world();
        GameObject& holder = w.create("Holder");
        Life* a = w.create("A", &holder.transform()).addComponent<Life>();
        Life* b = w.create("B").addComponent<Life>();
        // Gets beforeFirstFrame out of the way, so that the frames compared below hold only the
        // steps and what the hooks cause.
        e.frame(0.01);
        c.hook(w, *a, *b);
        journal().clear();
        e.frame(0.01);
        EXPECT_EQ(journal(), c.frame2);
        journal().clear();
        e.frame(0.01);
        EXPECT_EQ(journal(), c.frame3);
        // Hooks capture w and may destroy objects. They are dropped while the world is still
        // whole, so that none of them can act while the engine is being torn down.
        for (auto* l : w.findObjectsOfType<Life>(true)) l->atFrame = l->atDestroy = nullptr;
    }
}


// ------------------------------------------------------------------ loops over several types

// Two more types in the loops: one inherits Life's eachFrame, one has its own. The loops call
// each type's function through runs of neighbours of one type; the order must stay the order
// the components joined in, whatever happens during the loop.
struct Heir : Life {};
// The extra line shows which function the loop called. If an Own were run through Life's function
// as part of a neighbouring run, "own" would be missing from the journal.
struct Own : Life {
    void eachFrame() override {
        say("own");
        Life::eachFrame();
    }
};
KZ_REGISTER_COMPONENT(Heir);
KZ_REGISTER_COMPONENT(Own);

TEST(FrameLoops, KeepTheJoinOrderAcrossTypesWhateverChangesDuringTheLoop) {
    struct Objects {
        Life *a, *b, *c, *d, *e, *f;
    };
    struct Case {
        const char* name;
        // Set after the first frame: hooks acting from inside the second frame, or changes
        // made between frames.
        std::function<void(World&, Objects&)> hook;
        Lines frame2, frame3;
    };
    // The types in joining order are Life, Life, Heir, Own, Life, Own, so only A and B are
    // neighbours of one type. An Own contributes two lines, which makes eight lines for six
    // components.
    const Lines all = {"A:eachFrame", "B:eachFrame", "C:eachFrame", "D:own", "D:eachFrame",
                       "E:eachFrame", "F:own",       "F:eachFrame"};
    const std::vector<Case> cases = {
        {"each type's own function, in the order of joining", [](World&, Objects&) {}, all, all},
        {"A disables C and E: both are skipped until enabled again, then run in their old place",
         [](World&, Objects& o) {
             // A hook in two stages. In the second frame it disables C and E, which come after A
             // and so are skipped at once, and puts another hook in its own place. In the third
             // frame that one enables both again before the loop reaches them.
             o.a->atFrame = [&o](Life& self) {
                 o.c->setEnabled(false);
                 o.e->setEnabled(false);
                 self.atFrame = [&o](Life& again) {
                     o.c->setEnabled(true);
                     o.e->setEnabled(true);
                     again.atFrame = nullptr;
                 };
             };
         },
         {"A:eachFrame", "B:eachFrame", "D:own", "D:eachFrame", "F:own", "F:eachFrame"},
         all},
        {"a disabled component enabled by an earlier one runs in the same frame, by a later one in the next",
         [](World&, Objects& o) {
             o.c->setEnabled(false);
             o.e->setEnabled(false);
             // B comes before E, so E's place is still ahead when it is enabled and it runs in
             // this frame. D comes after C, whose place has already passed, so C has to wait for
             // the next one.
             o.b->atFrame = [&o](Life&) { o.e->setEnabled(true); };
             o.d->atFrame = [&o](Life&) { o.c->setEnabled(true); };
         },
         {"A:eachFrame", "B:eachFrame", "D:own", "D:eachFrame", "E:eachFrame", "F:own", "F:eachFrame"},
         all},
        {"destroyed ones drop out, and the neighbours left of one type run as one",
         [](World& w, Objects& o) {
             o.a->atFrame = [&w, &o](Life& self) {
                 w.destroyNow(o.d->gameObject());
                 w.destroy(o.c->gameObject());  // at the end of the frame: C still runs
                 // Objects holds plain pointers and not Refs, so this hook must not run in the
                 // third frame, when C and D are gone. With both out, A, B and E become neighbours
                 // of one type.
                 self.atFrame = nullptr;
             };
         },
         {"A:eachFrame", "B:eachFrame", "C:eachFrame", "E:eachFrame", "F:own", "F:eachFrame"},
         {"A:eachFrame", "B:eachFrame", "E:eachFrame", "F:own", "F:eachFrame"}},
        {"components added during the loop wait for the next frame, also one of the last one's type",
         [](World& w, Objects& o) {
             o.e->atFrame = [&w](Life& self) {
                 w.create("H").addComponent<Life>();
                 self.atFrame = nullptr;
             };
             // F is the last component in the loop and an Own, like the twenty that are added.
             // They would directly continue the run being looped over, so this catches a loop that
             // looks at the end of the list again while it runs.
             o.f->atFrame = [&w](Life& self) {
                 for (int i = 0; i < 20; ++i) w.create("G").addComponent<Own>();  // the list grows and moves
                 self.atFrame = nullptr;
             };
         },
         all,
         [&] {
             // The third frame is the usual eight lines, then H, then the G's, since H was added
             // in E's step and the G's later in F's. That makes 8 + 1 + 40 = 49 lines.
             Lines l = all;
             l.push_back("H:eachFrame");
             for (int i = 0; i < 20; ++i) l.insert(l.end(), {"G:own", "G:eachFrame"});
             return l;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kz::Engine e;
        World& w = e.world();
        // The order of creation is the joining order the test relies on. A braced list is
        // evaluated from left to right, which function arguments in parentheses would not
        // guarantee.
        Objects o{w.create("A").addComponent<Life>(), w.create("B").addComponent<Life>(),
                  w.create("C").addComponent<Heir>(), w.create("D").addComponent<Own>(),
                  w.create("E").addComponent<Life>(), w.create("F").addComponent<Own>()};
        e.frame(0.01);
        c.hook(w, o);
        // Each call clears the journal, runs one more frame and keeps only the frame step lines,
        // so enabling, creation and destruction callbacks do not show. The call for frame2 must
        // therefore come before the one for frame3.
        auto frameSteps = [&] {
            journal().clear();
            e.frame(0.01);
            Lines got;
            for (auto& l : journal())
                if (l.ends_with(":eachFrame") || l.ends_with(":own")) got.push_back(l);
            return got;
        };
        EXPECT_EQ(frameSteps(), c.frame2);
        EXPECT_EQ(frameSteps(), c.frame3);
        // Hooks here also capture o, which is declared after e and so goes away before it. They
        // must be gone before the scope ends, or one run during the engine's teardown would use a
        // dead o.
        for (auto* l : w.findObjectsOfType<Life>(true)) l->atFrame = l->atDestroy = nullptr;
    }
}

}  // namespace
}  // namespace kztest
