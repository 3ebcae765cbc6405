/*
 * Writes numbers by way of a Decimal, a row of digits with a movable point, so that rounding and
 * scaling for a format act on decimal digits and not on binary fractions. appendNumber is the
 * centre: it turns the argument into digits, then hands them to default, standard or custom
 * writing according to the format. formatNumberTo and formatNumber call it once, formatTextTo once
 * for each well-formed item. This works because the helpers append to the string and leave
 * clearing it to the public functions. roundHalfToEven stands apart and works on the binary value.
 */
#include "platform/core/NumberFormat.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kz {

namespace {

// A number as decimal digits: value = 0.d1 d2 d3 ... × 10^point, without leading or trailing
// zeros (count 0 is zero). point is the number of digits before the decimal point.
struct Decimal {
    // Forty places are enough for the arguments: a 64-bit integer has at most 20 digits, the
    // shortest form of a double at most 17. Only the first count entries hold digits.
    char digits[40];
    int count = 0;
    // May be negative or larger than count: 0.05 is "5" with point -1, and 1200 is "12" with point
    // 4.
    int point = 0;
    bool negative = false;

    bool isZero() const { return count == 0; }
    // Digit i of the integer part (0 = the leftmost of `point` digits).
    char integerDigit(int i) const { return i >= 0 && i < count ? digits[i] : '0'; }
    // Digit j after the decimal point (0 = tenths).
    char fractionDigit(int j) const {
        // A negative idx is a zero between the point and the first stored digit: for 0.05, j = 0
        // gives idx -1 and '0', j = 1 gives idx 0 and '5'.
        const int idx = point + j;
        return idx >= 0 && idx < count ? digits[idx] : '0';
    }
    int integerDigitCount() const { return count == 0 ? 0 : std::max(point, 0); }
    // Fraction digits up to the last non-zero one.
    int fractionDigitCount() const { return count == 0 ? 0 : std::max(count - point, 0); }

