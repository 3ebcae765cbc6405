#pragma once
// A running engine in a test, without the game: the engine's own backends of a headless run
// (asset packs, physics, silent sound, the UI), the real content folder, a settings store in a
// fresh temporary folder, and a way to press keys. Scenes and templates made of the engine's
// types load in it; the game's fixture (GameFixture.h) is this with the game's set-up.
#include "platform/assetpacks/LocalAssetPackService.h"
#include "platform/core/Engine.h"
#include "platform/data/SceneFiles.h"
#include "platform/input/Input.h"
#include "platform/runner/InputScript.h"
#include "platform/runner/PlatformSetUp.h"
#include "platform/store/StoreSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kz::test {

class EngineRun {
public:
    using SetUp = std::function<bool(Engine&, const RunOptions&, std::vector<std::unique_ptr<EngineSystem>>&,
                                     std::string&)>;

    explicit EngineRun(const std::filesystem::path& content = KOZMIK_CONTENT_DIR, const SetUp& setUp = setUpPlatform)
        : store(dir.path() / "settings.db"), storeSystem(store), library(content) {
        std::string error;
        EXPECT_TRUE(library.loadLayerNames(error)) << error;
        setContent(&library);
        Input::reset();
        input.addSource([this] {
            for (Key k : releaseNext) Input::setKey(k, false);
            releaseNext.clear();
            for (Key k : pressNext) {
                Input::setKey(k, true);
                releaseNext.push_back(k);
            }
            pressNext.clear();
        });
        engine.addSystem(&input);
        // The same backends as a headless run of the program.
        RunOptions options;
        options.headless = true;
        options.dataDir = dir.path();
        EXPECT_TRUE(setUp(engine, options, systems, error)) << error;
        // Tests load scenes directly, as a start with --scene does: every pack within reach is mounted.
        if (auto* packs = LocalAssetPackService::current()) packs->mountForDirectStart();
        for (auto& s : systems) engine.addSystem(s.get());
        engine.addSystem(&storeSystem);
        engine.scenes().setSource(&library);
    }
    ~EngineRun() {
        engine.scenes().abandonLoads();
        engine.world().destroyAll();
        for (auto& s : systems) engine.removeSystem(s.get());
        setContent(nullptr);
    }
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

    bool load(const std::string& scene) { return engine.scenes().loadNow(scene); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // Down during the next frame, up in the one after.
    void press(Key key) {
        pressNext.push_back(key);
        frames(1);
    }
    GameObject* find(const std::string& path) { return findByPath(engine.world(), path); }
    std::string scene() const { return const_cast<Engine&>(engine).scenes().activeSceneName(); }

    TempDir dir;
    SettingsStore store;
    StoreSystem storeSystem;
    ContentLibrary library;
    InputSystem input;
    std::vector<std::unique_ptr<EngineSystem>> systems;
    std::vector<Key> pressNext, releaseNext;
    Engine engine;  // last: goes first, before the store and systems its objects use
};

}  // namespace kz::test
