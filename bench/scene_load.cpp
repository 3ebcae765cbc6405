// Each mission loaded behind the loading screen, against the same mission loaded directly, in
// the same run:
//
//   direct:      from the main menu, SceneManager::loadNow of the mission and the first frame
//                after it (its uploads and first draws) — the frame the player waits through;
//   background:  from the main menu, the mission's loading style started as the mission
//                selector starts it (progress gate open, no ad), frames stepped in real time
//                with the windowed run's budget of 6 ms a frame, until the loading screen is gone.
//
// Printed per mission: the direct load's time (one frame), the background load's time until
// its scene was built and ready (0.9) and its ratio to the direct load, the longest frame while
// the loading screen showed and its ratio to the direct load, and how many frames took over
// 50 ms. Each measurement runs in a fresh process, so every load starts with cold caches.
// Under a display (xvfb-run) the runs open a window and include the GPU uploads and drawing;
// without one they are headless. An optional first argument sets the repetitions (default 3).
#include "Harness.h"

#include "GameSession.h"
#include "platform/ads/ScriptedAdService.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "shell/LO_LoadingScreen.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using kzbench::Clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Measure {
    double loadMs = 0;     // direct: the load and its first frame; background: until ready (0.9)
    double longestMs = 0;  // the longest frame
    int frames = 0, slowFrames = 0;
};