    void stripTrailingZeros() {
        while (count > 0 && digits[count - 1] == '0') --count;
        // Gives zero a single form however rounding reached it. negative keeps its value, so
        // callers clear it or test isZero before writing a sign.
        if (count == 0) point = 0;
    }
    // Keeps the first `keep` digits, rounding halves away from zero.
    void roundToDigits(int keep) {
        if (count == 0 || keep >= count) return;
        // The first digit lies below the place that decides the rounding, so the result is zero:
        // 0.004 to one place gives keep -1. With keep 0 the first digit still decides, and 0.5 to
        // no places becomes 1.
        if (keep < 0) {
            count = 0;
            point = 0;
            return;
        }
        const bool up = digits[keep] >= '5';
        count = keep;
        if (up) {
            // The carry passes over nines, which become zeros and so are cut off rather than
            // stored. 1.996 to two places has keep 3: two nines are passed, '1' becomes '2' and
            // count drops to 1.
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') --i;
            // No digit is left to take the carry, so the number grows by one place: 9.96 to one
            // place becomes "1" with point 2, which is 10.
            if (i < 0) {
                digits[0] = '1';
                count = 1;
                ++point;
            } else {
                ++digits[i];
                count = i + 1;
            }
        }
        stripTrailingZeros();
    }
    // The kept digits are those before the point plus the wanted places: 12.345 to two places
    // keeps 2 + 2 digits and gives 12.35.
    void roundToFraction(int fractionDigits) { roundToDigits(point + fractionDigits); }
};

// Digits from a std::to_chars text: "1.2345e+02", "5e-01" or an integer "1200".
void readDigits(std::string_view text, Decimal& d) {
    d.count = 0;
    d.point = 0;
    size_t i = 0;
    int beforePoint = 0;
    bool seenPoint = false, leading = true;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        const char c = text[i];
        if (c == '.') {
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9') continue;
        // Leading zeros are not stored, but those after the point still move it: "0.05" ends with
        // digit 5 and point -1.
        if (leading && c == '0') {
            if (seenPoint) --d.point;
            continue;
        }
        leading = false;
        if (d.count < static_cast<int>(sizeof d.digits)) d.digits[d.count++] = c;
        if (!seenPoint) ++beforePoint;
    }
    int exponent = 0;
    if (i + 1 < text.size()) {
        const char* from = text.data() + i + 1;
        // std::from_chars does not accept a leading '+', which std::to_chars writes for exponents
        // that are not negative.
        if (*from == '+') ++from;
        std::from_chars(from, text.data() + text.size(), exponent);
    }
    // For "1.2345e+02" this is 1 digit before the point plus exponent 2, so point is 3 and the
    // value 123.45.
    d.point += beforePoint + exponent;
    d.stripTrailingZeros();
}

enum class NonFinite { None, NaN, PlusInfinity, MinusInfinity };

// The value of a number argument as digits; false for a text argument.
bool toDecimal(const FormatArg& a, Decimal& d, NonFinite& nonFinite) {
    nonFinite = NonFinite::None;
    char buf[64];
    std::to_chars_result r{};
    switch (a.kind()) {
        case FormatArg::Kind::Integer: {
            const long long v = a.integer();
            d.negative = v < 0;
            // Subtracting as unsigned also gives the magnitude of the lowest long long, where -v
            // would overflow.
            const unsigned long long mag = d.negative ? 0ull - static_cast<unsigned long long>(v)
                                                      : static_cast<unsigned long long>(v);
            r = std::to_chars(buf, buf + sizeof buf, mag);
            break;
        }
        case FormatArg::Kind::Unsigned:
            d.negative = false;
            r = std::to_chars(buf, buf + sizeof buf, a.unsignedInteger());
            break;
        case FormatArg::Kind::Float:
        case FormatArg::Kind::Double: {
            const double v = a.floating();
            // For NaN and the infinities d gets no digits although the result is true, so the
            // caller must check nonFinite before it uses d.
            if (std::isnan(v)) return nonFinite = NonFinite::NaN, true;
            if (std::isinf(v)) return nonFinite = v > 0 ? NonFinite::PlusInfinity : NonFinite::MinusInfinity, true;
            d.negative = std::signbit(v);
            // The argument stores a float widened to double. Narrowing it again makes
            // std::to_chars find the float's own shortest digits, so 0.1f gives 1e-01 and not the
            // longer digits of the double. Scientific notation keeps even 1e300 short enough for
            // buf.
            if (a.kind() == FormatArg::Kind::Float)
                r = std::to_chars(buf, buf + sizeof buf, std::abs(static_cast<float>(v)), std::chars_format::scientific);
            else
                r = std::to_chars(buf, buf + sizeof buf, std::abs(v), std::chars_format::scientific);
            break;
        }
        case FormatArg::Kind::Text: return false;
    }
    readDigits(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), d);
    // Negative zero is written like zero, without a sign.
    if (d.isZero()) d.negative = false;
    return true;
}

bool isInteger(const FormatArg& a) {
    return a.kind() == FormatArg::Kind::Integer || a.kind() == FormatArg::Kind::Unsigned;
}

// Writes the sign in every case and pads with zeros to minDigits: with 2, 15 gives "+15" and -7
// gives "-07".
void appendExponent(std::string& out, int exponent, int minDigits) {
    out.push_back(exponent < 0 ? '-' : '+');
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, exponent < 0 ? -exponent : exponent);
    for (int n = static_cast<int>(r.ptr - buf); n < minDigits; ++n) out.push_back('0');
    out.append(buf, r.ptr);
}

// Plain digits with an optional minimum of fraction digits and optional grouping.
void appendFixed(std::string& out, const Decimal& d, int minFraction, bool grouping, int minInteger = 1) {
    // The caller writes any minus sign first. 42 with minInteger 5 has n 2 and width 5, so three
    // zeros come before it. 0.5 has n 0, and the default minInteger of 1 puts the "0" before its
    // point.
    const int n = d.integerDigitCount();
    const int width = std::max(n, minInteger);
    for (int k = 0; k < width; ++k) {
        out.push_back(k < width - n ? '0' : d.integerDigit(k - (width - n)));
        // Counting the digits still to come groups from the right: 1234567 gets a comma when 6 and
        // when 3 digits are left.
        const int left = width - 1 - k;
        if (grouping && left > 0 && left % 3 == 0) out.push_back(',');
    }
    const int fraction = std::max(d.fractionDigitCount(), minFraction);
    if (fraction > 0) {
        out.push_back('.');
        for (int j = 0; j < fraction; ++j) out.push_back(d.fractionDigit(j));
    }
}

