// Particle systems without a window: the life cycle game code reads (isPlaying, particle
// counts), emission, the quality budget, stop actions, time scale and determinism.
#include "RenderTestSupport.h"

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Window.h"

#include <climits>
#include <limits>

using namespace kz;

namespace {
class ParticleTest : public kztest::RenderFixture {
protected:
    // Adding the component to an active object starts it at once with its default fields, so loop
    // and duration are set on a system already playing. Tests that need a clean start set the
    // other fields, then stop with StopEmittingAndClear and play again.
    ParticleSystem& system(const char* name, bool loop, float duration) {
        auto* ps = world().create(name).addComponent<ParticleSystem>();
        ps->loop = loop;
        ps->duration = duration;
        return *ps;
    }
};
}  // namespace

TEST_F(ParticleTest, OneShotBurstPlaysOnAwakeAndEndsAfterItsDurationAndLastParticle) {
    ASSERT_TRUE(Window::isHeadless());
    auto* ps = world().create("Explosion").addComponent<ParticleSystem>();
    // Fields are set by the scene before the object wakes; here: right after, then restart.
    ps->loop = false;
    ps->duration = 1;
    ps->rateOverTime = 0;
    // The values are time, count, cycles and interval: 12 particles at time 0, once. With the rate
    // at 0 they are the only ones, so the counts below are exact.
    ps->bursts = {{0, 12, 1, 0}};
    ps->startLifetime = 1.5f;
    ps->stop(true, ParticleStopBehavior::StopEmittingAndClear);
    ps->play();
    EXPECT_TRUE(ps->isPlaying());
    // Playing emits nothing by itself; even a burst at time 0 waits for the next frame.
    EXPECT_EQ(ps->particleCount(), 0);
    frames(1);
    EXPECT_EQ(ps->particleCount(), 12);
    EXPECT_TRUE(ps->isEmitting());
    frames(60);  // 1.02 s: emission over, particles still alive
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 12);
    // The 91 frames so far make 1.517 s, one frame past the 1.5 s lifetime. A one-shot system
    // stops emitting after its duration but counts as playing until its last particle dies.
    frames(30);  // past 1.5 s: the last particle has died
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->isAlive());
    // Play again: a new burst.
    ps->play();
    frames(1);
    EXPECT_EQ(ps->particleCount(), 12);
}

TEST_F(ParticleTest, PlayOnAwakeStartsWhenTheObjectWakesAndDeactivationClears) {
    GameObject& go = world().create("Flash");
    auto* ps = go.addComponent<ParticleSystem>();
    EXPECT_TRUE(ps->isPlaying());
    frames(30);
    EXPECT_GT(ps->particleCount(), 0);
    go.setActive(false);
    // Deactivation takes effect at once; no frame runs between it and these checks.
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    go.setActive(true);
    EXPECT_TRUE(ps->isPlaying());

    auto* quiet = world().create("Quiet").addComponent<ParticleSystem>();
    quiet->stop();
    // The system has already woken with the flag on, so changing it now affects only the next
    // wake. Switching the object off and on brings that about.
    quiet->playOnAwake = false;
    quiet->gameObject().setActive(false);
    quiet->gameObject().setActive(true);
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(ParticleTest, LoopingRateEmitsOverTimeAndStopLetsParticlesDieOut) {
    ParticleSystem& ps = system("Trail", true, 0.5f);
    ps.rateOverTime = 30;
    ps.startLifetime = 0.5f;
    ps.bursts = {{0, 5, 1, 0}};
    ps.stop(true, ParticleStopBehavior::StopEmittingAndClear);
    ps.play();
    frames(60);  // 1 s: two loops, each with its burst; 30 a second live 0.5 s
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_GE(ps.particleCount(), 12);  // about 15 from the rate, perhaps a burst
    // The rate keeps 30 * 0.5 = 15 alive. The burst at 0.5 s is just dying at 1 s as the next one
    // falls due, so rounding decides whether 5 more count; 22 leaves a little room above 20.
    EXPECT_LE(ps.particleCount(), 22);
    ps.stop();
    // An explicit stop ends isPlaying at once, although particles remain. This differs from a
    // one-shot system that runs out by itself.
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isAlive());  // the particles live on
    const int left = ps.particleCount();
    EXPECT_GT(left, 0);
    // 40 frames are 0.67 s, longer than the 0.5 s the youngest particle can still live.
    frames(40);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isAlive());
}

TEST_F(ParticleTest, ChildrenFollowPlayAndStopAndPauseFreezes) {
    ParticleSystem& parent = system("Parent", true, 1);
    auto* child = world().create("Child", &parent.gameObject().transform()).addComponent<ParticleSystem>();
    parent.stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(child->isPlaying());
    parent.play();
    EXPECT_TRUE(child->isPlaying());
    frames(10);
    parent.pause();
    EXPECT_TRUE(parent.isPaused());
    EXPECT_FALSE(parent.isPlaying());
    const float t = parent.time();
    const int n = child->particleCount();
    frames(10);
    EXPECT_FLOAT_EQ(parent.time(), t);
    // Only the parent was paused, so an unchanged count here shows that pausing reaches the
    // children as well.
    EXPECT_EQ(child->particleCount(), n);
    parent.play();  // resumes
    EXPECT_TRUE(parent.isPlaying());
    parent.play(false);
    // With false the call stays on this system, so the child goes on playing without its parent.
    parent.stop(false);
    EXPECT_FALSE(parent.isPlaying());
    EXPECT_TRUE(child->isPlaying());
}

