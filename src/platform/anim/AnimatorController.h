#pragma once
// Animation controllers: parameters, states that play clips, and transitions between them.
// Controllers are data files, loaded once and shared by every animator that names them.
//
//   content/animations/<Name>.controller.json
//   {
//     "parameters": [{"name": "Open", "type": "bool", "default": false},   // bool, trigger, int, float
//                    {"name": "Hit", "type": "trigger"}],
//     "defaultState": "Closed",                         // the first state if left out
//     "states": [{"name": "Closed", "clip": "PanelClosed"},
//                {"name": "Open", "clip": "PanelOpen", "speed": 1, "loop": false}],
//     "transitions": [
//       {"from": "Closed", "to": "Open", "duration": 0.1,
//        "conditions": [{"parameter": "Open", "is": true}]},
//       {"from": "Any", "to": "Hurt", "conditions": [{"parameter": "Hit"}]},
//       {"from": "Open", "to": "Idle", "exitTime": 1},
//       {"from": "Idle", "to": "Run", "conditions": [{"parameter": "speed", "mode": "Greater", "value": 0.1}]}
//     ]
//   }
//
// A state's clip is a clip name (animations/<name>.clip.json) or a content path; a state
// without a clip plays nothing and counts as one second long. A state's "loop" defaults to its
// clip's. Conditions: a bool is {"parameter", "is": true|false}; a trigger is {"parameter"} and
// is used up when its transition is taken; an int or float is {"parameter", "mode": "Greater" |
// "Less" | "Equals" | "NotEqual", "value"}. "duration" is the crossfade in seconds (0: a cut);
// "exitTime", a fraction of the source state's clip, holds the transition back until the state
// has played that far (on a looping state below 1: until it next passes that point). A
// transition needs conditions, an exit time or both. Transitions from "Any" are tried first
// and do not restart the state they lead to unless "toSelf" is true.
#include "platform/anim/AnimationClip.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

enum class ParameterType { Bool, Trigger, Int, Float };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    bool boolDefault = false;
    int intDefault = 0;
    float floatDefault = 0;
};

enum class ConditionMode { True, False, Trigger, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int parameter = 0;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::True;
    float value = 0;
};

struct AnimatorTransition {
    int from = -1;  // state index, or -1 for any state
    int to = 0;
    std::vector<TransitionCondition> conditions;
    float duration = 0;
    bool hasExitTime = false;
    float exitTime = 1;
    bool toSelf = false;
};

struct AnimatorState {
    std::string name;
    ClipHandle clip;  // may be empty
    float speed = 1;
    bool loop = false;

    float length() const { return clip ? clip->length : 1.f; }
};

struct AnimatorController {
    std::string file;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    int defaultState = 0;
    std::vector<AnimatorTransition> transitions;
    std::vector<std::vector<int>> outgoing;  // per state: its transitions, in file order
    std::vector<int> fromAny;                // transitions from any state, in file order

    int stateIndex(std::string_view name) const;
    int parameterIndex(std::string_view name) const;
};

using ControllerHandle = std::shared_ptr<const AnimatorController>;

// The content path of a controller reference: a name means animations/<name>.controller.json;
// anything ending in ".json" is a content path already.
std::string controllerContentPath(std::string_view reference);

// Loads a controller and its clips, or returns the copy already loaded. On failure null with
// "file:line: what (at /pointer)" in error (the clip's file for a clip that fails).
ControllerHandle loadController(std::string_view reference, std::string& error);
// Builds a controller from text; its clips still come from the content folder.
ControllerHandle parseController(std::string_view fileLabel, std::string_view text, std::string& error);

}  // namespace kz
