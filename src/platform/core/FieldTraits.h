#pragma once
// How field values read from and write to JSON, for the sources that define a field type's
// table (KZ_FIELD_TYPE_FROM_TRAITS) or read and write fields themselves. Components that only
// declare their fields include platform/core/Reflection.h and never see this.
//
// FieldTraits<F> says it for one type: kind(), fromJson (a failed read leaves the value as it
// was and says why), toJson and copy. The engine's own are here: numbers, bools, text,
// vectors, colours, rotations and object references; enums, lists, maps and references to
// components are built from their items (FieldTypes.cpp).
#include "platform/core/Json.h"
#include "platform/core/Reflection.h"

#include <cmath>
#include <limits>
#include <map>

namespace kz {

namespace fieldio {
inline std::string typeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "a value";
    }
}
inline bool fail(std::string& err, const char* want, const Json& j) {
    // Appended piece by piece: GCC 12 warns falsely (-Warray-bounds) on "a" + b + c here.
    err = "expected ";
    err += want;
    err += ", got ";
    err += typeName(j);
    return false;
}
bool floats(const Json& j, float* out, size_t n, std::string& err, const char* want);
}  // namespace fieldio

template <>
struct FieldTraits<bool> {
    static const char* kind() { return "bool"; }
    static bool fromJson(bool& v, const Json& j, LoadContext&, std::string& e) {
        if (!j.is_boolean()) return fieldio::fail(e, "true or false", j);
        v = j.get<bool>();
        return true;
    }
    static Json toJson(bool v) { return v; }
    static void copy(bool& d, bool s, CopyContext&) { d = s; }
};

template <typename I>
struct FieldTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static const char* kind() { return "int"; }
    static bool fromJson(I& v, const Json& j, LoadContext&, std::string& e) {
        if (!j.is_number_integer() && !j.is_number_unsigned()) return fieldio::fail(e, "an integer", j);
        long long x = j.is_number_unsigned() ? static_cast<long long>(j.get<unsigned long long>()) : j.get<long long>();
        if (x < static_cast<long long>(std::numeric_limits<I>::min()) ||
            x > static_cast<long long>(std::numeric_limits<I>::max())) {
            e = "integer " + std::to_string(x) + " is out of range";
            return false;
        }
        v = static_cast<I>(x);
        return true;
    }
    static Json toJson(I v) { return v; }
    static void copy(I& d, I s, CopyContext&) { d = s; }
};

