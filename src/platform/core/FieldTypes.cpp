// The tables of the engine's own field types, and the shared tables that enums, lists, maps
// and references to components are built from.
#include "platform/core/FieldTraits.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace kz {

KZ_FIELD_TYPE_FROM_TRAITS(bool)
KZ_FIELD_TYPE_FROM_TRAITS(float)
KZ_FIELD_TYPE_FROM_TRAITS(double)
KZ_FIELD_TYPE_FROM_TRAITS(std::string)
KZ_FIELD_TYPE_FROM_TRAITS(Vec2)
KZ_FIELD_TYPE_FROM_TRAITS(Vec3)
KZ_FIELD_TYPE_FROM_TRAITS(Vec4)
KZ_FIELD_TYPE_FROM_TRAITS(Quat)
KZ_FIELD_TYPE_FROM_TRAITS(Color)
KZ_FIELD_TYPE_FROM_TRAITS(Ref<GameObject>)

const FieldOps& integerFieldOps(unsigned size, bool isSigned) {
    // Integers of one size and signedness read and write alike, whatever their C++ name.
    static const FieldOps i8 = traitsFieldOps<std::int8_t>(), u8 = traitsFieldOps<std::uint8_t>(),
                          i16 = traitsFieldOps<std::int16_t>(), u16 = traitsFieldOps<std::uint16_t>(),
                          i32 = traitsFieldOps<std::int32_t>(), u32 = traitsFieldOps<std::uint32_t>(),
                          i64 = traitsFieldOps<std::int64_t>(), u64 = traitsFieldOps<std::uint64_t>();
    // Sizes 1, 2 and 4 have their own tables and every other size lands on the 64-bit pair, so the
    // caller must pass the integer's real size.
    switch (size) {
        case 1: return isSigned ? i8 : u8;
        case 2: return isSigned ? i16 : u16;
        case 4: return isSigned ? i32 : u32;
        default: return isSigned ? i64 : u64;
    }
}

// Picks one of two JSON forms when the table is built: a plain integer if the shape has no names,
// otherwise a name. The callbacks capture nothing; each gets the table as self and casts its shape
// back to Enum, so shape must point to exactly that type.
FieldOps enumFieldOps(fieldshape::Enum shape) {
    FieldOps o;
    o.kind = "enum";
    o.shape = new fieldshape::Enum(std::move(shape));  // one per enum type, kept for the program
    o.copy = [](const FieldOps& self, void* d, const void* s, CopyContext&) {
        auto& integer = static_cast<const fieldshape::Enum*>(self.shape)->integer;
        integer.write(d, integer.read(s));
    };
    // Reads the stored shape, since the parameter was moved from above.
    if (static_cast<const fieldshape::Enum*>(o.shape)->names.empty()) {
        o.get = [](const FieldOps& self, const void* v) -> Json {
            return static_cast<const fieldshape::Enum*>(self.shape)->integer.read(v);
        };
        o.set = [](const FieldOps& self, void* v, const Json& j, LoadContext&, std::string& e) {
            // A number written with a fraction, even 2.0, is floating point to the JSON library
            // and is refused.
            if (!j.is_number_integer()) return fieldio::fail(e, "an integer", j);
            static_cast<const fieldshape::Enum*>(self.shape)->integer.write(v, j.get<long long>());
            return true;
        };
        return o;
    }
    // Written by name; an index is accepted too.
    o.get = [](const FieldOps& self, const void* v) -> Json {
        const auto& shape = *static_cast<const fieldshape::Enum*>(self.shape);
        const long long x = shape.integer.read(v);
        // The first entry with the value wins: if A and B both stand for 0, then 0 is written as
        // A, though set accepts either name.
        for (const auto& [value, name] : shape.names)
            if (value == x) return name;
        return "?";
    };
    o.set = [](const FieldOps& self, void* v, const Json& j, LoadContext&, std::string& e) {
        const auto& shape = *static_cast<const fieldshape::Enum*>(self.shape);
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            for (const auto& [value, name] : shape.names)
                if (s == name) return shape.integer.write(v, value), true;
            std::string list;
            for (const auto& [value, name] : shape.names) list += std::string(list.empty() ? "" : ", ") + name;
            e = "\"" + s + "\" is not one of " + list;
            return false;
        }
        if (j.is_number_integer()) {
            const long long i = j.get<long long>();
            // The number is matched against the values, not the positions: with Low = 1 and High =
            // 4, 4 selects High and 2 fails with "no value 2".
            for (const auto& [value, name] : shape.names)
                if (value == i) return shape.integer.write(v, value), true;
            e = "no value " + std::to_string(i);
            return false;
        }
        return fieldio::fail(e, "a name", j);
    };
    return o;
}

