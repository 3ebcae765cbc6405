// The number formats of the game's texts: custom patterns, standard formats, default
// formatting, composite texts and rounding halves to even.
#include "platform/core/Log.h"
#include "platform/core/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kz;

namespace {

// One row of the pattern table. FormatArg is built from the literal, so the literal's C++ type is
// part of the case: 0.35f is formatted as a float and 0.256 as a double. Dropping an f suffix
// changes what is tested.
struct Case {
    FormatArg value;
    const char* format;
    const char* expected;
};

// Names a value in a failure message without going through the formatter under test. The suffixes
// and quotes tell the kinds apart, so 5u and 5 read differently. std::to_string writes six
// decimals, so 1.5e-7 appears here as 0.000000.
std::string describe(const FormatArg& a) {
    switch (a.kind()) {
        case FormatArg::Kind::Integer: return std::to_string(a.integer());
        case FormatArg::Kind::Unsigned: return std::to_string(a.unsignedInteger()) + "u";
        case FormatArg::Kind::Float: return std::to_string(a.floating()) + "f";
        case FormatArg::Kind::Double: return std::to_string(a.floating());
        case FormatArg::Kind::Text: return "\"" + std::string(a.text()) + "\"";
    }
    // Reached only when the kind is none of the five above, since each case returns.
    return "?";
}

}  // namespace

// Patterns round halves away from zero: 2.5f with "#" gives 3 and -3.5f gives -4. A value that
// rounds to zero loses its sign, so -0.2 with "0;(0)" is written 0 and not (0). A comma after the
// last digit place divides by a thousand: 1234567 with "#,##0," becomes 1234.567 and then 1,235.
TEST(NumberFormat, PatternsWriteTheNumbersTheTextsShow) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        // "#": whole numbers, nothing at all for zero (the speed read-out, the launch speed).
        {10000.f, "#", "10000"},
        {200000.f, "#", "200000"},
        {0.f, "#", ""},
        {0.4f, "#", ""},
        {0.5f, "#", "1"},
        {2.5f, "#", "3"},
        {9999.6f, "#", "10000"},
        {-3.5f, "#", "-4"},
        {-0.4f, "#", ""},
        // "0" and "00": at least that many digits (timers).
        {0.f, "0", "0"},
        {1234, "0", "1234"},
        {5.4f, "00", "05"},
        {59.5f, "00", "60"},
        {123, "00", "123"},
        // Fraction placeholders.
        {5.f, "0.#", "5"},
        {5.25f, "0.#", "5.3"},
        {0.35f, "0.#", "0.4"},  // the float's digits are 0.35, not 0.3499999
        {0.5f, "#.00", ".50"},
        {42.f, "#.00", "42.00"},
        {99.999f, "#.00", "100.00"},
        {12.345f, "0.0", "12.3"},
        {0.06f, "0.0", "0.1"},
        // Grouping, scaling, percent.
        {1234567, "#,##0", "1,234,567"},
        {999, "#,##0", "999"},
        {-1234.5, "#,##0.0", "-1,234.5"},
        {1234567, "#,##0,", "1,235"},
        {0.256, "0.0%", "25.6%"},
        // Literals, escapes and quotes.
        {3, "0 km", "3 km"},
        {5, "'#'0", "#5"},
        {3.14159, "0.00\\%", "3.14%"},
        {7, "\"No. \"0", "No. 7"},
        // Sections: positive;negative;zero.
        {-5, "0;(0)", "(5)"},
        {5, "0;(0)", "5"},
        {-0.2, "0;(0)", "0"},
        {0, "0;(0);zero", "zero"},
        {0.001, "0;(0);zero", "zero"},
        {-5, "0;;zero", "-5"},
        // Standard formats.
        {12.345, "F2", "12.35"},
        {1, "F2", "1.00"},
        {2.5f, "F0", "3"},
        {-0.001, "F2", "0.00"},
        {0.125f, "F", "0.13"},
        {1234.5, "N1", "1,234.5"},
        {1234567.891, "N", "1,234,567.89"},
        {7, "D3", "007"},
        {-7, "D3", "-007"},
        {12345.0, "G3", "1.23E+04"},
        {0.5f, "G", "0.5"},
        {42, "R", "42"},
        // Default formatting: the shortest digits that read back the same.
        {10000.f, "", "10000"},
        {0.1f, "", "0.1"},
        {1.f / 3.f, "", "0.33333334"},
        {-2.5f, "", "-2.5"},
        {0.0001, "", "0.0001"},
        {1.5e-7, "", "1.5E-07"},
        {1e15, "", "1E+15"},
        {123456789012345678LL, "", "123456789012345678"},
        {18446744073709551615ULL, "", "18446744073709551615"},
        {std::numeric_limits<long long>::min(), "", "-9223372036854775808"},
        {std::nanf(""), "", "NaN"},
        {inf, "#", "Infinity"},
        {-inf, "", "-Infinity"},
        // Texts pass through whatever the format.
        {"Max", "#", "Max"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.format), c.expected) << describe(c.value) << " with \"" << c.format << "\"";
}