// Shortest digits, in exponent notation outside 1e-5 .. 10^threshold.
void appendDefault(std::string& out, const Decimal& d, bool integer, int threshold) {
    if (d.isZero()) {
        out.push_back('0');
        return;
    }
    if (d.negative) out.push_back('-');
    // The exponent when one digit stands before the point. 0.00001 has point -4 and exponent -5,
    // so it stays plain; 1e15 has point 16 and exponent 15, which reaches the default threshold
    // and gives "1E+15".
    const int exponent = d.point - 1;
    if (integer || (exponent >= -5 && exponent < threshold)) {
        appendFixed(out, d, 0, false);
        return;
    }
    out.push_back(d.digits[0]);
    if (d.count > 1) {
        out.push_back('.');
        out.append(d.digits + 1, static_cast<size_t>(d.count - 1));
    }
    out.push_back('E');
    appendExponent(out, exponent, 2);
}

void appendNonFinite(std::string& out, NonFinite s) {
    out += s == NonFinite::NaN ? "NaN" : s == NonFinite::PlusInfinity ? "Infinity" : "-Infinity";
}

constexpr int kDefaultThreshold = 15;

// ---- custom patterns ----

// The sections of a custom pattern, split at unquoted ';'.
struct Sections {
    std::string_view part[3];
    int count = 0;
};

// There is at least one section, possibly empty. After two cuts the rest belongs to the third
// section, where a further ';' is an ordinary character.
Sections splitSections(std::string_view f) {
    Sections s;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';' && s.count < 2) {
            s.part[s.count++] = f.substr(start, i - start);
            start = i + 1;
        }
    }
    s.part[s.count++] = f.substr(start);
    return s;
}

struct Layout {
    int integerPlaceholders = 0;
    // Digits to write at least, counted from the first '0' placeholder to the last integer
    // placeholder.
    int minInteger = 0;
    int fractionPlaceholders = 0;
    int minFraction = 0;
    bool grouping = false;
    int thousandsScale = 0;  // divide by 1000 this many times
    int percent = 0;         // multiply by 100 this many times
};

// Reads a section once before anything is written, because scale, grouping and digit counts must
// be known before the first digit. It has to skip escapes and quotes just as appendSection does,
// or the two would disagree on which characters are placeholders.
Layout analyse(std::string_view f) {
    Layout l;
    bool inFraction = false;
    int firstZero = -1;
    int pendingCommas = 0;  // commas right after an integer placeholder, not yet classified
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\\') {
            ++i;
            if (pendingCommas) l.thousandsScale += pendingCommas, pendingCommas = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            const size_t end = f.find(c, i + 1);
            // A quote without its partner runs to the end of the section.
            i = end == std::string_view::npos ? f.size() : end;
            if (pendingCommas) l.thousandsScale += pendingCommas, pendingCommas = 0;
            continue;
        }
        if (c == '0' || c == '#') {
            if (inFraction) {
                ++l.fractionPlaceholders;
                // A '0' also makes the places before it required: "0.0#0" has a minimum of 3
                // fraction digits, "0.0##" of 1.
                if (c == '0') l.minFraction = l.fractionPlaceholders;
            } else {
                // Only a further integer placeholder shows that the commas meant grouping, as in
                // "#,##0". Anything else after them, or the end as in "0,,", turns each into a
                // division by 1000.
                if (pendingCommas) l.grouping = true, pendingCommas = 0;
                if (c == '0' && firstZero < 0) firstZero = l.integerPlaceholders;
                ++l.integerPlaceholders;
            }
            continue;
        }
        if (c == ',' && !inFraction) {
            // Commas before the first integer placeholder have no effect.
            if (l.integerPlaceholders > 0) ++pendingCommas;
            continue;
        }
        if (pendingCommas) l.thousandsScale += pendingCommas, pendingCommas = 0;
        if (c == '.') inFraction = true;
        if (c == '%') ++l.percent;
    }
    l.thousandsScale += pendingCommas;
    // "#,##0" has 4 placeholders with the first zero at 3, so at least 1 digit; "0##" has it at 0,
    // so at least 3.
    if (firstZero >= 0) l.minInteger = l.integerPlaceholders - firstZero;
    return l;
}

