#pragma once
// The running engine: the world of objects, the scheduler, time, scenes and the systems the
// backends plug in (input, physics, rendering, the settings store). Engine::frame is the one
// place that writes down the order of a frame.
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

#include <array>
#include <vector>

namespace kz {

// The kinds of engine system, in the order they take their turn in each step of a frame
// (polling input, stepping physics, rendering, the overlay, the end of the frame). This list
// is the one place that says how the backends line up; an engine runs at most one system of
// each kind.
enum class SystemKind {
    Input,          // devices and input scripts into the input state
    AssetDelivery,  // asset-pack downloads and their dialogs
    Physics,        // the simulation and its contact callbacks
    Render,         // the window: its events, the 3D view, the swap
    Audio,          // sound sources into the output
    InputDriver,    // plays through the input layer like a person (the scripted pilot)
    Ui,             // routes pointers to widgets and draws the overlay
    Store,          // commits what the frame wrote to the settings store (last)
    Count
};
const char* toString(SystemKind kind);

// A backend or service taking part in the frame. Each hook runs at its place in Engine::frame.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual SystemKind kind() const = 0;
    virtual void pollInput() {}                  // step 1
    virtual void physicsStep(float /*dt*/) {}    // step 2: simulation, then contact callbacks
    virtual void render() {}                     // step 6, before the overlay draw
    virtual void beginOverlay() {}
    // True while a window owns the screen: the components' own overlay drawing (the flight
    // HUD's pointer and markers) is skipped that frame. Asked after beginOverlay.
    virtual bool holdsComponentOverlays() const { return false; }
    virtual void endOverlay() {}
    virtual void endOfFrame() {}                 // step 7, after destructions and scene loads
    virtual void sceneUnloading() {}
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine game code talks to (the most recently created one that still lives).
    static Engine& current();
    static bool exists();

    World& world() { return world_; }
    Scheduler& scheduler() { return scheduler_; }
    SceneManager& scenes() { return scenes_; }
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }

    // Takes a system into its kind's place in the frame. A second system of a kind is refused:
    // a failed check naming the kind, and false.
    bool addSystem(EngineSystem* system);
    void removeSystem(EngineSystem* system);
    EngineSystem* system(SystemKind kind) const { return slots_[static_cast<size_t>(kind)]; }
    template <typename T>
    T* system() const {
        for (EngineSystem* s : slots_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    // Runs one frame that took unscaledDt seconds of real time.
    void frame(double unscaledDt);

    // Asked by the application (quit button, window closed).
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    void physicsSteps();

    TimeState time_;
    World world_;
    Scheduler scheduler_;
    SceneManager scenes_;
    std::array<EngineSystem*, static_cast<size_t>(SystemKind::Count)> slots_{};
    std::vector<EngineSystem*> systems_;  // the filled slots, in frame order
    double accumulator_ = 0;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
};

// Short ways in for game code.
inline World& world() { return Engine::current().world(); }
// The components of a type (subclasses included) in the running engine's world, inactive ones
// too, in the order they joined; none when no engine runs.
template <typename T>
ComponentRange<T> allComponents() {
    return Engine::exists() ? Engine::current().world().objectsOfType<T>(true) : ComponentRange<T>();
}
inline SceneManager& scenes() { return Engine::current().scenes(); }

}  // namespace kz
