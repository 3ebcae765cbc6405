/*
 * Turns a controller's JSON text into the shared AnimatorController that animators run.
 * loadController finds the file, answers from a cache if it can, and otherwise reads the text and
 * hands it to parseController, where a ControllerReader checks and fills the data. The reader
 * takes parameters first, then states, then transitions, because conditions and transitions name
 * the earlier entries and are stored as indices into them. The first mistake ends the reading with
 * an error and no controller.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/anim/AnimFiles.h"

#include <fmt/format.h>
#include <map>

namespace kz {

namespace {

// Keyed by the resolved path, so different references to one file share a controller. The handles
// here keep a controller alive after its last animator has gone, until the cache is cleared.
std::map<std::string, ControllerHandle, std::less<>>& controllerCache() {
    static std::map<std::string, ControllerHandle, std::less<>> cache;
    return cache;
}

const char* typeName(ParameterType t) {
    switch (t) {
        case ParameterType::Bool: return "bool";
        case ParameterType::Trigger: return "trigger";
        case ParameterType::Int: return "int";
        case ParameterType::Float: return "float";
    }
    return "?";
}

// Each method returns false as soon as something is wrong, with error set, and its caller must
// stop there; c is then half filled and is not handed out. The ptr strings name the place in the
// JSON, from which doc.lineOf gets the line for a message.
struct ControllerReader : animfile::Reader {
    AnimatorController c;

    bool parameters(const Json& list) {
        if (!list.is_array()) return fail("/parameters", "\"parameters\" must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string ptr = "/parameters/" + std::to_string(i);
            const Json& p = list[i];
            if (!p.is_object()) return fail(ptr, "a parameter is {\"name\", \"type\", \"default\"}");
            if (!onlyKeys(p, ptr, {"name", "type", "default"})) return false;
            AnimatorParameter out;
            if (!p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty())
                return fail(ptr, "a parameter needs a \"name\"");
            out.name = p["name"].get<std::string>();
            if (c.parameterIndex(out.name) >= 0) return fail(ptr + "/name", "parameter \"" + out.name + "\" is declared twice");
            // A missing type and one that is not a string both become "" and end in the last
            // branch, which points at the key if it is there and at the whole parameter if not.
            const std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
            if (type == "bool") out.type = ParameterType::Bool;
            else if (type == "trigger") out.type = ParameterType::Trigger;
            else if (type == "int") out.type = ParameterType::Int;
            else if (type == "float") out.type = ParameterType::Float;
            else return fail(p.contains("type") ? ptr + "/type" : ptr, "a parameter's \"type\" is bool, trigger, int or float");
            if (p.contains("default")) {
                const Json& d = p["default"];
                const std::string dptr = ptr + "/default";
                switch (out.type) {
                    case ParameterType::Bool:
                        if (!d.is_boolean()) return fail(dptr, "the default of a bool is true or false");
                        out.boolDefault = d.get<bool>();
                        break;
                    case ParameterType::Trigger: return fail(dptr, "a trigger has no default; it starts unset");
                    case ParameterType::Int:
                        if (!d.is_number_integer()) return fail(dptr, "the default of an int is an integer");
                        out.intDefault = d.get<int>();
                        break;
                    case ParameterType::Float:
                        if (!number(d, dptr, "the default of a float", out.floatDefault)) return false;
                        break;
                }
            }
            c.parameters.push_back(std::move(out));
        }
        return true;
    }

    bool states(const Json& list) {
        // An empty list is refused because an animator enters a state as soon as it has its
        // controller.
        if (!list.is_array() || list.empty()) return fail("/states", "\"states\" must be a list of at least one state");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string ptr = "/states/" + std::to_string(i);
            const Json& s = list[i];
            if (!s.is_object()) return fail(ptr, "a state is {\"name\", \"clip\", \"speed\", \"loop\"}");
            if (!onlyKeys(s, ptr, {"name", "clip", "speed", "loop"})) return false;
            AnimatorState out;
            if (!s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
                return fail(ptr, "a state needs a \"name\"");
            out.name = s["name"].get<std::string>();
            // stateRef takes this name as -1 before it searches the states, so a transition could
            // not start from a state called that.
            if (out.name == "Any") return fail(ptr + "/name", "\"Any\" stands for every state and cannot name one");
            if (c.stateIndex(out.name) >= 0) return fail(ptr + "/name", "state \"" + out.name + "\" is declared twice");
            if (s.contains("clip")) {
                if (!s["clip"].is_string()) return fail(ptr + "/clip", "\"clip\" must be a clip name or path");
                const std::string ref = s["clip"].get<std::string>();
                std::string err;
                out.clip = loadClip(ref, err);
                if (!out.clip) {
                    // A clip that is there but wrong points at its own line; the state that uses
                    // it follows.
                    std::string clipFile, ignored;
                    // The path is resolved again only to see whether the message starts with the
                    // clip file's own name. If that fails, the reason is dropped, since err
                    // already goes into the plain message below.
                    if (animfile::resolveContentFile(clipContentPath(ref), clipFile, ignored) &&
                        err.starts_with(clipFile + ":")) {
                        // Set directly and not through fail, so the clip's file and line come
                        // first.
                        error = fmt::format("{}; the clip of state \"{}\" at {}:{}", err, out.name, file,
                                            doc.lineOf(ptr + "/clip"));
                        return false;
                    }
                    return fail(ptr + "/clip", "clip \"" + ref + "\": " + err);
                }
                // Must come before the "loop" key is read, which overrides it: a looping clip with
                // "loop": false plays once in this state.
                out.loop = out.clip->loop;
            }
            if (s.contains("speed")) {
                if (!number(s["speed"], ptr + "/speed", "\"speed\"", out.speed)) return false;
                // 0 is allowed and holds the state's time still, since advance multiplies the step
                // by it.
                if (out.speed < 0) return fail(ptr + "/speed", "\"speed\" must not be below 0");
            }
            if (s.contains("loop")) {
                if (!s["loop"].is_boolean()) return fail(ptr + "/loop", "\"loop\" must be true or false");
                out.loop = s["loop"].get<bool>();
            }
            c.states.push_back(std::move(out));
        }
        return true;
    }

    // Turns a state name into its index. With anyAllowed, "Any" gives -1; elsewhere it fails like
    // an unknown name, since no state can have it. An unknown name also leaves out at -1, so
    // callers must go by the result and not by out.
    bool stateRef(const Json& j, const std::string& ptr, bool anyAllowed, int& out) {
        if (!j.is_string()) return fail(ptr, "a state name is a string");
        const std::string name = j.get<std::string>();
        if (anyAllowed && name == "Any") return out = -1, true;
        out = c.stateIndex(name);
        if (out < 0) return fail(ptr, "there is no state \"" + name + "\"");
        return true;
    }

    // The declared type of the parameter decides which keys are allowed. A key that belongs to
    // another type is refused at its own place in the file rather than ignored.
    bool condition(const Json& j, const std::string& ptr, TransitionCondition& out) {
        if (!j.is_object()) return fail(ptr, "a condition is {\"parameter\": name, ...}");
        if (!onlyKeys(j, ptr, {"parameter", "is", "mode", "value"})) return false;
        if (!j.contains("parameter") || !j["parameter"].is_string()) return fail(ptr, "a condition needs a \"parameter\"");
        const std::string name = j["parameter"].get<std::string>();
        out.parameter = c.parameterIndex(name);
        if (out.parameter < 0) return fail(ptr + "/parameter", "there is no parameter \"" + name + "\"");
        const ParameterType type = c.parameters[out.parameter].type;
        auto refuse = [&](const char* key, const char* why) {
            return fail(ptr + "/" + key, "\"" + name + "\" is a " + typeName(type) + ": " + why);
        };
        switch (type) {
            case ParameterType::Trigger:
                if (j.contains("is")) return refuse("is", "a trigger condition has only its \"parameter\"");
                if (j.contains("mode")) return refuse("mode", "a trigger condition has only its \"parameter\"");
                if (j.contains("value")) return refuse("value", "a trigger condition has only its \"parameter\"");
                out.mode = ConditionMode::Trigger;
                return true;
            case ParameterType::Bool:
                if (j.contains("mode")) return refuse("mode", "a bool condition is {\"parameter\", \"is\": true|false}");
                if (j.contains("value")) return refuse("value", "a bool condition is {\"parameter\", \"is\": true|false}");
                if (!j.contains("is") || !j["is"].is_boolean())
                    return fail(j.contains("is") ? ptr + "/is" : ptr, "a bool condition needs \"is\": true or false");
                out.mode = j["is"].get<bool>() ? ConditionMode::True : ConditionMode::False;
                return true;
            case ParameterType::Int:
            case ParameterType::Float: {
                if (j.contains("is")) return refuse("is", "compare it with \"mode\" and \"value\"");
                const std::string mode = j.contains("mode") && j["mode"].is_string() ? j["mode"].get<std::string>() : "";
                if (mode == "Greater") out.mode = ConditionMode::Greater;
                else if (mode == "Less") out.mode = ConditionMode::Less;
                else if (mode == "Equals") out.mode = ConditionMode::Equals;
                else if (mode == "NotEqual") out.mode = ConditionMode::NotEqual;
                else return fail(j.contains("mode") ? ptr + "/mode" : ptr, "\"mode\" is Greater, Less, Equals or NotEqual");
                if (!j.contains("value")) return fail(ptr, "a comparison needs a \"value\"");
                // An int could never equal 2.5, so such a value is refused here.
                if (type == ParameterType::Int && !j["value"].is_number_integer())
                    return fail(ptr + "/value", "\"" + name + "\" is an int: compare it with an integer");
                return number(j["value"], ptr + "/value", "\"value\"", out.value);
            }
        }
        return true;
    }

    bool transitions(const Json& list) {
        if (!list.is_array()) return fail("/transitions", "\"transitions\" must be a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string ptr = "/transitions/" + std::to_string(i);
            const Json& t = list[i];
            if (!t.is_object()) return fail(ptr, "a transition is {\"from\", \"to\", \"conditions\", \"duration\", \"exitTime\"}");
            if (!onlyKeys(t, ptr, {"from", "to", "conditions", "duration", "exitTime", "toSelf"})) return false;
            AnimatorTransition out;
            if (!t.contains("from")) return fail(ptr, "a transition needs \"from\" (a state or \"Any\")");
            if (!stateRef(t["from"], ptr + "/from", true, out.from)) return false;
            if (!t.contains("to")) return fail(ptr, "a transition needs \"to\"");
            if (!stateRef(t["to"], ptr + "/to", false, out.to)) return false;
            if (t.contains("conditions")) {
                const Json& conds = t["conditions"];
                if (!conds.is_array()) return fail(ptr + "/conditions", "\"conditions\" must be a list");
                for (size_t k = 0; k < conds.size(); ++k) {
                    TransitionCondition cond;
                    if (!condition(conds[k], ptr + "/conditions/" + std::to_string(k), cond)) return false;
                    out.conditions.push_back(cond);
                }
            }
            if (t.contains("duration")) {
                if (!number(t["duration"], ptr + "/duration", "\"duration\"", out.duration)) return false;
                if (out.duration < 0) return fail(ptr + "/duration", "\"duration\" must not be below 0");
            }
            if (t.contains("exitTime")) {
                if (out.from < 0) return fail(ptr + "/exitTime", "a transition from \"Any\" has no exit time");
                if (!number(t["exitTime"], ptr + "/exitTime", "\"exitTime\"", out.exitTime)) return false;
                if (out.exitTime < 0) return fail(ptr + "/exitTime", "\"exitTime\" must not be below 0");
                // A flag of its own is needed because 0 is a valid exit time and cannot stand for
                // none.
                out.hasExitTime = true;
            }
            // tryTransitions looks at this only for transitions from Any; one from a named state
            // back to itself needs no flag.
            if (t.contains("toSelf")) {
                if (!t["toSelf"].is_boolean()) return fail(ptr + "/toSelf", "\"toSelf\" must be true or false");
                out.toSelf = t["toSelf"].get<bool>();
            }
            // Without either the transition would be taken on the first frame, every frame.
            if (out.conditions.empty() && !out.hasExitTime)
                return fail(ptr, "a transition needs \"conditions\", an \"exitTime\" or both");
            c.transitions.push_back(std::move(out));
        }
        return true;
    }

    // Only "states" is required; the other sections may be left out. The null after a fail is
    // needed because fail gives a bool while this returns a handle.
    ControllerHandle read() {
        const Json& j = doc.value;
        if (!j.is_object())
            return fail("", "a controller file is {\"parameters\", \"states\", \"defaultState\", \"transitions\"}"), nullptr;
        if (!onlyKeys(j, "", {"parameters", "states", "defaultState", "transitions"})) return nullptr;
        c.file = file;
        if (j.contains("parameters") && !parameters(j["parameters"])) return nullptr;
        if (!j.contains("states")) return fail("", "a controller needs \"states\""), nullptr;
        if (!states(j["states"])) return nullptr;
        if (j.contains("defaultState") && !stateRef(j["defaultState"], "/defaultState", false, c.defaultState))
            return nullptr;
        if (j.contains("transitions") && !transitions(j["transitions"])) return nullptr;
        // Every state gets a list, even an empty one, since tryTransitions indexes it by state
        // without a check.
        c.outgoing.resize(c.states.size());
        // Pushing indices in file order makes that order the priority in tryTransitions. With
        // transitions from Any, state 0 and state 0 again, fromAny holds 0 and outgoing[0] holds 1
        // and 2.
        for (size_t i = 0; i < c.transitions.size(); ++i) {
            const int from = c.transitions[i].from;
            (from < 0 ? c.fromAny : c.outgoing[from]).push_back(static_cast<int>(i));
        }
        // The move takes the contents of c, so a reader serves for one file only.
        return std::make_shared<AnimatorController>(std::move(c));
    }
};

}  // namespace

// The reader refuses double names, so at most one state of a loaded controller matches. -1 means
// not found, and callers must test for it before indexing.
int AnimatorController::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string controllerContentPath(std::string_view reference) {
    // The size is tested first, as size() - 5 would wrap round for a shorter name and substr would
    // throw. "MainMenuPanel" becomes "animations/MainMenuPanel.controller.json", while
    // "ui/Panel.json" is used as it is.
    if (reference.size() >= 5 && reference.substr(reference.size() - 5) == ".json") return std::string(reference);
    return "animations/" + std::string(reference) + ".controller.json";
}

// Works on text alone and leaves the controller cache untouched; fileLabel names the source in
// messages and in the result. On failure the handle is null and error is set; on success error is
// left as it was.
ControllerHandle parseController(std::string_view fileLabel, std::string_view text, std::string& error) {
    ControllerReader r;
    r.file = std::string(fileLabel);
    if (!r.parse(text)) return error = r.error, nullptr;
    ControllerHandle c = r.read();
    if (!c) error = r.error;
    return c;
}

ControllerHandle loadController(std::string_view reference, std::string& error) {
    std::string full, text;
    if (!animfile::resolveContentFile(controllerContentPath(reference), full, error)) return nullptr;
    // Looked up before the file is read, so changes on disk are not seen until the cache is
    // cleared.
    if (auto it = controllerCache().find(full); it != controllerCache().end()) return it->second;
    if (!animfile::readFile(full, text, error)) return nullptr;
    ControllerHandle c = parseController(full, text, error);
    // A failure is not stored, so the next call reads the file again.
    if (c) controllerCache().emplace(full, c);
    return c;
}

namespace animfile {
// Animators hold their own handles, so those running keep their controller, and they load again
// only when their controller field changes.
void clearControllerCache() { controllerCache().clear(); }
}  // namespace animfile

}  // namespace kz
