/*
 * Texts are found by a plain scan in list order, and GetText adds the fixed fallback to what find
 * returns. The tables can also be reduced to a summary for the state dump.
 */
#include "localization/LocalizationTables.h"

#include "platform/core/FieldTraits.h"

namespace kz {

// The pointer leads into the tables' own storage, so it holds only while they live and stay
// unchanged.
const std::string* LocalizationTables::find(std::string_view key) const {
    for (const Language& lang : languages) {
        if (lang.languageID != currentLanguageID) continue;
        for (const TextKeyValue& kv : lang.textKeyValueList)
            if (kv.key == key) return &kv.value;
    }
    return nullptr;
}

std::string LocalizationTables::GetText(std::string_view key) const {
    const std::string* v = find(key);
    return v ? *v : std::string(kUndefinedText);
}

Json summaryJson(const LocalizationTables& tables) {
    Json list = Json::array();
    for (const Language& lang : tables.languages)
        list.push_back({{"languageString", lang.languageString},
                        {"languageID", lang.languageID},
                        {"entries", lang.textKeyValueList.size()}});
    return list;
}

KZ_FIELD_TYPE_FROM_TRAITS(std::shared_ptr<LocalizationTables>)

Json FieldTraits<std::shared_ptr<LocalizationTables>>::toJson(const std::shared_ptr<LocalizationTables>& v) {
    // An empty pointer is dumped as JSON null.
    if (!v) return nullptr;
    return summaryJson(*v);
}

}  // namespace kz
