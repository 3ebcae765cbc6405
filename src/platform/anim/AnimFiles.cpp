/*
 * Provides JSON parsing, value checks and file access for the animation readers. A failed check
 * writes error and returns false through fail(), so callers can return its result directly.
 * parse() has to run first, because fail() looks up line numbers in doc.
 */
#include "platform/anim/AnimFiles.h"

#include "platform/data/DataFile.h"
#include "platform/data/ContentDir.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace kz::animfile {

bool Reader::parse(std::string_view text) {
    std::string perr;
    if (!parseJsonText(text, doc, perr)) {
        error = file + ":" + perr;
        return false;
    }
    return true;
}

bool Reader::fail(const std::string& pointer, const std::string& what) {
    // An empty pointer means the document's root and is printed as "/".
    error = fmt::format("{}:{}: {} (at {})", file, doc.lineOf(pointer), what, pointer.empty() ? "/" : pointer);
    return false;
}

// Stops at the first key not in the list, so one call reports one unknown key.
bool Reader::onlyKeys(const Json& j, const std::string& pointer, std::initializer_list<std::string_view> known) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || it.key() == k;
        if (!ok) return fail(pointer + "/" + pointerEscape(it.key()), "unknown key \"" + it.key() + "\"");
    }
    return true;
}

bool Reader::number(const Json& j, const std::string& pointer, std::string_view what, float& out) {
    if (!j.is_number()) return fail(pointer, std::string(what) + " must be a number");
    // Checked as a double first: converting one past a float's range is undefined.
    const double d = j.get<double>();
    // A value such as 1e39 fits a double but exceeds the float maximum of about 3.4e38 and is
    // refused; the negated test catches NaN as well.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return fail(pointer, std::string(what) + " must be a finite number");
    out = static_cast<float>(d);
    return true;
}

bool resolveContentFile(std::string_view contentRelative, std::string& fullPath, std::string& error) {
    auto path = contentPath(contentRelative, error);
    if (!path) return false;
    fullPath = path->string();
    return true;
}

bool readFile(const std::string& fullPath, std::string& text, std::string& error) {
    std::string why;
    if (!readDataFile(fullPath, text, why)) {
        error = "cannot open " + fullPath + ": " + why;
        return false;
    }
    return true;
}

}  // namespace kz::animfile