namespace {
// A list or map under construction, freed unless it was taken.
template <typename Shape>
struct Made {
    // Must stay declared before value, whose initialiser calls shape.make().
    const Shape& shape;
    void* value = shape.make();
    // Runs after a successful take as well, since nothing resets value, so take must leave behind
    // an object that destroy can still handle. Copying a Made would destroy the same object twice.
    ~Made() { shape.destroy(value); }
};
}  // namespace

// Keeps only the addresses of shape and item, so both must outlive the table. An empty kind is
// built from the item's: items of kind "component" give "list of component".
FieldOps listFieldOps(std::string kind, const fieldshape::List& shape, const FieldOps& item) {
    FieldOps o;
    o.kind = kind.empty() ? "list of " + item.kind : std::move(kind);
    o.item = &item;
    o.shape = &shape;
    o.get = [](const FieldOps& self, const void* v) -> Json {
        const auto& shape = *static_cast<const fieldshape::List*>(self.shape);
        Json a = Json::array();
        for (size_t i = 0, n = shape.size(v); i < n; ++i) a.push_back(self.item->get(*self.item, shape.atConst(v, i)));
        return a;
    };
    o.set = [](const FieldOps& self, void* v, const Json& j, LoadContext& ctx, std::string& e) {
        const auto& shape = *static_cast<const fieldshape::List*>(self.shape);
        if (!j.is_array()) return fieldio::fail(e, "a list", j);
        // Built aside and taken whole, so a bad item leaves the list as it was.
        Made<fieldshape::List> out{shape};
        // Sized once, before any element address is taken, so filling one item does not move
        // another. An empty array is valid and yields an empty list.
        shape.resize(out.value, j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!self.item->set(*self.item, shape.at(out.value, i), j[i], ctx, e)) {
                // Each level adds its own prefix, so a bad value in nested lists reads "item 2:
                // item 0: ...", outermost position first and counted from 0.
                e = "item " + std::to_string(i) + ": " + e;
                return false;
            }
        }
        shape.take(v, out.value);
        return true;
    };
    o.copy = [](const FieldOps& self, void* d, const void* s, CopyContext& ctx) {
        const auto& shape = *static_cast<const fieldshape::List*>(self.shape);
        const size_t n = shape.size(s);
        // Must come before the loop, which writes into d by index. Unlike set, this works on the
        // destination in place.
        shape.resize(d, n);
        for (size_t i = 0; i < n; ++i) self.item->copy(*self.item, shape.at(d, i), shape.atConst(s, i), ctx);
    };
    return o;
}

FieldOps mapFieldOps(std::string kind, const fieldshape::Map& shape, const FieldOps& item) {
    FieldOps o;
    o.kind = kind.empty() ? "map of " + item.kind : std::move(kind);
    o.item = &item;
    o.shape = &shape;
    o.get = [](const FieldOps& self, const void* v) -> Json {
        const auto& shape = *static_cast<const fieldshape::Map*>(self.shape);
        // The callback captures nothing, so what it needs travels through the void pointer it
        // receives as p. Env lives on this stack frame and is read back once each has returned.
        struct Env {
            const FieldOps& item;
            Json out = Json::object();
        } env{*self.item};
        shape.each(
            v,
            [](void* p, const std::string& key, const void* value) {
                auto& env = *static_cast<Env*>(p);
                env.out[key] = env.item.get(env.item, value);
            },
            &env);
        // A member is not moved implicitly on return, so without std::move the whole JSON object
        // would be copied.
        return std::move(env.out);
    };
    o.set = [](const FieldOps& self, void* v, const Json& j, LoadContext& ctx, std::string& e) {
        const auto& shape = *static_cast<const fieldshape::Map*>(self.shape);
        if (!j.is_object()) return fieldio::fail(e, "an object of named values", j);
        Made<fieldshape::Map> out{shape};
        for (auto it = j.begin(); it != j.end(); ++it) {
            // insert gives the address of the entry's value, which the item's set then fills in
            // place. The entries go into out, so v keeps its old ones if any key fails.
            if (!self.item->set(*self.item, shape.insert(out.value, it.key()), *it, ctx, e)) {
                e = "\"" + it.key() + "\": " + e;
                return false;
            }
        }
        shape.take(v, out.value);
        return true;
    };
    o.copy = [](const FieldOps& self, void* d, const void* s, CopyContext& ctx) {
        const auto& shape = *static_cast<const fieldshape::Map*>(self.shape);
        // Entries of d that s lacks must not survive, so d is emptied first; s must therefore be a
        // different map.
        shape.clear(d);
        struct Env {
            const FieldOps& item;
            const fieldshape::Map& shape;
            void* dst;
            CopyContext& ctx;
        } env{*self.item, shape, d, ctx};
        shape.each(
            s,
            [](void* p, const std::string& key, const void* value) {
                auto& env = *static_cast<Env*>(p);
                env.item.copy(env.item, env.shape.insert(env.dst, key), value, env.ctx);
            },
            &env);
    };
    return o;
}

