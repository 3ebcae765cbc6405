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

// The table of an enum written by name, from its enumNames() overload.
template <typename E>
const FieldOps& namedEnumFieldOps() {
    static const FieldOps o = [] {
        fieldshape::Enum shape{fieldshape::integer<E>(), {}};
        for (const auto& n : enumNames(E{})) shape.names.emplace_back(static_cast<long long>(n.value), n.name);
        return enumFieldOps(std::move(shape));
    }();
    return o;
}

}  // namespace kz

#define KZ_NAMED_ENUM_FIELD(Type)                                                    \
    template <>                                                                      \
    struct kz::FieldType<Type> {                                                     \
        static const ::kz::FieldOps& ops() { return ::kz::namedEnumFieldOps<Type>(); } \
    }