template <typename F>
struct FieldTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static const char* kind() { return "float"; }
    static bool fromJson(F& v, const Json& j, LoadContext&, std::string& e) {
        if (!j.is_number()) return fieldio::fail(e, "a number", j);
        const double d = j.get<double>();
        // Converting a number beyond the type's range is undefined; refuse it instead.
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<F>::max()))) {
            e = "number " + j.dump() + " is out of range";
            return false;
        }
        v = static_cast<F>(d);
        return true;
    }
    static Json toJson(F v) {
        if (!std::isfinite(v)) return nullptr;
        return v;
    }
    static void copy(F& d, F s, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
    static const char* kind() { return "string"; }
    static bool fromJson(std::string& v, const Json& j, LoadContext&, std::string& e) {
        if (!j.is_string()) return fieldio::fail(e, "a string", j);
        v = j.get<std::string>();
        return true;
    }
    static Json toJson(const std::string& v) { return v; }
    static void copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Vec2> {
    static const char* kind() { return "vec2"; }
    static bool fromJson(Vec2& v, const Json& j, LoadContext&, std::string& e) {
        return fieldio::floats(j, &v.x, 2, e, "a list of 2 numbers");
    }
    static Json toJson(const Vec2& v) { return Json::array({v.x, v.y}); }
    static void copy(Vec2& d, const Vec2& s, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Vec3> {
    static const char* kind() { return "vec3"; }
    static bool fromJson(Vec3& v, const Json& j, LoadContext&, std::string& e) {
        return fieldio::floats(j, &v.x, 3, e, "a list of 3 numbers");
    }
    static Json toJson(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static void copy(Vec3& d, const Vec3& s, CopyContext&) { d = s; }
};

template <>
struct FieldTraits<Vec4> {
    static const char* kind() { return "vec4"; }
    static bool fromJson(Vec4& v, const Json& j, LoadContext&, std::string& e) {
        return fieldio::floats(j, &v.x, 4, e, "a list of 4 numbers");
    }
    static Json toJson(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
    static void copy(Vec4& d, const Vec4& s, CopyContext&) { d = s; }
};

// Rotations are written as Euler degrees [x, y, z].
template <>
struct FieldTraits<Quat> {
    static const char* kind() { return "rotation"; }
    static bool fromJson(Quat& v, const Json& j, LoadContext&, std::string& e) {
        Vec3 d;
        if (!fieldio::floats(j, &d.x, 3, e, "Euler degrees [x, y, z]")) return false;
        v = quatFromEuler(d);
        return true;
    }
    static Json toJson(const Quat& v) {
        Vec3 d = eulerFromQuat(v);
        return Json::array({d.x, d.y, d.z});
    }
    static void copy(Quat& d, const Quat& s, CopyContext&) { d = s; }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
    static const char* kind() { return "color"; }
    static bool fromJson(Color& v, const Json& j, LoadContext&, std::string& e);
    static Json toJson(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
    static void copy(Color& d, const Color& s, CopyContext&) { d = s; }
};

// Reference to an object of the same file ("#id") or a template ("@Name"); null for none.
template <>
struct FieldTraits<Ref<GameObject>> {
    static const char* kind() { return "object"; }
    static bool fromJson(Ref<GameObject>& v, const Json& j, LoadContext& ctx, std::string& e) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        if (!j.is_string()) return fieldio::fail(e, "an object reference \"#id\" or \"@Template\"", j);
        if (!ctx.resolveObject) return e = "object references cannot be set here", false;
        GameObject* go = ctx.resolveObject(j.get<std::string>(), e);
        if (!go) return false;
        v = Ref<GameObject>(go);
        return true;
    }
    static Json toJson(const Ref<GameObject>& v) {
        if (!v) return nullptr;
        return v->path();
    }
    static void copy(Ref<GameObject>& d, const Ref<GameObject>& s, CopyContext& ctx) {
        GameObject* g = s.get();
        d = g ? Ref<GameObject>(static_cast<GameObject*>(ctx.remap(g))) : Ref<GameObject>();
    }
};

// The table of a field type from its FieldTraits: KZ_FIELD_TYPE_FROM_TRAITS(F) in the source
// file of a type declared with KZ_FIELD_TYPE(F), inside namespace kz.
template <typename F>
FieldOps traitsFieldOps() {
    FieldOps o;
    o.kind = FieldTraits<F>::kind();
    o.get = [](const FieldOps&, const void* v) -> Json { return FieldTraits<F>::toJson(*static_cast<const F*>(v)); };
    o.set = [](const FieldOps&, void* v, const Json& j, LoadContext& ctx, std::string& e) {
        return FieldTraits<F>::fromJson(*static_cast<F*>(v), j, ctx, e);
    };
    o.copy = [](const FieldOps&, void* d, const void* s, CopyContext& ctx) {
        FieldTraits<F>::copy(*static_cast<F*>(d), *static_cast<const F*>(s), ctx);
    };
    return o;
}
#define KZ_FIELD_TYPE_FROM_TRAITS(...)                                   \
    const ::kz::FieldOps& FieldType<__VA_ARGS__>::ops() {                \
        static const ::kz::FieldOps o = ::kz::traitsFieldOps<__VA_ARGS__>(); \
        return o;                                                        \
    }

// A value of any field type read, written and copied through its table, for field types made
// of others (a bound call holds an object reference, a decal group a material).
template <typename F>
bool readField(F& v, const Json& j, LoadContext& ctx, std::string& error) {
    const FieldOps& o = FieldType<F>::ops();
    return o.set(o, &v, j, ctx, error);
}
template <typename F>
Json writeField(const F& v) {
    const FieldOps& o = FieldType<F>::ops();
    return o.get(o, &v);
}
template <typename F>
void copyField(F& dst, const F& src, CopyContext& ctx) {
    const FieldOps& o = FieldType<F>::ops();
    o.copy(o, &dst, &src, ctx);
}

}  // namespace kz