// An item is an index, an optional width after a comma and an optional format after a colon. A
// positive width pads on the left, a negative one on the right, and text already that wide is left
// alone: 3.1 fills a width of 3. Doubled braces write one brace.
TEST(NumberFormat, CompositeTextsFillTheirItems) {
    struct Composite {
        const char* format;
        std::vector<FormatArg> args;
        const char* expected;
    };
    const std::vector<Composite> cases = {
        {"{0:0}:{1:00}", {2, 5.4f}, "2:05"},
        {"{0:0}:{1:00}", {1, 0}, "1:00"},
        {"{0:0}:{1:00}", {0.f, 59.f}, "0:59"},
        {"T - 00:{0:0}:{1:00}", {0, 7.6f}, "T - 00:0:08"},
        {"Download {0:0.#} MB", {5.f}, "Download 5 MB"},
        {"Download {0:0.#} MB", {5.25f}, "Download 5.3 MB"},
        {"{0}% - {1}MB", {12.5f, 40}, "12.5% - 40MB"},
        {"{0}%", {100}, "100%"},
        {"{{{0}}}", {7}, "{7}"},
        {"[{0,5}]", {42}, "[   42]"},
        {"[{0,-5}]", {42}, "[42   ]"},
        {"[{0,3:0.0}]", {3.14159}, "[3.1]"},
        {"{1} {0}", {"b", "a"}, "a b"},
        {"no items", {}, "no items"},
    };
    for (const Composite& c : cases) {
        std::string out;
        // The braced list has a length fixed at compile time, so each number of arguments needs
        // its own call. The default branch reads exactly two; a row with three needs another case.
        switch (c.args.size()) {
            case 0: out = formatText(c.format, {}); break;
            case 1: out = formatText(c.format, {c.args[0]}); break;
            default: out = formatText(c.format, {c.args[0], c.args[1]}); break;
        }
        EXPECT_EQ(out, c.expected) << c.format;
    }
}

// A faulty item comes back as written, while a number with an unusable format falls back to its
// default form: 1.5 with "X" gives 1.5.
TEST(NumberFormat, FaultyFormatsAreLoggedAndShownAsTheyStand) {
    struct Faulty {
        std::string text;
        const char* expected;
    };
    const std::vector<Faulty> cases = {
        {formatText("{1}", {5}), "{1}"},
        {formatText("speed {0", {5}), "speed {0"},
        {formatText("{x}", {5}), "{x}"},
        {formatText("{0,a}", {5}), "{0,a}"},
        {formatNumber(1.5, "X"), "1.5"},
        {formatNumber(1.5, "D2"), "1.5"},
    };
    for (const Faulty& c : cases) EXPECT_EQ(c.text, c.expected);
    // The capture starts after the table is built, so the log checks below rest on the next two
    // calls alone.
    log::Capture capture;
    formatText("{3}", {1});
    formatNumber(2, "Q1");
    EXPECT_TRUE(capture.contains(LogLevel::Error, "no argument of that index"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "\"Q1\""));
}

// The starting text is longer than both results, so leftover characters would show. The second
// call reuses the string, and appending would give 253:09.
TEST(NumberFormat, TheToFormsReplaceTheTextTheyAreGiven) {
    std::string text = "old text that is long";
    formatNumberTo(text, 25.f, "0");
    EXPECT_EQ(text, "25");
    formatTextTo(text, "{0:0}:{1:00}", {3, 9});
    EXPECT_EQ(text, "3:09");
}

// Unlike the patterns above, a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The
// last row is 2 to the power 52, plus 1, where doubles have no fraction left; adding 0.5 and
// flooring would move it.
TEST(NumberFormat, RoundingHalvesToEvenGoesToTheEvenNeighbour) {
    const std::vector<std::pair<double, double>> cases = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4, 2}, {2.6, 3}, {7, 7},
        {4503599627370497.0, 4503599627370497.0}};
    for (auto [v, expected] : cases) EXPECT_EQ(roundHalfToEven(v), expected) << v;
    EXPECT_EQ(roundHalfToEven(62.5f), 62.f);
    // A loading bar at 62.5 %: rounded to even, then written in decimal.
    EXPECT_EQ(formatNumber(roundHalfToEven(0.625f * 100)) + "%", "62%");
    // NaN compares unequal to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(roundHalfToEven(std::nan(""))));
}
