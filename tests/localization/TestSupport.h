#pragma once
// Shared pieces of the localization tests: string-table texts, worlds built in
// code and a scene source whose scenes are functions.
#include "localization/LocalizationManager.h"

#include "platform/core/Engine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kz::test {

// <Language ID="id" LANG="lang"> with the entries as <Text key="k">v</Text> (v is inserted as
// written: it may hold markup).
std::string table(const std::string& id, const std::string& lang,
                  const std::vector<std::pair<std::string, std::string>>& entries);

// Before and after each test: no instance, no language override, locale variables cleared and
// every localization and UI type registered.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void setLanguage(const std::string& code);

    // A manager on a new root object "name" with these tables, brought to life in the active
    // scene of `engine`.
    LocalizationManager& addManager(Engine& engine, std::vector<TextResource> files,
                                    const std::string& name = "LocalizationManager");

private:
    std::map<std::string, std::optional<std::string>> savedEnv_;
};

// Scenes made by code: each builder fills the staged objects of its scene.
class CodeScenes : public SceneSource {
public:
    using Builder = std::function<void(World&, std::vector<std::unique_ptr<GameObject>>&)>;
    void add(std::string name, Builder builder) { scenes_[std::move(name)] = std::move(builder); }
    bool exists(std::string_view name) const override { return scenes_.count(std::string(name)) != 0; }
    bool stage(std::string_view name, World& world, StagedScene& out, std::string& error) override;

private:
    std::map<std::string, Builder, std::less<>> scenes_;
};

// Points kz::contentDir() at a folder while it lives.
class ContentDirScope {
public:
    explicit ContentDirScope(const std::filesystem::path& dir);
    ~ContentDirScope();

private:
    std::filesystem::path saved_;
};

// Runs n frames of 1/60 s.
void frames(Engine& engine, int n = 1);

}  // namespace kz::test
