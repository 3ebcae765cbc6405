#pragma once
// One game on the real content files, set up the way the program sets itself up (headless, or
// with its window, sound and UI), for the benchmarks that time the real game. Also brings
// Mission 1 to a steady stream of about n enemies in flight.
#include "Harness.h"

#include "GameSetUp.h"
#include "combat/EnemyManager.h"
#include "combat/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/data/ContentDir.h"
#include "platform/data/SceneFiles.h"
#include "platform/input/Input.h"
#include "platform/render/Window.h"
#include "platform/runner/RunOptions.h"
#include "platform/store/StoreSystem.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kzbench {

inline constexpr double kFrameDt = 1.0 / 60.0;

class GameSession {
public:
    GameSession(const std::filesystem::path& dataDir, bool windowed)
        : store((std::filesystem::create_directories(dataDir), dataDir / "settings.db")), storeSystem(store) {
        kz::Random::shared().setSeed(1);
        kz::Input::reset();
        std::string error;
        if (!library.loadLayerNames(error)) fail(error);
        if (!kz::Input::loadBindings(kz::contentDir() / "input.json", error)) fail(error);
        kz::setContent(&library);
        engine.scenes().setSource(&library);
        engine.addSystem(&input);
        kz::RunOptions options;
        options.headless = !windowed;
        options.dataDir = dataDir;
        // Scenes are loaded straight away, as a start with --scene does: the asset packs within
        // reach are mounted for it.
        options.scene = "MainMenu";
        if (!kz::setUpGame(engine, options, systems, error)) fail(error);
        for (auto& s : systems) engine.addSystem(s.get());
        engine.addSystem(&storeSystem);
        uncap();
    }
    ~GameSession() {
        engine.scenes().abandonLoads();
        engine.world().destroyAll();
        for (auto& s : systems) engine.removeSystem(s.get());
        engine.removeSystem(&storeSystem);
        kz::setContent(nullptr);
    }
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // No frame cap: the window's pacing would hide the frame's cost. Scenes set their own frame
    // rate when they start, so call this again once a scene runs.
    void uncap() { engine.time().targetFrameRate = 1000000; }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kFrameDt);
    }

    // Frames with the window and the UI's drawing left out (the game runs on, nothing is
    // drawn): for getting a scene to the moment worth timing without paying for its pictures.
    void framesUndrawn(int n) {
        if (!window()) return frames(n);
        std::vector<kz::EngineSystem*> order;
        for (auto& s : systems) order.push_back(s.get());
        order.push_back(&storeSystem);
        for (kz::EngineSystem* s : order) engine.removeSystem(s);
        for (kz::EngineSystem* s : order)
            if (!dynamic_cast<kz::Window*>(s) && !dynamic_cast<kz::UiSystem*>(s)) engine.addSystem(s);
        frames(n);
        for (kz::EngineSystem* s : order) engine.removeSystem(s);
        for (kz::EngineSystem* s : order) engine.addSystem(s);
    }

    kz::Window* window() const {
        for (auto& s : systems)
            if (auto* w = dynamic_cast<kz::Window*>(s.get())) return w;
        return nullptr;
    }

    int liveEnemies() {
        int n = 0;
        for (kz::GameObject* g : engine.world().findAllWithTag("Enemy")) n += !g->destroying();
        return n;
    }

    kz::SettingsStore store;
    kz::StoreSystem storeSystem;
    kz::ContentLibrary library{kz::contentDir()};
    kz::InputSystem input;
    std::vector<std::unique_ptr<kz::EngineSystem>> systems;
    kz::Engine engine;
};

inline constexpr double kFlightSeconds = 13.8;  // about (800 - 100 - the enemies' radius) / 50

// Mission 1 past its briefing, its spawner set to keep about n enemies in flight (n = 0: no
// spawning at all), run until the count has settled. The Earth is made to hold out (its health
// raised) so the mission runs on; the ship idles at its start. The run up to that point is not
// drawn.
inline kz::EnemyManager& startMission1(GameSession& game, int n) {
    if (!game.engine.scenes().loadNow("Mission1")) fail("Mission1 did not load");
    game.framesUndrawn(10 * 60 + 6);  // the briefing
    kz::World& w = game.engine.world();
    auto* spawner = w.findObjectOfType<kz::EnemyManager>();
    if (!spawner) fail("Mission1 has no EnemyManager");
    if (kz::GameObject* earth = w.findWithTag("Dunya"))
        if (auto* h = earth->getComponent<kz::PlayerHealth>()) h->currentHealth = 1e9f;
    spawner->cancelInvoke("Spawn");
    if (n > 0) {
        // Ticks come on whole frames: each chain ticks every k frames, and one chain gives at
        // most one enemy a frame, so the rate is chains / (k frames). Pick the pair nearest to
        // n enemies in flight.
        int chains = 1, k = 1;
        double bestError = 1e300;
        for (int c = 1; c <= 12; ++c) {
            const int frames = std::max(1, static_cast<int>(std::lround(c * kFlightSeconds / (n * kFrameDt))));
            const double error = std::abs(c / (frames * kFrameDt) * kFlightSeconds - n);
            if (error < bestError - 1e-9) bestError = error, chains = c, k = frames;
        }
        spawner->spawnTime = static_cast<float>((k - 0.5) * kFrameDt);  // due between frames k-1 and k
        for (int c = 0; c < chains; ++c) {
            spawner->StartSpawn();
            game.framesUndrawn(1);  // the chains a frame apart
        }
    }
    game.framesUndrawn(static_cast<int>((kFlightSeconds + 3) * 60));
    return *spawner;
}

}  // namespace kzbench
