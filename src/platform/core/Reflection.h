#pragma once
// The registry of component types: for each type its name, a factory, its fields in
// declaration order, its named operations and its class-wide values. Scene loading, copying,
// delayed calls by name, named messages, UI and animation bindings and the state dump all go
// through it.
//
// A component registers itself in its own source file, once:
//
//   void SplashScreen::reflect(kz::TypeBuilder<SplashScreen>& t) {
//       t.state("i", &SplashScreen::i).op("startGame", &SplashScreen::startGame);
//   }
//   KZ_REGISTER_COMPONENT(SplashScreen);
//
// Every program that links the library then knows the type (the libraries are linked whole),
// the game and the tests alike. Using a type that was never registered is a failed check
// naming it.
#include "platform/core/CallbackList.h"
#include "platform/core/Check.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentIndex.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Math.h"
#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace kz {

// Resolves references while a scene or template file is loaded.
struct LoadContext {
    // "#id" (an object of the same file) or "@Name" (a template); null with an error if unknown.
    std::function<GameObject*(std::string_view ref, std::string& error)> resolveObject;
    // An asset path relative to the content folder, checked to stay inside it.
    std::function<std::string(std::string_view path, std::string& error)> resolveAsset;
};

// Maps objects of a copied tree to their copies; anything outside the tree maps to itself.
struct CopyContext {
    std::function<Object*(Object*)> remap;
};

// How one field type reads from scene data, writes to the dump and copies. Specialise it for
// new field types (sounds, materials, ...) next to the type.
template <typename T, typename Enable = void>
struct FieldTraits;

struct FieldInfo {
    std::string name;
    std::string kind;
    bool configured = true;  // loaded from scene data and copied; false: working state, dumped only
    std::function<Json(const Component&)> get;
    std::function<bool(Component&, const Json&, LoadContext&, std::string& error)> set;
    std::function<void(Component& dst, const Component& src, CopyContext&)> copy;
};

struct OpInfo {
    std::string name;
    int arity = 0;
    std::string argKind;
    std::function<bool(Component&, const Arg&, std::string& error)> call;
};

struct ClassValueInfo {
    std::string name;
    std::function<Json()> get;
    std::function<bool(const Json&, std::string& error)> set;
    std::function<void()> reset;  // back to the value it had when the type was registered
    void* address = nullptr;      // the static itself, for classValue<V>
    std::type_index cppType = typeid(void);
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    unsigned id = 0;  // registration order, dense
    // Whether a component is of this type or derived from it.
    bool (*matches)(const Component&) = nullptr;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<ClassValueInfo> classValues;
    unsigned callbacks = 0;  // callbackBit of each loop callback the type overrides
    std::array<LoopRunner, kCallbackCount> loops{};  // the type's own loop of each of them

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

class Registry {
public:
    // Builds the type's entry (see KZ_REGISTER_COMPONENT, which calls this when the registry is
    // first used); a type added twice keeps its first entry.
    template <typename T>
    TypeInfo& add(std::string name);
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index t) const;
    template <typename T>
    const TypeInfo* of() const {
        return find(std::type_index(typeid(T)));
    }
    // In registration order (the declared types by name).
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

    // Every class-wide value back to what it was when its type was registered. An engine does
    // this as it starts, so nothing carries over from one engine (or test) to the next.
    void resetClassValues();

    // A class-wide value of another component type by the names it is registered with, for
    // code that must not depend on that type's subsystem (an enemy of combat adds to the
    // score of the shell). Null, with a failed check, for an unknown name or another type.
    template <typename V>
    V* classValue(std::string_view type, std::string_view name) {
        void* at = classValueAddress(type, name, std::type_index(typeid(V)));
        return static_cast<V*>(at);
    }

    // Types declared with KZ_REGISTER_COMPONENT, added in name order on first use.
    struct Declared {
        std::string name;
        std::type_index type;
        TypeInfo& (*add)(const std::string& name);
    };
    void addDeclared(std::vector<Declared> declared);
    // Adds a declared type now if it is still waiting (a base named by a type being built).
    void ensure(std::type_index type);

private:
    void* classValueAddress(std::string_view type, std::string_view name, std::type_index want);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::vector<Declared> waiting_;
};

// The registry, with every type declared so far added.
Registry& registry();

