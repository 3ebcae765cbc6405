#pragma once
// An animation controller running on an object: its parameters (bools, triggers, floats and
// integers by name), the state it is in, transitions between states with crossfades, and the
// poses and events of the states' clips.
//
// Scene data:
//   {"type": "Animator", "fields": {"controller": "animations/MainMenuPanel.controller.json",
//     "speed": 1, "updateMode": "UnscaledTime", "bools": {"Open": false}}}
//
// The controller file is loaded once and shared (see AnimatorController.h); a file that fails
// is reported with its file and line and leaves the animator without states: parameters still
// read and write, nothing moves. The animator runs after every component's frame step and the
// routines (in its own after-frame-steps callback), once per frame: it advances the states,
// takes at most one transition, writes the pose and then calls the events passed. Disabled, it
// holds its pose and its place.
#include "platform/anim/AnimationPose.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <map>
#include <string>
#include <string_view>

namespace kz {

class Animator : public Component {
public:
    // ---- parameters ----
    bool getBool(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;
    float getFloat(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    int getInteger(std::string_view name) const;
    void setInteger(std::string_view name, int value);

    // Parameter ids, as controllers hand them out; the id of a name never changes in a run.
    static int stringToHash(std::string_view name);
    bool getBool(int id) const;
    void setBool(int id, bool value);
    void setTrigger(int id);

    // ---- states ----
    bool hasController() const { return controller_ != nullptr; }
    const AnimatorController* controllerData() const { return controller_.get(); }
    // The state playing (the one faded from during a transition); "" without a controller.
    const std::string& currentStateName() const;
    bool isName(std::string_view stateName) const;
    // Playing time of the current state in passes of its clip (1.5: one and a half passes).
    float normalizedTime() const;
    bool isInTransition() const { return inTransition_; }
    // The state being faded to, "" when not in a transition.
    const std::string& nextStateName() const;

    // Switches to the state at once (cancelling a transition), at a fraction of its clip.
    bool play(std::string_view stateName, float normalizedTime = 0);
    // Fades to the state over duration seconds.
    bool crossFade(std::string_view stateName, float duration);
    // Looks the clips' objects and fields up again (after the tree below changed); the values
    // they have then become their rest values.
    void rebind();

    void onCreate() override;
    void afterFrameSteps() override;

    static void reflect(TypeBuilder<Animator>& t);

    // ---- scene-configured ----
    std::string controller;  // content path or name of a controller file
    float speed = 1;         // multiplies the time of every state and transition
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // Bool values from scene data ({"open": false}) over the controller's defaults; the dump shows
    // the live ones.
    std::map<std::string, bool, std::less<>> bools;

private:
    struct Playing {
        int state = -1;
        double time = 0;       // seconds of the state's clip played (grows past its length)
        double prevTime = 0;   // before this frame's step
        double eventsDone = -1;  // events up to here have been called
    };

    bool ensureController();
    void bindPose();
    void enter(int state, double time);
    void tick(float dt);
    void advance(Playing& p, double step) const;
    bool tryTransitions();
    bool transitionHolds(const AnimatorTransition& t) const;
    bool exitTimeReached(float exitTime) const;
    bool conditionHolds(const TransitionCondition& c) const;
    void take(const AnimatorTransition& t);
    void applyPose();
    float clipTimeOf(const Playing& p) const;
    bool fireEvents(Playing& p, unsigned generation);
    void opSetTrigger(std::string name) { setTrigger(name); }
    void opResetTrigger(std::string name) { resetTrigger(name); }
    void opPlay(std::string state) { play(state); }

    std::map<std::string, bool, std::less<>> triggers_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> ints_;

    ControllerHandle controller_;
    std::string loadedFrom_;  // the controller path last loaded (or tried)
    bool loadTried_ = false;
    AnimationPose pose_;
    std::vector<int> stateSlot_;  // per state: its clip's slot in the pose, -1 without a clip
    Playing current_, next_, left_;
    bool inTransition_ = false;
    bool leftThisFrame_ = false;  // left_ holds the state given up this frame
    float transitionDuration_ = 0;
    float transitionElapsed_ = 0;
    bool posed_ = false;
    bool evaluating_ = false;  // re-entry from an event or a callback defers rebinding
    bool rebindPending_ = false;
    unsigned generation_ = 0;  // bumped by every change of state
    std::string stateName_;    // for the dump
};

}  // namespace kz
