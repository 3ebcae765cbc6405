#pragma once
// Reads the game's JSON data files. Besides the parsed value it remembers the line of every
// value (by JSON pointer, e.g. "/objects/0/components/1/fields/speed"), so load errors can name
// the line a designer has to fix. Comments (// and /* */) are allowed; everything else is
// strict JSON. Duplicate keys in one object are an error, since the second would silently win.
#include "platform/core/Json.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kz {

struct JsonDocument {
    Json value;
    std::map<std::string, int, std::less<>> lines;  // JSON pointer -> 1-based line

    // The line of the value at pointer, or of its nearest parent that has one.
    int lineOf(std::string_view pointer) const;
};

// False with "L:C: what" (line and column) in error when the text is not valid; callers put
// the file name in front, as compilers do.
bool parseJsonText(std::string_view text, JsonDocument& out, std::string& error);

// Reads a whole file; false with "cannot open <file>".
bool readTextFile(const std::filesystem::path& file, std::string& text, std::string& error);
// Reads and parses a data file; false with "file: cannot open" or "file:L:C: what".
bool readJsonFile(const std::filesystem::path& file, JsonDocument& out, std::string& error);

// Escapes a key for use in a JSON pointer ("~" -> "~0", "/" -> "~1").
std::string pointerEscape(std::string_view key);

}  // namespace kz
