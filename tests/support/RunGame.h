/*
 * The program runs as a child process and reports through files in the test's temporary folder,
 * which are read once it has exited. The call blocks until then, with no time limit of its own.
 * GameRun holds the parsed results, and its helpers filter the trace by event kind, keeping its
 * order.
 */
#pragma once
// Runs the game program itself (headless unless asked otherwise) the way scene tests and tools
// do, and reads back its trace, dump and error output.
#include "platform/core/Json.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kz::test {


struct GameRun {
    int exitCode = -1;
    std::vector<Json> trace;
    Json dump;
    std::string errors;  // stderr

    std::vector<Json> events(const std::string& kind) const {
        std::vector<Json> out;
        for (const auto& e : trace)
            if (e["event"] == kind) out.push_back(e);
        return out;
    }
    std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (const auto& e : events("sceneLoaded")) out.push_back(e["scene"]);
        return out;
    }
};

// Runs the game without a shell (arguments go straight to the program).
inline GameRun runGame(const TempDir& dir, std::vector<std::string> args, bool headless = true) {
    const auto trace = dir.path() / "trace.jsonl";
    const auto dump = dir.path() / "dump.json";
    const auto err = dir.path() / "stderr.txt";
    // A folder can be used for several runs; without this, a run that fails early would seem to
    // have produced the previous run's results.
    std::filesystem::remove(trace);
    std::filesystem::remove(dump);
    args.insert(args.begin(), {KOZMIK_EXE, "--data-dir", (dir.path() / "data").string(), "--trace", trace.string(),
                               "--dump", dump.string()});
    // Position 1 comes right after the program's own path, which must stay first as argv[0].
    if (headless) args.insert(args.begin() + 1, "--headless");
    pid_t pid = fork();
    if (pid == 0) {
        FILE* e = std::freopen(err.c_str(), "w", stderr);
        (void)e;
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // execv finds the end of the arguments by this null; the pointers before it point into
        // args, which must stay unchanged until the call.
        argv.push_back(nullptr);
        execv(KOZMIK_EXE, argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and buffered output that the
        // child inherited from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    GameRun r;
    // A run ended by a signal gives -1, which no normal exit code can equal.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream t(trace);
    for (std::string line; std::getline(t, line);) r.trace.push_back(Json::parse(line));
    std::ifstream d(dump);
    // Without a dump file, r.dump stays a null Json.
    if (d) r.dump = Json::parse(d);
    std::ifstream e(err);
    r.errors.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

inline double sceneTime(const GameRun& r, const std::string& scene) {
    for (const auto& e : r.events("sceneLoaded"))
        if (e["scene"] == scene) return e["time"].get<double>();
    // -1 means the scene never loaded; otherwise the time is that of its first load.
    return -1;
}


}  // namespace kz::test