// Records a type for the registry (KZ_REGISTER_COMPONENT). Yields true.
bool declareComponentType(const char* name, std::type_index type, TypeInfo& (*add)(const std::string&));
template <typename T>
bool declareComponent(const char* name) {
    return declareComponentType(name, std::type_index(typeid(T)),
                                [](const std::string& n) -> TypeInfo& { return registry().add<T>(n); });
}

#define KZ_CONCAT_(a, b) a##b
#define KZ_CONCAT(a, b) KZ_CONCAT_(a, b)
// Registers component type T under the name scene files use for it (its class name).
#define KZ_REGISTER_COMPONENT(T) KZ_REGISTER_COMPONENT_AS(T, #T)
#define KZ_REGISTER_COMPONENT_AS(T, name) \
    [[maybe_unused]] static const bool KZ_CONCAT(kzRegistered_, __COUNTER__) = ::kz::declareComponent<T>(name)

// ---- argument conversion for operations ----
template <typename A>
bool argTo(const Arg& arg, A& out) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) {
        if (auto* v = std::get_if<bool>(&arg)) return out = *v, true;
    } else if constexpr (std::is_enum_v<D>) {
        if (auto* v = std::get_if<int>(&arg)) return out = static_cast<D>(*v), true;
    } else if constexpr (std::is_integral_v<D>) {
        if (auto* v = std::get_if<int>(&arg)) return out = static_cast<D>(*v), true;
        if (auto* v = std::get_if<float>(&arg)) return out = static_cast<D>(*v), true;
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* v = std::get_if<float>(&arg)) return out = static_cast<D>(*v), true;
        if (auto* v = std::get_if<int>(&arg)) return out = static_cast<D>(*v), true;
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (auto* v = std::get_if<std::string>(&arg)) return out = *v, true;
    } else if constexpr (std::is_same_v<D, GameObject*>) {
        if (auto* v = std::get_if<GameObject*>(&arg)) return out = *v, true;
    } else {
        static_assert(sizeof(D) == 0, "unsupported operation argument type");
    }
    return false;
}

template <typename A>
constexpr const char* argKindName() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) return "bool";
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return "int";
    else if constexpr (std::is_floating_point_v<D>) return "float";
    else if constexpr (std::is_same_v<D, std::string>) return "string";
    else return "object";
}

// Inclusive bounds of a number field (see TypeBuilder::field).
template <typename F>
struct FieldRange {
    F min, max;
};

template <typename T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A scene-configured field: read from scene data, copied with the object, dumped.
    template <typename C, typename F>
        requires std::is_base_of_v<C, T>
    TypeBuilder& field(std::string name, F C::*member) {
        return add(std::move(name), member, true);
    }
    // A scene-configured number with bounds that data cannot go past: a value outside them fails
    // the load (or the script's set) with the field's name, and the field keeps its value.
    template <typename C, typename F>
        requires std::is_base_of_v<C, T> && std::is_arithmetic_v<F>
    TypeBuilder& field(std::string name, F C::*member, FieldRange<F> range) {
        add(std::move(name), member, true);
        info_.fields.back().set = [member, range](Component& c, const Json& j, LoadContext& ctx, std::string& err) {
            F v{};
            if (!FieldTraits<F>::fromJson(v, j, ctx, err)) return false;
            if (!(v >= range.min && v <= range.max)) {
                err = Json(v).dump() + " is outside " + Json(range.min).dump() + " .. " + Json(range.max).dump();
                return false;
            }
            static_cast<T&>(c).*member = v;
            return true;
        };
        return *this;
    }
    // A working field: dumped (so tests and traces see it), not loaded or copied.
    template <typename C, typename F>
        requires std::is_base_of_v<C, T>
    TypeBuilder& state(std::string name, F C::*member) {
        return add(std::move(name), member, false);
    }

    template <typename C, typename R>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(std::string name, R (C::*fn)()) {
        info_.ops.push_back({std::move(name), 0, "", [fn](Component& c, const Arg&, std::string&) {
                                 (static_cast<T&>(c).*fn)();
                                 return true;
                             }});
        return *this;
    }
    template <typename C, typename R, typename A>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(std::string name, R (C::*fn)(A)) {
        info_.ops.push_back({name, 1, argKindName<A>(), [fn, name](Component& c, const Arg& arg, std::string& err) {
                                 std::decay_t<A> v{};
                                 if (!argTo(arg, v)) {
                                     err = "operation \"" + name + "\" wants a " + argKindName<A>() +
                                           " argument, got " + describe(arg);
                                     return false;
                                 }
                                 (static_cast<T&>(c).*fn)(v);
                                 return true;
                             }});
        return *this;
    }

    // Calls after(component) whenever one of the fields added so far is written past the
    // type's setters (scene data, an animation, a script), so the component can take the new
    // value up as its setter would.
    template <typename F>
    TypeBuilder& afterFieldWrites(F after) {
        for (FieldInfo& f : info_.fields)
            f.set = [set = std::move(f.set), after](Component& c, const Json& j, LoadContext& ctx, std::string& e) {
                if (!set(c, j, ctx, e)) return false;
                after(static_cast<T&>(c));
                return true;
            };
        return *this;
    }

    // A class-wide (static) value, shown in the dump and settable by the runner. Its value now
    // is its default: each engine starts with it.
    template <typename F>
    TypeBuilder& classWide(std::string name, F* var) {
        info_.classValues.push_back(
            {std::move(name), [var] { return FieldTraits<F>::toJson(*var); },
             [var](const Json& j, std::string& err) {
                 LoadContext ctx;
                 return FieldTraits<F>::fromJson(*var, j, ctx, err);
             },
             [var, initial = *var] { *var = initial; }, var, std::type_index(typeid(F))});
        return *this;
    }

    // Fields and operations of a registered base class come first, in its order.
    template <typename B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& base() {
        registry().ensure(std::type_index(typeid(B)));
        const TypeInfo* b = registry().of<B>();
        if (KZ_CHECK(b, info_.name + " takes the fields of a base type that is not registered")) {
            info_.fields.insert(info_.fields.end(), b->fields.begin(), b->fields.end());
            info_.ops.insert(info_.ops.end(), b->ops.begin(), b->ops.end());
        }
        return *this;
    }