// Scales d as the section asks and rounds it to the places it shows.
void prepare(Decimal& d, const Layout& l) {
    // Moving the point scales without any rounding error, and it must come before the rounding:
    // 0.256 in "0%" becomes 25.6 and then 26, where rounding first would give 0.
    if (!d.isZero()) d.point += 2 * l.percent - 3 * l.thousandsScale;
    d.roundToFraction(l.fractionPlaceholders);
}

void appendSection(std::string& out, std::string_view f, const Layout& l, const Decimal& d, bool withSign) {
    if (withSign && d.negative && !d.isZero()) out.push_back('-');
    const int n = d.integerDigitCount();
    const int width = std::max(n, l.minInteger);
    // prepare has already limited the digits to the places available, so what matters here is the
    // minimum: 2.5 in "0.00#" writes two fraction digits, "2.50".
    const int fraction = std::clamp(d.fractionDigitCount(), l.minFraction, l.fractionPlaceholders);
    auto integerDigit = [&](int k) {
        out.push_back(k < width - n ? '0' : d.integerDigit(k - (width - n)));
        const int left = width - 1 - k;
        if (l.grouping && left > 0 && left % 3 == 0) out.push_back(',');
    };
    auto allIntegerDigits = [&] {
        for (int k = 0; k < width; ++k) integerDigit(k);
    };
    // Digits are matched to placeholders from the right: placeholder p takes digit width - P + p.
    // 5 in "###" has width 1, so the first two placeholders write nothing and the third takes
    // digit 0. 1234 in "00" has width 4, so the first takes three digits and the second the last
    // one.
    const int P = l.integerPlaceholders;
    int placeholder = 0, fractionIndex = 0;
    bool inFraction = false, integerWritten = false;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\\') {
            if (i + 1 < f.size()) out.push_back(f[++i]);
            continue;
        }
        if (c == '\'' || c == '"') {
            const size_t end = f.find(c, i + 1);
            const size_t stop = end == std::string_view::npos ? f.size() : end;
            out.append(f.substr(i + 1, stop - i - 1));
            i = stop;
            continue;
        }
        if (c == '0' || c == '#') {
            if (inFraction) {
                if (fractionIndex < fraction) out.push_back(d.fractionDigit(fractionIndex));
                ++fractionIndex;
            } else {
                if (placeholder == 0) {
                    // The first placeholder takes every digit the others cannot hold.
                    for (int k = 0; k < width - P + 1; ++k) integerDigit(k);
                } else if (const int k = width - P + placeholder; k >= 0) {
                    integerDigit(k);
                }
                ++placeholder;
                integerWritten = true;
            }
            continue;
        }
        if (c == ',' && !inFraction) continue;
        if (c == '.') {
            if (inFraction) continue;  // only the first point counts
            // Without integer placeholders the integer digits go right before the point: 12.5 in
            // ".00" gives "12.50", while 0.5 has none and gives ".50".
            if (P == 0 && !integerWritten) allIntegerDigits(), integerWritten = true;
            inFraction = true;
            // The point depends on the digits to follow, so 5 in "0.#" gives "5" and not "5.".
            if (fraction > 0) out.push_back('.');
            continue;
        }
        out.push_back(c);
    }
    // With neither an integer placeholder nor a point, the integer digits come last. Zero has
    // none, so a zero section made only of text writes just that text.
    if (P == 0 && !integerWritten) allIntegerDigits();
}

