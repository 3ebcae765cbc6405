// Frames of the real game in its window: each of the game's scenes (the menu, the flight test,
// Mission 1 with about 200 enemies in flight, the later missions and the intro scenes where the
// content has them) drawn at 1280 x 720 with no frame cap, the way the program runs them (its
// window, sound, UI and physics). Per scene one line on standard output:
//
//   scene=<name> fps=<x> draws=<n> bare_fps=<y>
//
// fps: frames a second of the whole frame (game logic, physics, drawing, overlay, swap) at a
// fixed 1/60 s step; draws: draw calls per frame; bare_fps: a bare frame on the same window and
// context (clear colour and depth, swap), measured in the same run, interleaved with the game's.
// What the measurement ran on goes to standard error, and so does each scene's CPU time a frame
// (the process's, rasteriser threads included), which a loaded machine shakes far less than fps.
//
// It opens a window, so it needs a display. Meant for Mesa's software GL on a small machine:
//   LP_NUM_THREADS=2 taskset -c 2,3 xvfb-run -a -s "-screen 0 1280x720x24" bench_game_frames
// LP_NUM_THREADS is set to 2 unless the environment sets it; a process allowed on more than two
// cores pins itself to two of them. With KOZMIK_BENCH_SHOTS=<folder> it also writes a picture of
// each scene as it stood after its timed frames (<folder>/<scene>.png), to see what was timed.
//
//   bench_game_frames [repetitions = 5] [frames per repetition = 60] [scene ...]   (default: all)
#include "DrawCounter.h"
#include "GameSession.h"
#include "Harness.h"

#include "platform/core/Log.h"
#include "platform/render/QualitySettings.h"

#include <sched.h>
#include <unistd.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Two of the cores this process may use (the last two), unless it may use two or fewer.
std::string pinToTwoCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return "?";
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cores.push_back(c);
    if (cores.size() > 2) {
        cpu_set_t two;
        CPU_ZERO(&two);
        CPU_SET(cores[cores.size() - 2], &two);
        CPU_SET(cores.back(), &two);
        if (sched_setaffinity(0, sizeof(two), &two) == 0) cores.erase(cores.begin(), cores.end() - 2);
    }
    std::string s;
    for (int c : cores) s += (s.empty() ? "" : ",") + std::to_string(c);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = kzbench::repetitions(argc, argv, 5);
    const int perRep = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 60;
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if ((!display || !*display) && !(driver && std::string(driver) == "offscreen")) {
        std::fprintf(stderr,
                     "bench_game_frames: skipped: no display (run under xvfb-run -a -s \"-screen 0 1280x720x24\")\n");
        return 0;
    }
    setenv("LP_NUM_THREADS", "2", 0);
    const std::string cores = pinToTwoCores();

    kz::setContentDir(KOZMIK_CONTENT_DIR);
    kz::log::setStderrLevel(kz::LogLevel::Warning);
    const auto tmp = std::filesystem::temp_directory_path() / ("kozmik-bench-frames-" + std::to_string(getpid()));

    int code = 0;
    {
        kzbench::GameSession game(tmp, true);
        kz::Window* window = game.window();
        SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
        if (!window || !sdlWindow || !kzbench::DrawCounter::install())
            kzbench::fail("cannot reach the window's GL context");
        std::fprintf(
            stderr,
            "game frames: %dx%d, %s, LP_NUM_THREADS=%s, cores %s, quality level %d (%s), %d reps x %d frames, median\n",
            window->drawableWidth(), window->drawableHeight(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            std::getenv("LP_NUM_THREADS"), cores.c_str(), kz::QualitySettings::qualityLevel(),
            kz::QualitySettings::current().name.c_str(), reps, perRep);

        auto gameFrames = [&] { game.frames(perRep); };
        // The bare frame: the same window, nothing but the event pump, a clear and a swap.
        auto bareFrames = [&] {
            for (int f = 0; f < perRep; ++f) {
                SDL_PumpEvents();
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glViewport(0, 0, window->drawableWidth(), window->drawableHeight());
                glClearColor(0.1f, 0.1f, 0.1f, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                SDL_GL_SwapWindow(sdlWindow);
            }
        };

        // The scenes, and Mission 1 once more as it plays by itself (its own spawning, 30 s in),
        // which goes to standard error only: the scene's line is the one with 200 enemies.
        struct Case {
            std::string scene, label;
            int enemies;  // Mission 1: enemies kept in flight; -1 as it plays
        };
        std::vector<Case> cases;
        for (const char* s :
             {"MainMenu", "FlightTest", "Mission1", "Mission2", "Mission3", "Mission4", "ToHelicopter", "RocketLaunch"})
            cases.push_back({s, s, std::string(s) == "Mission1" ? 200 : -1});
        cases.push_back({"Mission1", "Mission1 as played, 30 s in", -1});
        std::vector<std::string> only(argv + std::min(argc, 3), argv + argc);
        for (const Case& c : cases) {
            if (!game.library.exists(c.scene)) continue;
            if (!only.empty() && std::find(only.begin(), only.end(), c.scene) == only.end()) continue;
            const bool mission1 = c.scene == "Mission1";
            if (mission1 && c.enemies >= 0) {
                kzbench::startMission1(game, c.enemies);
            } else {
                if (!game.engine.scenes().loadNow(c.scene)) kzbench::fail(c.scene + " did not load");
                game.framesUndrawn(mission1 ? 30 * 60 : 120);  // past the first moments of the scene
            }
            game.uncap();
            game.frames(30);  // warm up the drawing: uploads, glyphs, buffers
            kzbench::DrawCounter::reset();
            const long long before = game.engine.time().frameCount;
            kzbench::CpuTimed timedGame{gameFrames};
            auto med = kzbench::interleaved(reps, timedGame, bareFrames);
            const long long frames = game.engine.time().frameCount - before;
            if (mission1 && game.engine.time().timeScale != 1)
                kzbench::fail("Mission1 ended while its frames were timed");
            if (game.engine.scenes().activeSceneName() != c.scene) {
                std::fprintf(stderr, "%s moved on to %s while it was timed\n", c.scene.c_str(),
                             game.engine.scenes().activeSceneName().c_str());
                code = 1;
            }
            const double fps = perRep / med[0], bare = perRep / med[1];
            const double draws = static_cast<double>(kzbench::DrawCounter::calls()) / static_cast<double>(frames);
            if (c.label == c.scene) {
                std::printf("scene=%s fps=%.1f draws=%.0f bare_fps=%.1f\n", c.scene.c_str(), fps, draws, bare);
                std::fflush(stdout);
            } else {
                std::fprintf(stderr, "%s: fps=%.1f draws=%.0f bare_fps=%.1f\n", c.label.c_str(), fps, draws, bare);
            }
            std::fprintf(stderr, "  (%s: %.2f ms of CPU time a frame, all threads)\n", c.label.c_str(),
                         timedGame.medianSeconds() * 1e3 / perRep);
            if (mission1)
                std::fprintf(stderr, "  (%s: %d enemies in flight at the end)\n", c.label.c_str(), game.liveEnemies());
            if (const char* shots = std::getenv("KOZMIK_BENCH_SHOTS"); shots && *shots) {
                std::string file = c.label;
                std::replace(file.begin(), file.end(), ' ', '_');
                std::erase(file, ',');
                window->requestScreenshot(std::filesystem::path(shots) / (file + ".png"), 0);
                game.frames(1);
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
    return code;
}
