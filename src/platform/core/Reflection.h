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
#include "platform/core/JsonFwd.h"
#include "platform/core/Math.h"
#include "platform/core/Value.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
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

// How the values of one field type are read from scene data, written to the dump and copied:
// one table per type, shared by every field of that type. The functions take the value's
// address, so a field costs a pointer to its type's table and none of the JSON code is
// compiled where components declare their fields (see FieldTraits.h for the other side).
struct FieldOps {
    std::string kind;
    Json (*get)(const FieldOps& self, const void* value) = nullptr;
    bool (*set)(const FieldOps& self, void* value, const Json& j, LoadContext& ctx, std::string& error) = nullptr;
    void (*copy)(const FieldOps& self, void* dst, const void* src, CopyContext& ctx) = nullptr;
    const FieldOps* item = nullptr;  // lists and maps: the table of their items
    const void* shape = nullptr;     // lists, maps, enums, component references: see fieldshape
};

// FieldType<F>::ops() is the table of field type F. Number, text, vector, colour, rotation and
// object reference types have theirs in the engine; enums, lists, maps and references to
// components get theirs from what they hold. A type of its own declares its table next to the
// type with KZ_FIELD_TYPE(F) and defines it in its source file from FieldTraits<F> with
// KZ_FIELD_TYPE_FROM_TRAITS(F) (FieldTraits.h).
template <typename F, typename Enable = void>
struct FieldType;

// The reading and writing of one field type in JSON terms (FieldTraits.h).
template <typename T, typename Enable = void>
struct FieldTraits;

#define KZ_FIELD_TYPE(...)                     \
    template <>                                \
    struct FieldType<__VA_ARGS__> {            \
        static const ::kz::FieldOps& ops();    \
    }

KZ_FIELD_TYPE(bool);
KZ_FIELD_TYPE(float);
KZ_FIELD_TYPE(double);
KZ_FIELD_TYPE(std::string);
KZ_FIELD_TYPE(Vec2);
KZ_FIELD_TYPE(Vec3);
KZ_FIELD_TYPE(Vec4);
KZ_FIELD_TYPE(Quat);
KZ_FIELD_TYPE(Color);
KZ_FIELD_TYPE(Ref<GameObject>);

// What the shared tables of enums, lists, maps and component references need to know of the
// C++ type at hand; each holds plain functions made per type here, without JSON.
namespace fieldshape {
struct Integer {
    long long (*read)(const void* value);
    void (*write)(void* value, long long v);
};
// An enum; with names when scene data writes it by name (NamedEnum.h).
struct Enum {
    Integer integer;
    std::vector<std::pair<long long, const char*>> names;
};
struct List {
    size_t (*size)(const void* list);
    void (*resize)(void* list, size_t n);
    void* (*at)(void* list, size_t i);
    const void* (*atConst)(const void* list, size_t i);
    void* (*make)();                      // an empty list of the type
    void (*destroy)(void* list);          // one from make
    void (*take)(void* dst, void* from);  // moves a made list into a field
};
struct Map {
    void (*clear)(void* map);
    void* (*insert)(void* map, const std::string& key);  // the value under key, made if missing
    void (*each)(const void* map, void (*visit)(void* env, const std::string& key, const void* value), void* env);
    void* (*make)();
    void (*destroy)(void* map);
    void (*take)(void* dst, void* from);
};
struct ComponentRef {
    std::type_index type;                      // the component type referred to
    Component* (*get)(const void* ref);        // the live target or null
    Component* (*find)(GameObject& object);    // the object's component of the type, or null
    void (*assign)(void* ref, Object* target);  // null resets
};

template <typename I>
Integer integer() {
    return {[](const void* v) { return static_cast<long long>(*static_cast<const I*>(v)); },
            [](void* v, long long x) { *static_cast<I*>(v) = static_cast<I>(x); }};
}

template <typename L>
List list() {
    return {[](const void* l) { return static_cast<const L*>(l)->size(); },
            [](void* l, size_t n) { static_cast<L*>(l)->resize(n); },
            [](void* l, size_t i) -> void* { return &(*static_cast<L*>(l))[i]; },
            [](const void* l, size_t i) -> const void* { return &(*static_cast<const L*>(l))[i]; },
            []() -> void* { return new L(); },
            [](void* l) { delete static_cast<L*>(l); },
            [](void* d, void* s) { *static_cast<L*>(d) = std::move(*static_cast<L*>(s)); }};
}
}  // namespace fieldshape

