#pragma once
// Events of UI widgets (a button's click, a slider's value change). Code adds listeners;
// scene data binds calls of named operations:
//   "onClick": [{"target": "#loader", "component": "SceneLoader", "operation": "MainSc"}]
// "target" defaults to the widget's own object, "component" to the first component that has
// the operation, and "arg" to the event's own value (a slider's value) when the operation takes
// one. "argObject": "#id" passes an object of the file instead (a panel to open). The object's
// own "SetActive" is bound with "component": "GameObject" and a bool "arg" (a tab shows its
// page). Bound calls run first, then code listeners, in the order they were added.
#include "platform/core/GameObject.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace kz {

struct UiCall {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    std::shared_ptr<const Json> arg;  // none (or null): the event's value; else the value to pass
    Ref<GameObject> argObject;  // passed instead of arg when set
    bool hasArgObject = false;  // (an argObject that is gone passes none)

    // Runs the call from the widget on `self`; failures are logged.
    void run(GameObject& self, const Arg& eventValue) const;
};

template <>
struct FieldTraits<UiCall> {
    static const char* kind() { return "bound call"; }
    static bool fromJson(UiCall& v, const Json& j, LoadContext& ctx, std::string& e);
    static Json toJson(const UiCall& v);
    static void copy(UiCall& d, const UiCall& s, CopyContext& ctx);
};
KZ_FIELD_TYPE(UiCall);

template <typename A>
struct UiListener {
    using type = std::function<void(A)>;
};
template <>
struct UiListener<void> {
    using type = std::function<void()>;
};

template <typename A = void>
class UiEvent {
public:
    using Listener = typename UiListener<A>::type;

    int addListener(Listener l) {
        listeners_.push_back({++nextId_, std::move(l)});
        return nextId_;
    }
    void removeListener(int id) { std::erase_if(listeners_, [id](const auto& p) { return p.first == id; }); }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size() + calls.size(); }

    void invoke(GameObject& self)
        requires std::is_void_v<A>
    {
        Ref<GameObject> alive(&self);
        for (const UiCall& c : calls)
            if (alive) c.run(self, {});
        auto copy = listeners_;  // a listener may add or remove listeners
        for (auto& [id, l] : copy) l();
    }
    template <typename V>
        requires(!std::is_void_v<A> && std::is_same_v<V, A>)
    void invoke(GameObject& self, V value) {
        Ref<GameObject> alive(&self);
        for (const UiCall& c : calls)
            if (alive) c.run(self, Arg(value));
        auto copy = listeners_;
        for (auto& [id, l] : copy) l(value);
    }

    std::vector<UiCall> calls;  // bound in scene data

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 0;
};

// Scene data binds an event to a list of calls.
template <typename A>
struct FieldType<UiEvent<A>> {
    static const FieldOps& ops() {
        using E = UiEvent<A>;
        static const fieldshape::List shape{
            [](const void* e) { return static_cast<const E*>(e)->calls.size(); },
            [](void* e, size_t n) { static_cast<E*>(e)->calls.resize(n); },
            [](void* e, size_t i) -> void* { return &static_cast<E*>(e)->calls[i]; },
            [](const void* e, size_t i) -> const void* { return &static_cast<const E*>(e)->calls[i]; },
            []() -> void* { return new E(); },
            [](void* e) { delete static_cast<E*>(e); },
            [](void* d, void* s) { static_cast<E*>(d)->calls = std::move(static_cast<E*>(s)->calls); }};
        static const FieldOps o = listFieldOps("list of bound calls", shape, FieldType<UiCall>::ops());
        return o;
    }
};

}  // namespace kz
