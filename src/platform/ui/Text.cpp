/*
 * Converts text alignments to and from their scene names and registers the two label types with
 * their fields. Loading and saving go through the same name table, so a saved name reads back as
 * the same alignment.
 */
#include "platform/ui/Text.h"

#include "platform/core/FieldTraits.h"

#include <array>

namespace kz {

namespace {
// Indexed by the enum's numeric value, so the order must match TextAlignment exactly.
constexpr std::array<std::string_view, 9> kAlignmentNames = {
    "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight",
};
}  // namespace

std::string_view toString(TextAlignment a) {
    auto i = static_cast<size_t>(a);
    // A value outside the enum falls back to the default name instead of reading past the table.
    return i < kAlignmentNames.size() ? kAlignmentNames[i] : std::string_view("UpperLeft");
}

// Names must match exactly, including case; on failure out keeps its former value.
bool parseTextAlignment(std::string_view name, TextAlignment& out) {
    for (size_t i = 0; i < kAlignmentNames.size(); ++i)
        if (kAlignmentNames[i] == name) {
            out = static_cast<TextAlignment>(i);
            return true;
        }
    return false;
}

KZ_FIELD_TYPE_FROM_TRAITS(TextAlignment)

Json FieldTraits<TextAlignment>::toJson(TextAlignment v) { return std::string(toString(v)); }

// On failure v is untouched and e holds the message for the loader.
bool FieldTraits<TextAlignment>::fromJson(TextAlignment& v, const Json& j, LoadContext&, std::string& e) {
    if (!j.is_string()) return fieldio::fail(e, "an alignment name such as \"MiddleCenter\"", j);
    if (parseTextAlignment(j.get<std::string>(), v)) return true;
    e = "unknown alignment \"" + j.get<std::string>() +
        "\" (one of UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, "
        "LowerCenter, LowerRight)";
    return false;
}

void Text::reflect(TypeBuilder<Text>& t) { reflectLabel(t); }

void RichText::reflect(TypeBuilder<RichText>& t) {
    // The shared fields are added through the concrete type's builder because TextLabel is not
    // registered itself.
    reflectLabel(t);
    t.field("richText", &RichText::richText);
}

KZ_REGISTER_COMPONENT(Text);
KZ_REGISTER_COMPONENT(RichText);

}  // namespace kz
