// Fuzz target: the data files' JSON reader (scenes, templates, input scripts, animations,
// settings). Any bytes: refused with a "line:column: what" message, or read; and what is read
// writes back as JSON that reads again to the same value.
#include "platform/data/JsonText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kz::JsonDocument doc;
    std::string error;
    if (!kz::parseJsonText(text, doc, error)) {
        // "L:C: what", with the line and column of the fault.
        if (error.empty() || error.front() < '1' || error.front() > '9' || error.find(": ") == std::string::npos)
            std::abort();
        return 0;
    }
    if (doc.lineOf("") < 1) std::abort();
    std::string written;
    try {
        written = doc.value.dump();
    } catch (const std::exception&) {
        return 0;  // a string that is not UTF-8: the reader passes bytes through, the writer does not
    }
    kz::JsonDocument again;
    if (!kz::parseJsonText(written, again, error) || again.value != doc.value) std::abort();
    return 0;
}
