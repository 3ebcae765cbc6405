#pragma once
// Numbers written into the game's texts with format patterns, the one place every read-out,
// timer and percentage goes through:
//
//   formatNumber(speed * 200, "#")          "10000", and "" for zero
//   formatNumber(0.5f, "#.00")              ".50"
//   formatNumber(12.345, "F2")              "12.35"
//   formatText("{0:0}:{1:00}", {2, 5.4f})   "2:05"
//   formatText("Download {0:0.#} MB", {5})  "Download 5 MB"
//   formatNumber(0.1f)                      "0.1" (default formatting)
//
// Rounding: a number is first taken at the digits it holds — the shortest decimal that reads
// back as the same float (or double), so 0.35f counts as 0.35, not 0.3499999940 — and then
// rounded to the places the pattern shows, halves away from zero (2.5 -> "3", -0.5 -> "-1").
// Texts that round halves to the even neighbour round first with roundHalfToEven, then format.
// A result that rounds to zero carries no minus sign. The decimal point is always '.' and
// the group separator ','.
//
// Custom patterns (any format that is not a standard one below):
//   0       a digit, or 0 where the number has none (minimum digits)
//   #       a digit where the number has one; no leading or trailing zeros
//   .       the decimal point (written only when fraction digits follow); later ones ignored
//   ,       between integer placeholders: group thousands ("#,##0"); right before the point or
//           at the end of the placeholders: divide by 1000 per comma
//   %       multiply by 100 and write '%'
//   ;       sections: positive;negative;zero (the negative section is written without a sign)
//   \c  'text'  "text"   literals; every other character is written as it stands
// Digits beyond the integer placeholders go at the first one ("0" writes 1234 as "1234").
// With grouping on, the group separators go between the integer digits wherever they fall.
// Exponent notation is not offered in custom patterns.
//
// Standard formats: a letter and at most two digits of precision.
//   F<n> fixed, n decimals (default 2)     N<n> as F with grouping (default 2)
//   D<n> integers only, at least n digits  G / R / empty: default formatting
//   G<n> n significant digits, exponent notation from 10^n up
// Default formatting writes the shortest digits that read back as the same number, in
// exponent notation (1E+15, 1.5E-07) below 1e-5 and from 1e15 up; integers always in full.
// NaN writes "NaN", infinities "Infinity" and "-Infinity". An unknown standard format or D
// with a fractional number is a programming error: it is logged and the number is written in
// default formatting.
//
// The *To forms write into a string the caller keeps, so a text refreshed every frame costs no
// allocation once the string has room.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kz {

// One value for formatNumber and formatText: a number (its type kept, so a float is written
// with a float's digits) or a text.
class FormatArg {
public:
    enum class Kind { Integer, Unsigned, Float, Double, Text };

    FormatArg(int v) : kind_(Kind::Integer), i_(v) {}
    FormatArg(long v) : kind_(Kind::Integer), i_(v) {}
    FormatArg(long long v) : kind_(Kind::Integer), i_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned long long v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(float v) : kind_(Kind::Float), d_(v) {}
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}
    FormatArg(std::string_view s) : kind_(Kind::Text), s_(s) {}
    FormatArg(const char* s) : kind_(Kind::Text), s_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::Text), s_(s) {}

    Kind kind() const { return kind_; }
    long long integer() const { return i_; }
    unsigned long long unsignedInteger() const { return u_; }
    double floating() const { return d_; }
    std::string_view text() const { return s_; }

private:
    Kind kind_;
    long long i_ = 0;
    unsigned long long u_ = 0;
    double d_ = 0;
    std::string_view s_;
};

// Replaces out's contents with value written in format (empty: default formatting).
void formatNumberTo(std::string& out, const FormatArg& value, std::string_view format = {});
std::string formatNumber(const FormatArg& value, std::string_view format = {});

// Composite formats: literal text with items {index[,alignment][:format]}; "{{" and "}}" write
// braces. A positive alignment pads on the left to that width, a negative one on the right.
// A malformed item or an index without an argument is logged and written as it stands.
void formatTextTo(std::string& out, std::string_view composite, std::initializer_list<FormatArg> args);
std::string formatText(std::string_view composite, std::initializer_list<FormatArg> args);

// The nearest whole number, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
double roundHalfToEven(double v);
float roundHalfToEven(float v);

}  // namespace kz
