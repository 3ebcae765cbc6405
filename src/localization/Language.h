#pragma once
// One parsed string table: the root's "LANG" and "ID" attributes and the entries
// in document order.
#include "localization/TextKeyValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kz {

struct Language {
    std::string languageString;  // "LANG": kept for reference, not used by lookups
    std::int32_t languageID = 0; // "ID"
    std::vector<TextKeyValue> textKeyValueList;
};

}  // namespace kz