private:
    template <typename C, typename F>
    TypeBuilder& add(std::string name, F C::*member, bool configured) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldTraits<F>::kind();
        f.configured = configured;
        f.get = [member](const Component& c) { return FieldTraits<F>::toJson(static_cast<const T&>(c).*member); };
        f.set = [member](Component& c, const Json& j, LoadContext& ctx, std::string& err) {
            return FieldTraits<F>::fromJson(static_cast<T&>(c).*member, j, ctx, err);
        };
        f.copy = [member](Component& d, const Component& s, CopyContext& ctx) {
            FieldTraits<F>::copy(static_cast<T&>(d).*member, static_cast<const T&>(s).*member, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeInfo& info_;
};

// The loop callbacks T overrides: its own member differs from Component's.
template <typename T>
constexpr unsigned overriddenCallbacks() {
    unsigned m = 0;
#define KZ_CALLBACK_OVERRIDDEN(name, function) \
    if constexpr (!std::is_same_v<decltype(&T::function), void (Component::*)()>) m |= callbackBit(Callback::name);
    KZ_LOOP_CALLBACKS(KZ_CALLBACK_OVERRIDDEN)
#undef KZ_CALLBACK_OVERRIDDEN
    return m;
}

template <typename T>
TypeInfo& Registry::add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered");
    if (const TypeInfo* existing = of<T>()) return const_cast<TypeInfo&>(*existing);
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cppType = std::type_index(typeid(T));
    info->id = static_cast<unsigned>(types_.size());
    info->matches = &ComponentIndex::matches<T>;
    info->create = [] { return std::unique_ptr<Component>(new T()); };
    info->callbacks = overriddenCallbacks<T>();
    info->loops = loopRunnersOf<T>(info->callbacks);
    TypeInfo& ref = *info;
    types_.push_back(std::move(info));
    if constexpr (requires(TypeBuilder<T>& b) { T::reflect(b); }) {
        TypeBuilder<T> b(ref);
        T::reflect(b);
    }
    return ref;
}

// Names the unregistered type in a failed check; yields the name to register it under so a
// Release build goes on.
std::string unregisteredComponent(const std::type_info& type);

template <typename T>
T* GameObject::addComponent() {
    const TypeInfo* t = registry().of<T>();
    if (!t) t = &registry().add<T>(unregisteredComponent(typeid(T)));
    return static_cast<T*>(addComponent(*t));
}

template <typename T>
T* Component::getComponent() const {
    return gameObject().getComponent<T>();
}

}  // namespace kz

#include "platform/core/FieldTraits.h"
