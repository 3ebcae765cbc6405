#pragma once
// The data of a localization manager: the language in use and the parsed string
// tables. The manager and the class-wide LocalizationManager::instance share it, so it outlives
// the manager's scene object (a newcomer manager of a later scene removes its own object but
// stays the instance). Filled once, on the manager's creation, and never changed afterwards.
#include "localization/Language.h"

#include "platform/core/Reflection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

// What GetText answers for a key that the language in use does not have.
inline constexpr std::string_view kUndefinedText = "Undefined";

class LocalizationTables {
public:
    std::int32_t currentLanguageID = 0;  // 1 for Turkish, 0 otherwise
    std::vector<Language> languages;     // in the order of the manager's languageFiles

    // The value of the first entry with exactly this key in the first table, in list order,
    // whose languageID is currentLanguageID; "Undefined" when there is none. No fallback to
    // another language, no logging.
    std::string GetText(std::string_view key) const;
    // The same lookup without the fallback: null when the key is missing.
    const std::string* find(std::string_view key) const;
};

// Dumped as a summary of each table (the entries themselves would swamp the state dump).
template <>
struct FieldTraits<std::shared_ptr<LocalizationTables>> {
    static const char* kind() { return "string tables"; }
    static bool fromJson(std::shared_ptr<LocalizationTables>&, const Json&, LoadContext&, std::string& e) {
        e = "string tables are read from languageFiles, not set";
        return false;
    }
    static Json toJson(const std::shared_ptr<LocalizationTables>& v);
    // A copied manager parses its own tables on creation; it never shares the original's.
    static void copy(std::shared_ptr<LocalizationTables>&, const std::shared_ptr<LocalizationTables>&, CopyContext&) {}
};
KZ_FIELD_TYPE(std::shared_ptr<LocalizationTables>);

Json summaryJson(const LocalizationTables& tables);

}  // namespace kz