// The shared tables the engine builds from a shape (FieldTypes.cpp).
const FieldOps& integerFieldOps(unsigned size, bool isSigned);
FieldOps enumFieldOps(fieldshape::Enum shape);  // keeps the shape
FieldOps listFieldOps(std::string kind, const fieldshape::List& shape, const FieldOps& item);
FieldOps mapFieldOps(std::string kind, const fieldshape::Map& shape, const FieldOps& item);
FieldOps componentRefFieldOps(const fieldshape::ComponentRef& shape);

template <typename I>
struct FieldType<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static const FieldOps& ops() { return integerFieldOps(sizeof(I), std::is_signed_v<I>); }
};

// Enums without names of their own are written as integers.
template <typename E>
struct FieldType<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const FieldOps& ops() {
        static const FieldOps o = enumFieldOps({fieldshape::integer<E>(), {}});
        return o;
    }
};

template <typename E>
struct FieldType<std::vector<E>> {
    static const FieldOps& ops() {
        static const fieldshape::List shape = fieldshape::list<std::vector<E>>();
        static const FieldOps o = listFieldOps("", shape, FieldType<E>::ops());
        return o;
    }
};

// A map from names to values: a JSON object in scene data, kept in name order.
template <typename E>
struct FieldType<std::map<std::string, E, std::less<>>> {
    using M = std::map<std::string, E, std::less<>>;
    static const FieldOps& ops() {
        static const fieldshape::Map shape{
            [](void* m) { static_cast<M*>(m)->clear(); },
            [](void* m, const std::string& k) -> void* { return &(*static_cast<M*>(m))[k]; },
            [](const void* m, void (*visit)(void*, const std::string&, const void*), void* env) {
                for (auto& [k, v] : *static_cast<const M*>(m)) visit(env, k, &v);
            },
            []() -> void* { return new M(); },
            [](void* m) { delete static_cast<M*>(m); },
            [](void* d, void* s) { *static_cast<M*>(d) = std::move(*static_cast<M*>(s)); }};
        static const FieldOps o = mapFieldOps("", shape, FieldType<E>::ops());
        return o;
    }
};

// A reference to a component: scene data names the object ("#id"); its first component of the
// type is taken.
template <typename T>
struct FieldType<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static const FieldOps& ops() {
        static const fieldshape::ComponentRef shape{
            std::type_index(typeid(T)),
            [](const void* r) -> Component* { return static_cast<const Ref<T>*>(r)->get(); },
            [](GameObject& g) -> Component* { return g.getComponent<T>(); },
            [](void* r, Object* target) {
                *static_cast<Ref<T>*>(r) = target ? Ref<T>(static_cast<T*>(target)) : Ref<T>();
            }};
        static const FieldOps o = componentRefFieldOps(shape);
        return o;
    }
};

// One field of a component type: its name, its type's table and where it sits.
struct FieldInfo {
    std::string name;
    std::string kind;
    bool configured = true;  // loaded from scene data and copied; false: working state, dumped only
    const FieldOps* type = nullptr;

    Json get(const Component& c) const;
    bool set(Component& c, const Json& j, LoadContext& ctx, std::string& error) const;
    void copy(Component& dst, const Component& src, CopyContext& ctx) const;
    // The field's value in component c.
    void* at(Component& c) const { return locate(*this, c); }
    const void* at(const Component& c) const { return locate(*this, const_cast<Component&>(c)); }

    // Where the field is: the member pointer kept as bytes, and the function of the declaring
    // type that applies it to a component.
    void* (*locate)(const FieldInfo& self, Component& c) = nullptr;
    alignas(std::max_align_t) unsigned char member[16] = {};
    // A bounded number: the bounds kept as bytes (FieldRange<F>), the test against them and
    // the size of the value.
    bool (*within)(const void* value, const void* bounds) = nullptr;
    alignas(std::max_align_t) unsigned char bounds[16] = {};
    unsigned char valueSize = 0;
    // Called after each write past the type's setters (afterFieldWrites), in order.
    void (*after[2])(Component& c) = {nullptr, nullptr};
};

struct OpInfo {
    std::string name;
    int arity = 0;
    std::string argKind;

    bool call(Component& c, const Arg& arg, std::string& error) const { return invoke(*this, c, arg, error); }

    // The member function kept as bytes, and the function of the declaring type that calls it.
    bool (*invoke)(const OpInfo& self, Component& c, const Arg& arg, std::string& error) = nullptr;
    alignas(std::max_align_t) unsigned char method[16] = {};
};

