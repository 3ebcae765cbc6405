// Fuzz target: the string-table parser (the XML texts of every language). Any bytes: refused
// with a message naming the table, or read into entries whose keys and texts are valid UTF-8.
#include "localization/StringTableParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
bool utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    kz::Language lang;
    std::string error;
    if (!kz::parseStringTable(xml, "fuzz.xml", lang, error)) {
        if (error.find("fuzz.xml") == std::string::npos || !lang.textKeyValueList.empty()) std::abort();
        return 0;
    }
    if (!utf8(lang.languageString)) std::abort();
    for (const kz::TextKeyValue& kv : lang.textKeyValueList)
        if (!utf8(kv.key) || !utf8(kv.value)) std::abort();
    return 0;
}