void appendCustom(std::string& out, const Decimal& value, std::string_view format) {
    const Sections s = splitSections(format);
    // The section by the sign: positive;negative;zero. An empty negative section leaves the
    // negative numbers to the first one, which writes the minus sign.
    int index = 0;
    if (value.isZero() && s.count == 3) index = 2;
    else if (value.negative && s.count >= 2 && !s.part[1].empty()) index = 1;
    // Scaling and rounding change the digits, so they work on a copy and value stays available for
    // a second section.
    Decimal d = value;
    Layout l = analyse(s.part[index]);
    prepare(d, l);
    // A number that its section rounds to zero is written as a zero: by the zero section if
    // there is one, else by the first.
    if (d.isZero() && !value.isZero() && index != (s.count == 3 ? 2 : 0)) {
        index = s.count == 3 ? 2 : 0;
        // Starts again from the original value, since d was scaled and rounded for another
        // section. In "0;(0);none", -0.3 first picks "(0)", rounds to zero there and is then
        // written as "none".
        d = value;
        l = analyse(s.part[index]);
        prepare(d, l);
    }
    // A separate negative section shows the sign in its own way: -5 in "0;(0)" gives "(5)".
    appendSection(out, s.part[index], l, d, /*withSign=*/index == 0);
}

// ---- standard formats ----

bool parseStandard(std::string_view f, char& letter, int& precision) {
    // A letter alone or with one or two digits counts as a standard format even if the letter is
    // unknown, and appendStandard then reports it. Everything else that fails here is treated as a
    // custom pattern.
    if (f.empty() || f.size() > 3) return false;
    const char c = f[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    // -1 means no precision was given: F and N then use 2 places, D at least 1 digit. G treats it
    // like 0.
    precision = -1;
    if (f.size() > 1) {
        precision = 0;
        for (size_t i = 1; i < f.size(); ++i) {
            if (f[i] < '0' || f[i] > '9') return false;
            precision = precision * 10 + (f[i] - '0');
        }
    }
    letter = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    return true;
}

void appendStandard(std::string& out, const FormatArg& arg, Decimal d, char letter, int precision,
                    std::string_view format) {
    switch (letter) {
        case 'F':
        case 'N': {
            const int places = precision < 0 ? 2 : precision;
            d.roundToFraction(places);
            // Rounding can leave a negative zero: without this, -0.001 in F2 would give "-0.00".
            if (d.isZero()) d.negative = false;
            if (d.negative) out.push_back('-');
            appendFixed(out, d, places, letter == 'N');
            return;
        }
        case 'D':
            if (isInteger(arg)) {
                if (d.negative) out.push_back('-');
                appendFixed(out, d, 0, false, std::max(precision, 1));
                return;
            }
            break;
        case 'G':
            if (precision > 0) {
                // The precision is also the exponent threshold, for integers too: 1234 in G3 is
                // rounded to 123 with point 4, its exponent 3 is not below 3, and the result is
                // "1.23E+03".
                d.roundToDigits(precision);
                if (d.isZero()) d.negative = false;
                appendDefault(out, d, false, precision);
                return;
            }
            appendDefault(out, d, isInteger(arg), kDefaultThreshold);
            return;
        case 'R':
            appendDefault(out, d, isInteger(arg), kDefaultThreshold);
            return;
        default: break;
    }
    log::error("The number format \"{}\" is not one the game writes; the number is shown in default formatting",
               format);
    appendDefault(out, d, isInteger(arg), kDefaultThreshold);
}

void appendNumber(std::string& out, const FormatArg& value, std::string_view format) {
    // A text argument is appended unchanged and its format ignored. Leaving here also means that
    // toDecimal below always gets a number, so its result needs no check.
    if (value.kind() == FormatArg::Kind::Text) {
        out.append(value.text());
        return;
    }
    Decimal d;
    NonFinite nonFinite;
    toDecimal(value, d, nonFinite);
    if (nonFinite != NonFinite::None) {
        appendNonFinite(out, nonFinite);
        return;
    }
    if (format.empty()) {
        appendDefault(out, d, isInteger(value), kDefaultThreshold);
        return;
    }
    char letter = 0;
    int precision = -1;
    // Standard formats are tried first, so a lone letter never reaches the custom patterns as a
    // literal.
    if (parseStandard(format, letter, precision)) {
        appendStandard(out, value, d, letter, precision, format);
        return;
    }
    appendCustom(out, d, format);
}

}  // namespace