struct ClassValueInfo {
    std::string name;
    const FieldOps* type = nullptr;
    void* address = nullptr;  // the static itself, for classValue<V>
    std::type_index cppType = typeid(void);
    // The value it had when the type was registered, and how to put it back.
    std::shared_ptr<const void> initial;
    void (*assign)(void* dst, const void* src) = nullptr;

    Json get() const;
    bool set(const Json& j, std::string& error) const;
    void reset() const { assign(address, initial.get()); }
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    unsigned id = 0;  // registration order, dense
    // Whether a component is of this type or derived from it.
    bool (*matches)(const Component&) = nullptr;
    std::unique_ptr<Component> (*create)() = nullptr;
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

// The message of an operation called with an argument it cannot take.
bool opArgumentRefused(const OpInfo& op, const Arg& arg, std::string& error);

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
        static_assert(sizeof(range) <= sizeof(FieldInfo::bounds));
        add(std::move(name), member, true);
        FieldInfo& f = info_.fields.back();
        std::memcpy(f.bounds, &range, sizeof range);
        f.valueSize = sizeof(F);
        f.within = [](const void* value, const void* bounds) {
            const F v = *static_cast<const F*>(value);
            const auto* r = static_cast<const FieldRange<F>*>(bounds);
            return v >= r->min && v <= r->max;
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
        OpInfo& o = addOp(std::move(name), fn, 0, "");
        o.invoke = [](const OpInfo& self, Component& c, const Arg&, std::string&) {
            R (C::*m)();
            std::memcpy(&m, self.method, sizeof m);
            (static_cast<T&>(c).*m)();
            return true;
        };
        return *this;
    }
    template <typename C, typename R, typename A>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(std::string name, R (C::*fn)(A)) {
        OpInfo& o = addOp(std::move(name), fn, 1, argKindName<A>());
        o.invoke = [](const OpInfo& self, Component& c, const Arg& arg, std::string& err) {
            std::decay_t<A> v{};
            if (!argTo(arg, v)) return opArgumentRefused(self, arg, err);
            R (C::*m)(A);
            std::memcpy(&m, self.method, sizeof m);
            (static_cast<T&>(c).*m)(v);
            return true;
        };
        return *this;
    }

    // Calls after(component) whenever one of the fields added so far is written past the
    // type's setters (scene data, an animation, a script), so the component can take the new
    // value up as its setter would. `after` is a lambda without captures.
    template <typename F>
    TypeBuilder& afterFieldWrites(F) {
        static_assert(std::is_empty_v<F> && std::is_default_constructible_v<F>,
                      "afterFieldWrites takes a lambda without captures");
        void (*call)(Component&) = [](Component& c) { F{}(static_cast<T&>(c)); };
        for (FieldInfo& f : info_.fields) {
            auto* slot = !f.after[0] ? &f.after[0] : !f.after[1] ? &f.after[1] : nullptr;
            if (KZ_CHECK(slot, info_.name + "." + f.name + " has more than two afterFieldWrites")) *slot = call;
        }
        return *this;
    }

    // A class-wide (static) value, shown in the dump and settable by the runner. Its value now
    // is its default: each engine starts with it.
    template <typename F>
    TypeBuilder& classWide(std::string name, F* var) {
        ClassValueInfo v;
        v.name = std::move(name);
        v.type = &FieldType<F>::ops();
        v.address = var;
        v.cppType = std::type_index(typeid(F));
        v.initial = std::make_shared<const F>(*var);
        v.assign = [](void* dst, const void* src) { *static_cast<F*>(dst) = *static_cast<const F*>(src); };
        info_.classValues.push_back(std::move(v));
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
        static_assert(sizeof(member) <= sizeof(FieldInfo::member));
        FieldInfo f;
        f.name = std::move(name);
        f.type = &FieldType<F>::ops();
        f.kind = f.type->kind;
        f.configured = configured;
        std::memcpy(f.member, &member, sizeof member);
        f.locate = [](const FieldInfo& self, Component& c) -> void* {
            F C::*m;
            std::memcpy(&m, self.member, sizeof m);
            return &(static_cast<T&>(c).*m);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <typename M>
    OpInfo& addOp(std::string name, M fn, int arity, std::string argKind) {
        static_assert(sizeof(fn) <= sizeof(OpInfo::method));
        OpInfo o;
        o.name = std::move(name);
        o.arity = arity;
        o.argKind = std::move(argKind);
        std::memcpy(o.method, &fn, sizeof fn);
        info_.ops.push_back(std::move(o));
        return info_.ops.back();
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
