#pragma once
// The localization manager. On creation it becomes the class-wide instance, lives on
// across scene loads, reads the device language (Turkish -> ID 1, anything else -> ID 0) and
// parses its string tables; GetText answers lookups from then on.
//
// Lifetime: every scene that shows texts holds a manager. A newcomer of a later scene becomes
// the instance with its own tables while its scene object is removed at the end of the frame.
// The tables live in a LocalizationTables shared with the instance, so the instance never
// points at freed data; the component itself is reached through a safe reference.
#include "localization/Language.h"
#include "localization/LocalizationInstance.h"
#include "localization/LocalizationTables.h"
#include "localization/TextResource.h"

#include "platform/core/Reflection.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

class LocalizationManager : public Component {
private:
    std::int32_t currentLanguageID = 0;  // 1 for Turkish, 0 otherwise (also in tables_)

public:
    std::vector<TextResource> languageFiles;  // scene-configured: the string tables

    // The manager that answers all lookups (class-wide). Empty before the first manager.
    static LocalizationInstance instance;
    static const LocalizationInstance& Instance() { return instance; }

    // The lookup on this manager's own tables.
    std::string GetText(std::string_view key) const { return tables_->GetText(key); }
    std::int32_t languageID() const { return currentLanguageID; }
    // The parsed tables, in the order of languageFiles.
    const std::vector<Language>& languages() const { return tables_->languages; }
    std::shared_ptr<const LocalizationTables> tables() const { return tables_; }

    void onCreate() override;

    static void reflect(TypeBuilder<LocalizationManager>& t);

    // The game's two tables in a content folder: strings/en.xml (ID 0) and strings/tr.xml (ID 1),
    // for code that builds a manager itself (scenes list them in languageFiles).
    static std::vector<TextResource> contentTables(const std::filesystem::path& contentDir);
    static std::vector<TextResource> contentTables();  // in kz::contentDir()

private:
    std::shared_ptr<LocalizationTables> tables_ = std::make_shared<LocalizationTables>();  // "languages"
};

}  // namespace kz
