#pragma once
// Enum fields that scene data writes by name ("SolidColor") — an integer index is accepted
// too. A type opts in with an enumNames() overload and KZ_NAMED_ENUM_FIELD(Type).
#include "platform/core/Reflection.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kz {

template <typename E>
struct EnumName {
    E value;
    const char* name;
};

template <typename E>
std::string_view enumToName(E v, std::span<const EnumName<E>> names) {
    for (const auto& n : names)
        if (n.value == v) return n.name;
    return "?";
}

template <typename E>
bool enumFromName(std::string_view s, E& out, std::span<const EnumName<E>> names) {
    for (const auto& n : names)
        if (s == n.name) return out = n.value, true;
    return false;
}

template <typename E>
struct NamedEnumTraits {
    static const char* kind() { return "enum"; }
    static bool fromJson(E& v, const Json& j, LoadContext&, std::string& e) {
        auto names = enumNames(E{});
        if (j.is_string()) {
            if (enumFromName(j.get<std::string>(), v, names)) return true;
            std::string list;
            for (const auto& n : names) list += std::string(list.empty() ? "" : ", ") + n.name;
            e = "\"" + j.get<std::string>() + "\" is not one of " + list;
            return false;
        }
        if (j.is_number_integer()) {
            long long i = j.get<long long>();
            for (const auto& n : names)
                if (static_cast<long long>(n.value) == i) return v = n.value, true;
            e = "no value " + std::to_string(i);
            return false;
        }
        return fieldio::fail(e, "a name", j);
    }
    static Json toJson(E v) { return std::string(enumToName(v, enumNames(E{}))); }
    static void copy(E& d, E s, CopyContext&) { d = s; }
};

}  // namespace kz

#define KZ_NAMED_ENUM_FIELD(Type) \
    template <>                   \
    struct kz::FieldTraits<Type> : kz::NamedEnumTraits<Type> {}
