// The real Mission 1, headless, from the content files: the cost of one frame of game logic
// plus physics with about 50, 200 and 1,000 enemies alive. After the briefing the spawner runs
// with its spawn time lowered so that, with every enemy flying its normal 14 s from its spawn
// point to the Earth, that many are in flight at once: enemies are created, fly, strike the
// Earth, explode and count against the rating all the time, as in play. The Earth is made to
// hold out (its health raised) so the mission runs on; the ship idles at its start. The same
// scene with the spawner stopped is measured first, so the share of the enemies can be read off.
#include "GameSession.h"
#include "Harness.h"

#include "platform/core/Log.h"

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

constexpr int kTimed = 3000;
constexpr int kChunks = 10;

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
        kzbench::GameSession game(tmp / folder, false);
        kzbench::startMission1(game, n);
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
