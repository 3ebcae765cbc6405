// The real Mission 1, headless, from the content files: the cost of one frame of game logic
// plus physics with about 50, 200 and 1,000 enemies alive. After the briefing the spawner runs
// with its spawn time lowered so that, with every enemy flying its normal 14 s from its spawn
// point to the Earth, that many are in flight at once: enemies are created, fly, strike the
// Earth, explode and count against the rating all the time, as in play. The Earth is made to
// hold out (its health raised) so the mission runs on; the ship idles at its start. The same
// scene with the spawner stopped is measured first, so the share of the enemies can be read off.
#include "Harness.h"

#include "GameSetUp.h"
#include "combat/EnemyManager.h"
#include "combat/PlayerHealth.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/data/ContentDir.h"
#include "platform/data/SceneFiles.h"
#include "platform/input/Input.h"
#include "platform/store/StoreSystem.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kTimed = 3000;
constexpr int kChunks = 10;

// One headless game on the real content, as the program sets it up.
class Game {
public:
    explicit Game(const std::filesystem::path& dataDir)
        : store((std::filesystem::create_directories(dataDir), dataDir / "settings.db")), storeSystem(store) {
        kz::Random::shared().setSeed(1);
        kz::Input::reset();
        std::string error;
        if (!library.loadLayerNames(error)) kzbench::fail(error);
        if (!kz::Input::loadBindings(kz::contentDir() / "input.json", error)) kzbench::fail(error);
        kz::setContent(&library);
        engine.scenes().setSource(&library);
        engine.addSystem(&input);
        kz::RunOptions options;
        options.headless = true;
        if (!kz::setUpGame(engine, options, systems, error)) kzbench::fail(error);
        for (auto& s : systems) engine.addSystem(s.get());
        engine.addSystem(&storeSystem);
    }
    ~Game() {
        engine.world().destroyAll();
        for (auto& s : systems) engine.removeSystem(s.get());
        engine.removeSystem(&storeSystem);
        kz::setContent(nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(kDt);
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

constexpr double kFlightSeconds = 13.8;  // about (800 - 100 - the enemies' radius) / 50

// Mission 1 past its briefing, its spawner set to keep about n enemies in flight (n = 0: no
// spawning at all), run until the count has settled.
kz::EnemyManager& start(Game& game, int n) {
    if (!game.engine.scenes().loadNow("Mission1")) kzbench::fail("Mission1 did not load");
    game.frames(10 * 60 + 6);  // the briefing
    kz::World& w = game.engine.world();
    auto* spawner = w.findObjectOfType<kz::EnemyManager>();
    if (!spawner) kzbench::fail("Mission1 has no EnemyManager");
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
            const int frames = std::max(1, static_cast<int>(std::lround(c * kFlightSeconds / (n * kDt))));
            const double error = std::abs(c / (frames * kDt) * kFlightSeconds - n);
            if (error < bestError - 1e-9) bestError = error, chains = c, k = frames;
        }
        spawner->spawnTime = static_cast<float>((k - 0.5) * kDt);  // due between frames k-1 and k
        for (int c = 0; c < chains; ++c) {
            spawner->StartSpawn();
            game.frames(1);  // the chains a frame apart
        }
    }
    game.frames(static_cast<int>((kFlightSeconds + 3) * 60));
    return *spawner;
}

}  // namespace

int main(int argc, char** argv) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof(one), &one);

    const int chunks = kzbench::repetitions(argc, argv, kChunks);
    kz::setContentDir(KOZMIK_CONTENT_DIR);
    kz::log::setStderrLevel(kz::LogLevel::Warning);

    const auto tmp = std::filesystem::temp_directory_path() / ("kozmik-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(tmp);

    // One game at a time: game code reaches the running engine, the one made last.
    bool goalMet = true;
    double emptyMs = 0;
    for (int n : {0, 50, 200, 1000}) {
        std::string folder = "n";
        folder += std::to_string(n);  // (not "n" + ...: GCC 12 warns falsely on that form)
        Game game(tmp / folder);
        start(game, n);
        const int perChunk = kTimed / chunks;
        std::vector<double> times;
        long long alive = 0;
        for (int c = 0; c < chunks; ++c) {
            times.push_back(kzbench::seconds([&] { game.frames(perChunk); }));
            alive += game.liveEnemies();
        }
        if (game.engine.time().timeScale != 1) kzbench::fail("the mission ended while the frames were timed");

        const double ms = kzbench::median(times) * 1e3 / perChunk;
        const double meanAlive = static_cast<double>(alive) / chunks;
        if (n == 0) {
            emptyMs = ms;
            std::printf("mission1 N=0 frame_ms=%.3f (no spawning)\n", ms);
        } else {
            if (n == 200) goalMet = ms < 0.5;
            std::printf("mission1 N=%d alive=%.0f frame_ms=%.3f per_enemy_us=%.2f\n", n, meanAlive, ms,
                        (ms - emptyMs) * 1e3 / meanAlive);
        }
        std::fflush(stdout);
    }
    std::printf("goal: 200 enemies under 0.5 ms a frame on one core%s\n", goalMet ? "" : "  (NOT MET)");
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
    return 0;
}
