/*
 * Gives the localization tests a known starting state and the means to build their worlds in code.
 * The fixture resets the manager instance and the language override on both sides of a test, and
 * saves the locale variables in SetUp so that TearDown can put them back. The other helpers write
 * table XML, attach a manager to a world, stage scenes from functions, redirect the content folder
 * and advance frames. Instance, override, environment and content folder are process-wide, so each
 * change needs its matching restore.
 */
#include "TestSupport.h"


#include "platform/app/SystemLanguage.h"
#include "platform/data/ContentDir.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace kz::test {

namespace fs = std::filesystem;

std::string table(const std::string& id, const std::string& lang,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Language ID=\"" + id + "\" LANG=\"" + lang + "\">\n";
    for (auto& [k, v] : entries) s += "  <Text key=\"" + k + "\">" + v + "</Text>\n";
    return s + "</Language>\n";
}

namespace {
const char* const kLocaleVars[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
}

void LocalizationTest::SetUp() {
    LocalizationManager::instance.reset();
    app::clearSystemLanguageOverride();
    for (const char* v : kLocaleVars) {
        const char* value = std::getenv(v);
        // An unset variable is stored as nullopt, apart from one set to an empty string, so
        // TearDown knows whether to unset or set it.
        savedEnv_[v] = value ? std::optional<std::string>(value) : std::nullopt;
        unsetenv(v);
    }
}

void LocalizationTest::TearDown() {
    LocalizationManager::instance.reset();
    app::clearSystemLanguageOverride();
    for (auto& [name, value] : savedEnv_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void LocalizationTest::setLanguage(const std::string& code) { app::setSystemLanguageOverride(code); }

LocalizationManager& LocalizationTest::addManager(Engine& engine, std::vector<TextResource> files,
                                                  const std::string& name) {
    World& world = engine.world();
    // The object stays detached until its tables are in place, since adopting it brings it to
    // life.
    auto go = world.makeDetached(name);
    auto* m = go->addComponent<LocalizationManager>();
    m->languageFiles = std::move(files);
    std::vector<std::unique_ptr<GameObject>> roots;
    roots.push_back(std::move(go));
    world.adopt(std::move(roots));
    return *m;
}

bool CodeScenes::stage(std::string_view name, World& world, StagedScene& out, std::string& error) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        error = "no such scene";
        return false;
    }
    it->second(world, out.objects);
    return true;
}

// The old folder is saved before the new one is set, so nested scopes must end in reverse order.
ContentDirScope::ContentDirScope(const fs::path& dir) : saved_(contentDir()) { setContentDir(dir); }
ContentDirScope::~ContentDirScope() { setContentDir(saved_); }

void frames(Engine& engine, int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
}

}  // namespace kz::test
