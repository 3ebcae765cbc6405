#pragma once
// Readable names for table-driven test cases: the letters and digits of a describing text,
// each word capitalised ("trailing comma" -> "TrailingComma").
#include <cctype>
#include <string>
#include <string_view>

namespace kz::test {

inline std::string caseName(std::string_view text, size_t index) {
    std::string out;
    bool up = true;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out += static_cast<char>(up ? std::toupper(c) : c);
            up = false;
        } else {
            up = true;
        }
    }
    return (out.empty() ? "Case" : out) + "_" + std::to_string(index);
}

}  // namespace kz::test
