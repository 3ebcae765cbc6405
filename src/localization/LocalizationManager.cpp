#include "localization/LocalizationManager.h"

#include "localization/StringTableParser.h"

#include "platform/app/SystemLanguage.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/data/ContentDir.h"

namespace kz {

LocalizationInstance LocalizationManager::instance;

void LocalizationManager::reflect(TypeBuilder<LocalizationManager>& t) {
    t.state("currentLanguageID", &LocalizationManager::currentLanguageID)
        .field("languageFiles", &LocalizationManager::languageFiles)
        .state("languages", &LocalizationManager::tables_)
        .classWide("instance", &LocalizationManager::instance);
}

void LocalizationManager::onCreate() {
    // 1. This manager answers all lookups from now on (its tables are filled below, in place).
    instance = LocalizationInstance(*this, tables_);

    // 2. Live on across scene loads.
    World& world = gameObject().world();
    world.dontDestroyOnLoad(gameObject());

    // 3. A newcomer removes its own scene object at the end of the frame, and carries on.
    if (world.findObjectsOfType<LocalizationManager>(true).size() >= 2) world.destroy(gameObject());

    // 4. The device language.
    if (app::systemLanguage() == "tr") {
        log::info("This system is in Turkish. ");
        currentLanguageID = 1;
    } else {
        currentLanguageID = 0;
    }
    tables_->currentLanguageID = currentLanguageID;

    // 5. The tables, in list order; the first bad one stops the parsing.
    for (size_t i = 0; i < languageFiles.size(); ++i) {
        const TextResource& resource = languageFiles[i];
        std::string text, error;
        Language language;
        if (!resource.read(text, error, kMaxStringTableBytes) ||
            !parseStringTable(text, resource.name(), language, error)) {
            size_t after = languageFiles.size() - i - 1;
            log::error("LocalizationManager on \"{}\": string table {} of {} (\"{}\") is not loaded: {}{}",
                       gameObject().path(), i + 1, languageFiles.size(), resource.name(), error,
                       after == 0 ? std::string()
                                  : fmt::format("; the {} table{} after it {} not loaded either", after,
                                                after == 1 ? "" : "s", after == 1 ? "is" : "are"));
            break;
        }
        tables_->languages.push_back(std::move(language));
    }
}

std::vector<TextResource> LocalizationManager::contentTables(const std::filesystem::path& contentDir) {
    return {TextResource::fromFile(contentDir / "strings" / "en.xml"),
            TextResource::fromFile(contentDir / "strings" / "tr.xml")};
}

std::vector<TextResource> LocalizationManager::contentTables() { return contentTables(contentDir()); }

KZ_REGISTER_COMPONENT(LocalizationManager);

}  // namespace kz
