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
#include "platform/core/Json.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace kz {

struct UiCall {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    Json arg;  // null: none, or the event's value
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

template <typename A>
struct FieldTraits<UiEvent<A>> {
    static const char* kind() { return "list of bound calls"; }
    static bool fromJson(UiEvent<A>& v, const Json& j, LoadContext& ctx, std::string& e) {
        return FieldTraits<std::vector<UiCall>>::fromJson(v.calls, j, ctx, e);
    }
    static Json toJson(const UiEvent<A>& v) { return FieldTraits<std::vector<UiCall>>::toJson(v.calls); }
    static void copy(UiEvent<A>& d, const UiEvent<A>& s, CopyContext& ctx) {
        FieldTraits<std::vector<UiCall>>::copy(d.calls, s.calls, ctx);
    }
};

}  // namespace kz