TEST_F(ParticleTest, QualityBudgetCapsLiveParticles) {
    ParticleSystem& ps = system("Big", false, 1);
    ps.maxParticles = 1000;
    ps.rateOverTime = 0;
    QualitySettings::setQualityLevel(0);
    // The budget is the smaller of maxParticles and the quality level's limit. Here the level's
    // limit decides, and further down the system's own 50 does.
    EXPECT_EQ(ps.budget(), QualitySettings::current().particleBudget);
    ps.emit(5000);
    EXPECT_EQ(ps.particleCount(), QualitySettings::levels()[0].particleBudget);
    // emit adds to the particles already alive, so the second count needs an empty system.
    ps.clear();
    QualitySettings::setQualityLevel(2);
    ps.maxParticles = 50;
    ps.emit(5000);
    EXPECT_EQ(ps.particleCount(), 50);
}

// Values past what a data file may hold (code can still set them) and frames of any length:
// every frame ends and costs at most filling the budget, which it does.
TEST_F(ParticleTest, HugeBurstsRatesAndLongFramesAreBoundedPerFrame) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        bool loop;
        float duration;
        float rate;
        std::vector<ParticleBurst> bursts;
        float dt;
        bool fills = true;  // asks for more than the budget in that frame
    };
    // The sums are meant to be hopeless to run one by one: 4 s with a cycle each microsecond is 4
    // million cycles, and 1e12 a second over 1/60 s is about 1.7e10 particles, past a 32-bit int.
    // The last row holds 1e10 loops in one frame and need only emit something.
    const Case cases[] = {
        {"two billion burst cycles at interval 0", false, 5, 0, {{0, 1000, INT_MAX, 0}}, 1 / 60.f},
        {"two billion burst cycles a microsecond apart", true, 5, 0, {{0, 3, INT_MAX, 1e-6f}}, 4},
        {"a rate of 1e9 a second", true, 5, 1e9f, {}, 1 / 60.f},
        {"a rate past the int range in one frame", true, 5, 1e12f, {}, 1 / 60.f},
        {"an infinite rate", true, 5, inf, {}, 1 / 60.f},
        {"0.01 s loops on a frame of 1e8 s", true, 0.01f, 100, {{0, 5, 3, 0.001f}}, 1e8f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem& ps = system(c.name, c.loop, c.duration);
        ps.startLifetime = 1e9f;  // nothing dies, so the count shows what was emitted
        ps.rateOverTime = c.rate;
        ps.bursts = c.bursts;
        ps.useUnscaledTime = true;
        ps.stop(true, ParticleStopBehavior::StopEmittingAndClear);
        ps.play();
        ps.simulate(c.dt);
        if (c.fills) EXPECT_EQ(ps.particleCount(), ps.budget());
        else EXPECT_GT(ps.particleCount(), 0);
        EXPECT_TRUE(ps.isPlaying());
        EXPECT_GE(ps.time(), 0.f);
        // The time has to stay finite and in range after the jump. For the last row the bound is
        // the frame's 1e8 s, not the 0.01 s duration.
        EXPECT_LT(ps.time(), std::max(c.duration, c.dt));
        // And it goes on normally.
        ps.clear();
        ps.simulate(1 / 60.f);
        // Rows with bursts alone may have nothing due in this short step, so only those with a
        // rate must emit again.
        if (c.rate > 0) {
            EXPECT_GT(ps.particleCount(), 0);
        }
    }
}

TEST_F(ParticleTest, StopActionsRunWhenTheSystemIsDone) {
    ParticleSystem& d = system("Destroyed", false, 0.1f);
    ParticleSystem& h = system("Hidden", false, 0.1f);
    for (ParticleSystem* p : {&d, &h}) {
        p->startLifetime = 0.1f;
        // Emission ends at 0.1 s and the last particle dies by about 0.2 s, well inside the 30
        // frames (0.5 s) below.
        p->rateOverTime = 100;
    }
    d.stopAction = ParticleStopAction::Destroy;
    h.stopAction = ParticleStopAction::Disable;
    // Taken before the frames run, because d must not be touched once its object is destroyed. The
    // Ref turns false instead. Disable only deactivates, so h can still be used.
    Ref<GameObject> dead(&d.gameObject());
    frames(30);
    EXPECT_FALSE(dead);
    EXPECT_FALSE(h.gameObject().activeSelf());
}

TEST_F(ParticleTest, TimeScaleZeroFreezesTheSimulation) {
    ParticleSystem& ps = system("Frozen", true, 1);
    frames(10);
    const int n = ps.particleCount();
    const float t = ps.time();
    Time::setTimeScale(0);
    frames(20);
    EXPECT_EQ(ps.particleCount(), n);
    EXPECT_FLOAT_EQ(ps.time(), t);
    // The time scale is shared by everything that runs later, so it goes back to 1.
    Time::setTimeScale(1);
}

TEST_F(ParticleTest, SameSeedGivesTheSameParticles) {
    // Each run has an engine of its own, so all of them start from the same state and differ only
    // in the seed. The speed range and the sphere shape give the seed something to vary.
    auto run = [](int seed) {
        Engine e;
        GameObject& go = e.world().create("P");
        go.transform().setPosition({1, 2, 3});
        auto* ps = go.addComponent<ParticleSystem>();
        ps->randomSeed = seed;
        ps->simulationSpace = ParticleSimulationSpace::World;
        ps->startSpeed = {1, 5};
        ps->shape = ParticleShape::Sphere;
        ps->gravityModifier = 1;
        for (int i = 0; i < 30; ++i) e.frame(1.0 / 60);
        std::vector<Vec3> out;
        for (const Particle& p : ps->particles()) out.push_back(p.position);
        return out;
    };
    const auto a = run(7), b = run(7), c = run(8);
    // Two empty lists would also be equal, so the comparison means something only if particles
    // exist.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}
