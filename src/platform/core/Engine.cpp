#include "platform/core/Engine.h"

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

#include <algorithm>
#include <cstdlib>

namespace kz {

namespace {
Engine* currentEngine = nullptr;
// Due times are compared with a little slack so a delay of 4 s at 60 frames a second comes due
// on frame 240, not 241, whatever the rounding of the summed frame times.
constexpr double kTimeSlack = 1e-7;

// Physics steps one frame may run, whatever the frame time, the step length and the time scale:
// past it the simulation falls behind game time instead of the frame taking for ever.
constexpr int kMaxPhysicsStepsPerFrame = 1000;
bool toldStepLimit = false;

// A loop callback on every component that overrides it and runs callbacks now (started,
// enabled, on an active object: one flag in the component). Components that join during the
// loop wait for the next one; one disabled or destroyed during it is skipped from then on.
template <Callback C>
void runLoop(const World& world) {
    world.loop(C).run();
}
}  // namespace

Engine::Engine() : scheduler_(time_), scenes_(world_) {
    world_.setScheduler(&scheduler_);
    world_.setClock(&time_);
    // Systems hear of every unload, in the frame or by loadNow between frames.
    scenes_.onUnloading = [this] {
        for (EngineSystem* s : systems_) s->sceneUnloading();
    };
    // A new run starts from the class-wide values' defaults (not when an engine is made inside
    // a running one, whose game goes on).
    if (!currentEngine) registry().resetClassValues();
    previous_ = currentEngine;
    currentEngine = this;
}

Engine::~Engine() {
    scenes_.abandonLoads();
    world_.destroyAll();
    currentEngine = previous_;
}

Engine& Engine::current() {
    if (!currentEngine) {
        log::error("No engine is running");
        std::abort();
    }
    return *currentEngine;
}

bool Engine::exists() { return currentEngine != nullptr; }

const char* toString(SystemKind kind) {
    switch (kind) {
        case SystemKind::Input: return "input";
        case SystemKind::AssetDelivery: return "asset delivery";
        case SystemKind::Physics: return "physics";
        case SystemKind::Render: return "render";
        case SystemKind::Audio: return "audio";
        case SystemKind::InputDriver: return "input driver";
        case SystemKind::Ui: return "UI";
        case SystemKind::Store: return "store";
        case SystemKind::Count: break;
    }
    return "unknown";
}

bool Engine::addSystem(EngineSystem* system) {
    if (!KZ_CHECK(system, "a null engine system was added")) return false;
    const auto k = static_cast<size_t>(system->kind());
    if (!KZ_CHECK(k < slots_.size(), "an engine system of an unknown kind was refused")) return false;
    if (slots_[k] == system) return true;
    if (!KZ_CHECK(!slots_[k], std::string("a second ") + toString(system->kind()) +
                                  " system was refused: the engine runs one of each kind"))
        return false;
    slots_[k] = system;
    systems_.clear();
    for (EngineSystem* s : slots_)
        if (s) systems_.push_back(s);
    return true;
}

void Engine::removeSystem(EngineSystem* system) {
    for (EngineSystem*& s : slots_)
        if (s == system) s = nullptr;
    std::erase(systems_, system);
}

void Engine::physicsSteps() {
    const float step = time_.fixedDeltaTime;
    if (step <= 0) return;
    for (int steps = 0; accumulator_ + kTimeSlack >= step; ++steps) {
        if (steps == kMaxPhysicsStepsPerFrame) {
            if (!toldStepLimit) {
                toldStepLimit = true;
                log::warning("Physics ran {} steps of {} s in one frame, its limit; the rest of the frame's {} s is "
                             "not simulated",
                             kMaxPhysicsStepsPerFrame, step, accumulator_);
            }
            accumulator_ = 0;
            break;
        }
        accumulator_ -= step;
        time_.fixedTime += step;
        time_.inPhysicsStep = true;
        world_.runPendingStarts();
        runLoop<Callback::PhysicsStep>(world_);
        for (EngineSystem* s : systems_) s->physicsStep(step);
        time_.inPhysicsStep = false;
    }
}

// The order of a frame. Keep it in this one function.
void Engine::frame(double unscaledDt) {
    time_.frameCount++;
    time_.unscaledDeltaTime = static_cast<float>(unscaledDt);
    time_.unscaledTime += unscaledDt;
    const double capped = std::min(unscaledDt, static_cast<double>(time_.maximumDeltaTime));
    const double scaled = capped * time_.timeScale;
    time_.deltaTime = static_cast<float>(scaled);
    time_.time += scaled;

    // 1. input poll
    for (EngineSystem* s : systems_) s->pollInput();

    // 2. fixed steps: physics-step callbacks, simulation, contact callbacks
    accumulator_ += scaled;
    physicsSteps();

    // 3. frame callbacks; components new since the last frame get beforeFirstFrame first
    world_.runPendingStarts();
    runLoop<Callback::Frame>(world_);

    // 4. delayed calls due, then routines waiting on time or a frame
    scheduler_.runDue();

    // 5. after-all-frame-steps callbacks
    runLoop<Callback::AfterFrame>(world_);

    // 6. render, overlay draw, end-of-frame routines
    for (EngineSystem* s : systems_) s->render();
    for (EngineSystem* s : systems_) s->beginOverlay();
    bool overlaysHeld = false;
    for (EngineSystem* s : systems_) overlaysHeld = overlaysHeld || s->holdsComponentOverlays();
    if (!overlaysHeld) runLoop<Callback::Overlay>(world_);
    for (EngineSystem* s : systems_) s->endOverlay();
    scheduler_.runEndOfFrame();

    // 7. deferred destructions; a requested scene load takes effect here
    world_.processDestructions(time_.time + kTimeSlack);
    if (scenes_.hasPending()) scenes_.applyPending(time_.frameCount);
    for (EngineSystem* s : systems_) s->endOfFrame();
}

// ---- Time, for game code ----
float Time::deltaTime() {
    auto& t = Engine::current().time();
    return t.inPhysicsStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Engine::current().time().fixedDeltaTime; }
void Time::setFixedDeltaTime(float s) {
    if (s > 0) Engine::current().time().fixedDeltaTime = s;
    else log::warning("Physics step length must be above 0; kept {}", Engine::current().time().fixedDeltaTime);
}
float Time::timeScale() { return Engine::current().time().timeScale; }
void Time::setTimeScale(float s) {
    if (s >= 0 && s <= 100) Engine::current().time().timeScale = s;
    else log::warning("Time scale {} is out of range 0..100; kept {}", s, Engine::current().time().timeScale);
}
double Time::time() {
    auto& t = Engine::current().time();
    return t.inPhysicsStep ? t.fixedTime : t.time;
}
double Time::unscaledTime() { return Engine::current().time().unscaledTime; }
long long Time::frameCount() { return Engine::current().time().frameCount; }
int Time::targetFrameRate() { return Engine::current().time().targetFrameRate; }
void Time::setTargetFrameRate(int fps) { Engine::current().time().targetFrameRate = fps; }
float Time::maximumDeltaTime() { return Engine::current().time().maximumDeltaTime; }
void Time::setMaximumDeltaTime(float s) {
    if (s > 0) Engine::current().time().maximumDeltaTime = s;
}

}  // namespace kz
