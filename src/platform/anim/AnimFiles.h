#pragma once
// Shared pieces of the clip and controller readers (internal to the animation library): reading a
// file of the content folder and reporting a problem with its file, line and JSON pointer, the
// way scene files do.
#include "platform/core/Json.h"
#include "platform/data/JsonText.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace kz::animfile {

struct Reader {
    std::string file;
    JsonDocument doc;
    std::string error;

    // Parses text; false with "file:L:C: what" in error.
    bool parse(std::string_view text);
    bool fail(const std::string& pointer, const std::string& what);
    // Every key of j is one of the known ones.
    bool onlyKeys(const Json& j, const std::string& pointer, std::initializer_list<std::string_view> known);
    // A finite number.
    bool number(const Json& j, const std::string& pointer, std::string_view what, float& out);
};

// The full path of a content file; false with a message if the path leaves the content folder.
bool resolveContentFile(std::string_view contentRelative, std::string& fullPath, std::string& error);
bool readFile(const std::string& fullPath, std::string& text, std::string& error);

void clearControllerCache();

}  // namespace kz::animfile
