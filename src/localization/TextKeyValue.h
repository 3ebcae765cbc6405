#pragma once
// One entry of a string table: the child element's "key" attribute and its text.
#include <string>

namespace kz {

struct TextKeyValue {
    std::string key;
    std::string value;
};

}  // namespace kz
