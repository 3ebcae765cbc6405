#pragma once
// Field types that scene data can set: numbers, text, vectors, colours, rotations, enums,
// references to objects and components, and lists of any of these.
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

template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const char* kind() { return "enum"; }
    static bool fromJson(E& v, const Json& j, LoadContext&, std::string& e) {
        if (!j.is_number_integer()) return fieldio::fail(e, "an integer", j);
        v = static_cast<E>(j.get<long long>());
        return true;
    }
    static Json toJson(E v) { return static_cast<long long>(v); }
    static void copy(E& d, E s, CopyContext&) { d = s; }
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

// Reference to a component: "#id" names the object; its first component of the type is taken.
template <typename T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static const char* kind() { return "component"; }
    static bool fromJson(Ref<T>& v, const Json& j, LoadContext& ctx, std::string& e) {
        Ref<GameObject> go;
        if (!FieldTraits<Ref<GameObject>>::fromJson(go, j, ctx, e)) return false;
        if (!go) {
            v.reset();
            return true;
        }
        T* c = go->getComponent<T>();
        if (!c) {
            const TypeInfo* t = registry().of<T>();
            e = "object \"" + j.get<std::string>() + "\" has no " + (t ? t->name : std::string("such")) + " component";
            return false;
        }
        v = Ref<T>(c);
        return true;
    }
    static Json toJson(const Ref<T>& v) {
        if (!v) return nullptr;
        return v->gameObject().path();
    }
    static void copy(Ref<T>& d, const Ref<T>& s, CopyContext& ctx) {
        T* c = s.get();
        d = c ? Ref<T>(static_cast<T*>(ctx.remap(c))) : Ref<T>();
    }
};

template <typename E>
struct FieldTraits<std::vector<E>> {
    static const char* kind() {
        static const std::string k = std::string("list of ") + FieldTraits<E>::kind();
        return k.c_str();
    }
    static bool fromJson(std::vector<E>& v, const Json& j, LoadContext& ctx, std::string& e) {
        if (!j.is_array()) return fieldio::fail(e, "a list", j);
        std::vector<E> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldTraits<E>::fromJson(out[i], j[i], ctx, e)) {
                e = "item " + std::to_string(i) + ": " + e;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    static Json toJson(const std::vector<E>& v) {
        Json a = Json::array();
        for (auto& x : v) a.push_back(FieldTraits<E>::toJson(x));
        return a;
    }
    static void copy(std::vector<E>& d, const std::vector<E>& s, CopyContext& ctx) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<E>::copy(d[i], s[i], ctx);
    }
};

// A map from names to values: a JSON object in scene data, kept in name order.
template <typename E>
struct FieldTraits<std::map<std::string, E, std::less<>>> {
    static const char* kind() {
        static const std::string k = std::string("map of ") + FieldTraits<E>::kind();
        return k.c_str();
    }
    static bool fromJson(std::map<std::string, E, std::less<>>& v, const Json& j, LoadContext& ctx, std::string& e) {
        if (!j.is_object()) return fieldio::fail(e, "an object of named values", j);
        std::map<std::string, E, std::less<>> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!FieldTraits<E>::fromJson(out[it.key()], *it, ctx, e)) {
                e = "\"" + it.key() + "\": " + e;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    static Json toJson(const std::map<std::string, E, std::less<>>& v) {
        Json o = Json::object();
        for (auto& [k, x] : v) o[k] = FieldTraits<E>::toJson(x);
        return o;
    }
    static void copy(std::map<std::string, E, std::less<>>& d, const std::map<std::string, E, std::less<>>& s,
                     CopyContext& ctx) {
        d.clear();
        for (auto& [k, x] : s) FieldTraits<E>::copy(d[k], x, ctx);
    }
};

}  // namespace kz