// A reference is written as the path of the object holding the component, without the component's
// type. Reading reverses this in two steps: resolve the object, then ask the shape for the
// component on it.
FieldOps componentRefFieldOps(const fieldshape::ComponentRef& shape) {
    FieldOps o;
    o.kind = "component";
    o.shape = &shape;
    o.get = [](const FieldOps& self, const void* v) -> Json {
        Component* c = static_cast<const fieldshape::ComponentRef*>(self.shape)->get(v);
        if (!c) return nullptr;
        return c->gameObject().path();
    };
    o.set = [](const FieldOps& self, void* v, const Json& j, LoadContext& ctx, std::string& e) {
        const auto& shape = *static_cast<const fieldshape::ComponentRef*>(self.shape);
        Ref<GameObject> go;
        if (!FieldTraits<Ref<GameObject>>::fromJson(go, j, ctx, e)) return false;
        // An empty reference is a valid value: it clears the field and succeeds without looking
        // for a component.
        if (!go) {
            shape.assign(v, nullptr);
            return true;
        }
        Component* c = shape.find(*go);
        if (!c) {
            // Looked up only to word the error; for a type the registry does not find, the message
            // ends in "has no such component".
            const TypeInfo* t = registry().find(shape.type);
            e = "object \"" + j.get<std::string>() + "\" has no " + (t ? t->name : std::string("such")) + " component";
            return false;
        }
        shape.assign(v, c);
        return true;
    };
    o.copy = [](const FieldOps& self, void* d, const void* s, CopyContext& ctx) {
        const auto& shape = *static_cast<const fieldshape::ComponentRef*>(self.shape);
        // A null reference is copied as null and never reaches remap; otherwise the context
        // chooses the component that d gets.
        Component* c = shape.get(s);
        shape.assign(d, c ? ctx.remap(c) : nullptr);
    };
    return o;
}

namespace fieldio {
bool floats(const Json& j, float* out, size_t n, std::string& err, const char* want) {
    if (!j.is_array() || j.size() != n) return fail(err, want, j);
    // Check every item before writing any: a failed set leaves the value as it was.
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return fail(err, want, j[i]);
        // The negated <= also refuses NaN, for which the comparison is false. 1e39 fails too: it
        // is above the float maximum of about 3.4e38, and the cast below would be undefined for
        // it.
        if (!(std::fabs(j[i].get<double>()) <= std::numeric_limits<float>::max())) {
            err = "number " + j[i].dump() + " is out of range";
            return false;
        }
    }
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(j[i].get<double>());
    return true;
}
}  // namespace fieldio

bool FieldTraits<Color>::fromJson(Color& v, const Json& j, LoadContext&, std::string& e) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (!parseHexColor(s, v)) return e = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"", false;
        return true;
    }
    // The fourth entry stays 1 when only three numbers are given, so [1, 0, 0] reads as opaque
    // red.
    float c[4] = {1, 1, 1, 1};
    if (j.is_array() && j.size() == 3) {
        if (!fieldio::floats(j, c, 3, e, "a colour [r, g, b] or [r, g, b, a]")) return false;
    } else if (!fieldio::floats(j, c, 4, e, "a colour [r, g, b] or [r, g, b, a]")) {
        return false;
    }
    v = {c[0], c[1], c[2], c[3]};
    return true;
}

}  // namespace kz