// One measurement, in this (fresh) process.
int measureOne(const std::string& scene, bool background, bool windowed) {
    const fs::path data = fs::temp_directory_path() / ("kozmik-bench-" + std::to_string(getpid()));
    // Declared before the session, so the folder goes after the session has closed its store.
    struct RemoveAfter {
        fs::path path;
        ~RemoveAfter() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removeData{data};
    kzbench::GameSession session(data, windowed);
    kz::Engine& engine = session.engine;
    kz::Application::setDevelopmentBuild(true);  // every mission open
    engine.scenes().setBackgroundBudget(std::chrono::milliseconds(6));
    // No ad: a service that is never ready keeps the interstitial out of the timing.
    kz::setAdService(std::make_unique<kz::ScriptedAdService>());

    if (!engine.scenes().loadNow("MainMenu")) return 1;
    session.frames(10);
    session.uncap();  // the menu asks for 60 a second; the window's pacing would hide the cost
    const auto idle0 = Clock::now();
    session.frames(20);
    if (std::getenv("KOZMIK_BENCH_VERBOSE"))
        std::fprintf(stderr, "main menu frame: %.1f ms\n", ms(Clock::now() - idle0) / 20);

    Measure m;
    // Real time: each frame steps the time since the previous one began (at least 1/60 s, as a
    // paced window would).
    auto last = Clock::now();
    auto frame = [&] {
        session.uncap();
        const auto t0 = Clock::now();
        engine.frame(std::clamp(std::chrono::duration<double>(t0 - last).count(), 1.0 / 60, 0.1));
        last = t0;
        const double took = ms(Clock::now() - t0);
        m.longestMs = std::max(m.longestMs, took);
        if (took > 50 && std::getenv("KOZMIK_BENCH_VERBOSE"))
            std::fprintf(stderr, "frame %d: %.1f ms (%s)\n", m.frames, took, engine.scenes().activeSceneName().c_str());
        m.slowFrames += took > 50;
        ++m.frames;
    };
    if (!background) {
        const auto t0 = Clock::now();
        if (!engine.scenes().loadNow(scene)) return 1;
        const double built = ms(Clock::now() - t0);
        frame();
        m.loadMs = ms(Clock::now() - t0);
        m.longestMs = m.loadMs;
        if (std::getenv("KOZMIK_BENCH_VERBOSE"))
            std::fprintf(stderr, "direct: built in %.1f ms, first frame %.1f ms\n", built, m.loadMs - built);
    } else {
        const int n = scene.back() - '0';
        kz::LO_LoadingScreen::templateName = "Mission" + std::to_string(n) + "_Style";
        // The start button's click and the frame it happens in count as one frame.
        const auto t0 = Clock::now();
        kz::LO_LoadingScreen::LoadScene(scene);
        kz::Ref<kz::LO_LoadingScreen> screen = kz::LO_LoadingScreen::instance;
        if (!screen) {
            std::fprintf(stderr, "no loading screen for %s\n", scene.c_str());
            return 1;
        }
        frame();
        m.longestMs = std::max(m.longestMs, ms(Clock::now() - t0));
        auto load = screen->loadingProcess();
        while (load->progress() < 0.9f && !load->failed()) frame();
        m.loadMs = ms(Clock::now() - t0);
        while (screen && Clock::now() - t0 < std::chrono::seconds(60)) frame();
        if (engine.scenes().activeSceneName() != scene) {
            std::fprintf(stderr, "%s did not come in (the scene is %s; progress %.2f%s, %d frames)\n", scene.c_str(),
                         engine.scenes().activeSceneName().c_str(), load->progress(), load->failed() ? ", failed" : "",
                         m.frames);
            return 1;
        }
    }
    std::printf("%.3f %.3f %d %d\n", m.loadMs, m.longestMs, m.frames, m.slowFrames);
    return 0;
}

// Runs this program on one measurement and reads its line.
bool runChild(const char* self, const std::string& scene, bool background, bool windowed, Measure& out) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    std::string mode = background ? "background" : "direct", win = windowed ? "window" : "headless";
    std::string one = "--one", sc = scene, prog = self;
    char* argv[] = {prog.data(), one.data(), sc.data(), mode.data(), win.data(), nullptr};
    pid_t pid = 0;
    const int err = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipefd[1]);
    if (err != 0) {
        close(pipefd[0]);
        return false;
    }
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The measurement is the last line (the game logs above it).
    const size_t at = text.find_last_of('\n', text.size() > 1 ? text.size() - 2 : 0);
    const std::string line = at == std::string::npos ? text : text.substr(at + 1);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(line.c_str(), "%lf %lf %d %d", &out.loadMs, &out.longestMs, &out.frames, &out.slowFrames) == 4;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--one") {
        if (argc < 5) return 2;
        return measureOne(argv[2], std::string(argv[3]) == "background", std::string(argv[4]) == "window");
    }

    const int reps = kzbench::repetitions(argc, argv, 3);
    const bool windowed = std::getenv("DISPLAY") != nullptr;
    std::printf("Missions loaded behind the loading screen against a direct load (%s, %d repetitions, medians)\n",
                windowed ? "in a window: uploads and drawing included" : "headless: no GPU", reps);
    std::printf("%-9s %12s %16s %7s %16s %7s %8s %6s\n", "scene", "direct (ms)", "background (ms)", "ratio",
                "longest frame", "ratio", "frames", ">50ms");
    bool ok = true;
    for (const char* scene : {"Mission1", "Mission2", "Mission3", "Mission4"}) {
        std::vector<double> direct, load, longest;
        std::vector<double> frames, slow;
        for (int r = 0; r < reps; ++r) {
            Measure d, b;
            // Interleaved, so drift of the machine hits both alike.
            if (!runChild(argv[0], scene, false, windowed, d) || !runChild(argv[0], scene, true, windowed, b)) {
                std::fprintf(stderr, "%s: a measurement failed\n", scene);
                ok = false;
                break;
            }
            direct.push_back(d.loadMs);
            load.push_back(b.loadMs);
            longest.push_back(b.longestMs);
            frames.push_back(b.frames);
            slow.push_back(b.slowFrames);
        }
        if (direct.empty() || direct.size() != static_cast<size_t>(reps)) continue;
        const double dm = kzbench::median(direct), lm = kzbench::median(load), fm = kzbench::median(longest);
        std::printf("%-9s %12.1f %16.1f %6.2fx %13.1f ms %6.2fx %8.0f %6.0f\n", scene, dm, lm, lm / dm, fm, fm / dm,
                    kzbench::median(frames), kzbench::median(slow));
    }
    return ok ? 0 : 1;
}