void formatNumberTo(std::string& out, const FormatArg& value, std::string_view format) {
    // out is emptied before value and format are read, so neither may view out's own characters.
    out.clear();
    appendNumber(out, value, format);
}

std::string formatNumber(const FormatArg& value, std::string_view format) {
    std::string out;
    appendNumber(out, value, format);
    return out;
}

void formatTextTo(std::string& out, std::string_view text, std::initializer_list<FormatArg> args) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '}') {
            out.push_back('}');
            // "}}" gives one brace, and a single '}' outside an item is written as it stands.
            i += (i + 1 < text.size() && text[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // An item: {index[,alignment][:format]}
        const size_t close = text.find('}', i);
        const std::string_view item = close == std::string_view::npos ? text.substr(i) : text.substr(i, close - i + 1);
        auto writeAsItIs = [&](const char* why) {
            log::error("The text format \"{}\" has a bad item {} ({}); it is shown as written", text, item, why);
            out.append(item);
            // Skipping the whole item keeps the loop moving and stops its inside from being read
            // again as text. Each use is followed by continue.
            i += item.size();
        };
        if (close == std::string_view::npos) {
            writeAsItIs("no closing brace");
            continue;
        }
        std::string_view inside = text.substr(i + 1, close - i - 1);
        std::string_view format;
        // The format is cut off before the alignment is looked for, so the comma in "{0:#,##0}"
        // stays part of the format.
        if (const size_t colon = inside.find(':'); colon != std::string_view::npos) {
            format = inside.substr(colon + 1);
            inside = inside.substr(0, colon);
        }
        int alignment = 0;
        if (const size_t comma = inside.find(','); comma != std::string_view::npos) {
            std::string_view a = inside.substr(comma + 1);
            while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
            while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
            const bool minus = !a.empty() && a.front() == '-';
            auto r = std::from_chars(a.data() + minus, a.data() + a.size(), alignment);
            // Rejects an empty alignment, a minus alone, a value out of range and trailing
            // characters as in "5x".
            if (a.size() <= static_cast<size_t>(minus) || r.ec != std::errc() || r.ptr != a.data() + a.size()) {
                writeAsItIs("the alignment is not a whole number");
                continue;
            }
            if (minus) alignment = -alignment;
            inside = inside.substr(0, comma);
        }
        while (!inside.empty() && inside.back() == ' ') inside.remove_suffix(1);
        size_t index = 0;
        auto r = std::from_chars(inside.data(), inside.data() + inside.size(), index);
        if (inside.empty() || r.ec != std::errc() || r.ptr != inside.data() + inside.size()) {
            writeAsItIs("the index is not a number");
            continue;
        }
        if (index >= args.size()) {
            writeAsItIs("there is no argument of that index");
            continue;
        }
        // The item is written first and measured afterwards, as its length is not known before. 42
        // in "{0,5}" writes 2 characters, so 3 spaces are inserted at start. A value longer than
        // the width is not cut, and the width counts bytes.
        const size_t start = out.size();
        appendNumber(out, *(args.begin() + index), format);
        const size_t written = out.size() - start;
        const size_t want = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (written < want) {
            if (alignment > 0) out.insert(start, want - written, ' ');
            else out.append(want - written, ' ');
        }
        i = close + 1;
    }
}

std::string formatText(std::string_view composite, std::initializer_list<FormatArg> args) {
    std::string out;
    formatTextTo(out, composite, args);
    return out;
}

double roundHalfToEven(double v) {
    if (!std::isfinite(v)) return v;
    const double r = std::round(v);  // halves away from zero
    // Only an exact half that std::round took to an odd number is moved back by one towards zero:
    // 2.5 gives 3 and then 2, while 1.5 gives 2 and stays. The copysign makes the step work for
    // -2.5 too, from -3 to -2.
    if (std::abs(v - std::trunc(v)) == 0.5 && std::fmod(r, 2.0) != 0) return r - std::copysign(1.0, v);
    return r;
}

// Widening to double is exact, so a float's half is still an exact half there.
float roundHalfToEven(float v) { return static_cast<float>(roundHalfToEven(static_cast<double>(v))); }

}  // namespace kz
