/*
 * Checks the calls that scene data binds to widget events and runs them when an event fires.
 * fromJson refuses a malformed call with a reason, while whatever depends on the live objects is
 * looked up again on each run. run picks the object, then the receiving component, then the
 * argument, and hands them to callOperation. A failure on the way is logged and ends that call
 * alone, so the event's other calls still get their turn.
 */
#include "platform/ui/UiEvent.h"

#include "platform/core/FieldTraits.h"
#include "platform/core/Log.h"
#include "platform/core/Messages.h"

namespace kz {

namespace {
// Integers are tested before is_number, which is true for them as well, so 3 becomes an int and
// 3.5 a float. Null, arrays and objects give a default Arg.
Arg argOf(const Json& j) {
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return static_cast<int>(j.get<long long>());
    if (j.is_number()) return j.get<float>();
    if (j.is_string()) return j.get<std::string>();
    return {};
}
}  // namespace

namespace {
constexpr std::string_view kObjectItself = "GameObject";
}  // namespace

void UiCall::run(GameObject& self, const Arg& eventValue) const {
    GameObject* go = target.get();
    if (!go) go = &self;  // bound to the widget's own object (or the target is gone)
    if (component == kObjectItself) {  // the object's own SetActive (checked when loaded)
        go->setActive(arg && arg->is_boolean() && arg->get<bool>());
        return;
    }
    Component* receiver = nullptr;
    for (const auto& c : go->components()) {
        if (!c->alive()) continue;
        // A named component must match the type name exactly, and its operation is looked up only
        // afterwards. Without a name, the first live component whose type has the operation
        // receives the call, so the order of the components decides.
        if (!component.empty() ? c->type().name == component : c->type().op(operation) != nullptr) {
            receiver = c.get();
            break;
        }
    }
    if (!receiver) {
        log::error("UI call {}{}{} on \"{}\": no such component", component, component.empty() ? "" : ".", operation,
                   go->name());
        return;
    }
    // This matters for a named component; a receiver found by its operation is known to have it.
    const OpInfo* op = receiver->type().op(operation);
    if (!op) {
        log::error("UI call on \"{}\": {} has no operation \"{}\"", go->name(), receiver->type().name, operation);
        return;
    }
    Arg a;
    // An operation without a parameter gets the default Arg, whatever is bound. With one,
    // argObject comes first, then a non-null arg, then the event's value: a slider at 0.7 passes
    // 0.7 when no arg is bound, and the int 2 when arg is 2.
    if (op->arity == 1) {
        // The flag tells an object that is gone from one never bound; without it the event's value
        // would be passed in the object's place.
        if (hasArgObject) {
            GameObject* passed = argObject.get();
            if (!passed) {
                log::error("UI call {}.{} on \"{}\": the object to pass is gone", receiver->type().name, operation,
                           go->name());
                return;
            }
            a = passed;
        } else {
            a = !arg || arg->is_null() ? eventValue : argOf(*arg);
        }
    }
    std::string error;
    if (!callOperation(*receiver, operation, a, error))
        log::error("UI call {}.{} on \"{}\" failed: {}", receiver->type().name, operation, go->name(), error);
}

KZ_FIELD_TYPE_FROM_TRAITS(UiCall)

bool FieldTraits<UiCall>::fromJson(UiCall& v, const Json& j, LoadContext& ctx, std::string& e) {
    if (!j.is_object()) return fieldio::fail(e, "{\"target\", \"component\", \"operation\", \"arg\"}", j);
    // A misspelt key is reported here instead of being quietly dropped.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "operation" && it.key() != "arg" &&
            it.key() != "argObject")
            return e = "unknown key \"" + it.key() + "\" in a bound call", false;
    if (!j.contains("operation") || !j["operation"].is_string() || j["operation"].get<std::string>().empty())
        return e = "a bound call needs an \"operation\"", false;
    // Filled in a local and moved into v at the end, so a refused call leaves v as it was.
    UiCall c;
    c.operation = j["operation"].get<std::string>();
    if (j.contains("component")) {
        if (!j["component"].is_string()) return e = "\"component\" is a type name", false;
        c.component = j["component"].get<std::string>();
        if (c.component == kObjectItself) {
            if (c.operation != "SetActive") return e = "an object's own operation is \"SetActive\"", false;
            if (!j.contains("arg") || !j["arg"].is_boolean()) return e = "SetActive takes a bool \"arg\"", false;
        } else {
            // Possible only when the component is named. Without a name the receiver is not known
            // before the call runs, so a wrong operation shows up then, as a log line.
            const TypeInfo* type = registry().find(c.component);
            if (!type) return e = "unknown component type \"" + c.component + "\"", false;
            if (!type->op(c.operation)) return e = c.component + " has no operation \"" + c.operation + "\"", false;
        }
    }
    if (j.contains("target") && !FieldTraits<Ref<GameObject>>::fromJson(c.target, j["target"], ctx, e)) return false;
    if (j.contains("arg") && j.contains("argObject")) return e = "a bound call passes \"arg\" or \"argObject\"", false;
    if (j.contains("arg")) {
        const Json& a = j["arg"];
        if (!(a.is_null() || a.is_boolean() || a.is_number() || a.is_string()))
            return e = "\"arg\" is a number, string or bool", false;
        c.arg = std::make_shared<const Json>(a);
    }
    if (j.contains("argObject")) {
        if (!FieldTraits<Ref<GameObject>>::fromJson(c.argObject, j["argObject"], ctx, e)) return false;
        c.hasArgObject = true;
    }
    v = std::move(c);
    return true;
}

Json FieldTraits<UiCall>::toJson(const UiCall& v) {
    Json j = Json::object();
    j["target"] = FieldTraits<Ref<GameObject>>::toJson(v.target);
    j["component"] = v.component;
    j["operation"] = v.operation;
    j["arg"] = v.arg ? *v.arg : Json(nullptr);
    if (v.hasArgObject) j["argObject"] = FieldTraits<Ref<GameObject>>::toJson(v.argObject);
    return j;
}

void FieldTraits<UiCall>::copy(UiCall& d, const UiCall& s, CopyContext& ctx) {
    FieldTraits<Ref<GameObject>>::copy(d.target, s.target, ctx);
    d.component = s.component;
    d.operation = s.operation;
    // The copies share one value, which is fine as the Json behind the pointer is const.
    d.arg = s.arg;
    FieldTraits<Ref<GameObject>>::copy(d.argObject, s.argObject, ctx);
    d.hasArgObject = s.hasArgObject;
}

}  // namespace kz
