#pragma once
// Text labels of the UI: the plain label `Text` and the rich label `RichText` (the
// text-rendering package's label: markup such as <b> and <color> is honoured when
// `richText` is set). Both hold UTF-8 text; drawing them is the renderer's business.
//
// They are separate types on purpose: a component that looks for the plain label
// (getComponent<Text>) does not find a rich one, and the other way round, as
// LocalizationUIText / LocalizationUITextPro and TextTyper expect.
#include "platform/core/Reflection.h"

#include <string>
#include <string_view>

namespace kz {

// Where the text sits inside its rectangle. Scene data writes the names ("MiddleCenter").
enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

std::string_view toString(TextAlignment a);
// False for a name that is none of the nine.
bool parseTextAlignment(std::string_view name, TextAlignment& out);

template <>
struct FieldTraits<TextAlignment> {
    static const char* kind() { return "alignment"; }
    static bool fromJson(TextAlignment& v, const Json& j, LoadContext&, std::string& e);
    static Json toJson(TextAlignment v);
    static void copy(TextAlignment& d, TextAlignment s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(TextAlignment);

// What the two labels share. Not a registered type itself.
class TextLabel : public Component {
public:
    std::string text;
    int fontSize = 14;
    Color color{0.196f, 0.196f, 0.196f, 1.0f};
    TextAlignment alignment = TextAlignment::UpperLeft;

    const std::string& getText() const { return text; }
    void setText(std::string value) { text = std::move(value); }

protected:
    template <typename T>
    static void reflectLabel(TypeBuilder<T>& t) {
        t.field("text", &T::text).field("fontSize", &T::fontSize).field("color", &T::color).field("alignment",
                                                                                                    &T::alignment);
    }
};

// The plain text label (registered "Text").
class Text : public TextLabel {
public:
    static void reflect(TypeBuilder<Text>& t);
};

// The rich text label (registered "RichText"): the same fields plus `richText`.
class RichText : public TextLabel {
public:
    RichText() {
        fontSize = 36;
        color = Color{1, 1, 1, 1};
    }
    bool richText = true;

    static void reflect(TypeBuilder<RichText>& t);
};

}  // namespace kz
