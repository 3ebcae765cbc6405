#pragma once
// The program played by the scripted pilot, headless, many runs at once: every pilot with every
// seed in a scene, each in a folder of its own holding what a person's play leaves behind (the
// trace, the state dump, the settings store) for the mission's reader to make sense of.
#include "platform/core/Json.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kz::test {

struct PilotPlan {
    std::filesystem::path program;    // the kozmik executable
    std::string scene;                // the mission's scene
    std::vector<std::string> pilots;  // none, human, perfect
    std::vector<std::uint64_t> seeds;
    int jobs = 4;                     // programs running at once
    // Game seconds a run lasts, for a pilot.
    std::function<double(const std::string& pilot)> seconds;
    // The game's frame step (0: the program's own, 1/60 s): a slower device's frame rate.
    double dt = 0;
};

struct PilotRunFiles {
    std::string pilot;
    std::uint64_t seed = 0;
    std::filesystem::path dir;  // trace.jsonl, dump.json, data/, stderr.txt
};

// Runs every pilot with every seed (that order: `index` counts them) and, as each run ends,
// hands its files to `read` (or, when the program failed, its error). The folders are removed
// afterwards.
void playPilots(const PilotPlan& plan, const std::function<void(size_t index, const PilotRunFiles& run)>& read,
                const std::function<void(size_t index, const std::string& error)>& failed);

// A line per pilot: its victories out of its runs, with the stars of each victory.
struct PilotTally {
    std::string pilot;
    bool victory = false;
    int stars = 0;
};
std::string victoriesByPilot(const std::vector<PilotTally>& runs);

// What every mission's run tells in the same way, read back from its trace and state dump as a
// person's play would be: the victory is the store write of `passedKey`, a defeat the game-over
// sequence (its second stage comes 2 s after the death); at the end, the ship's health and the
// full stars of the result window.
struct MissionOutcome {
    std::string outcome = "unfinished";  // "victory", "defeat", or "unfinished" when the run ended first
    double time = 0;                     // game seconds at the outcome (or at the end)
    float health = 0;
    int stars = 0;
    std::string error;
};
struct MissionRunReader {
    std::string passedKey;  // "Mission2Passed"
    // Texts of the trace lines the mission itself wants: a line holding none of them (nor the
    // outcome's) is skipped without being parsed; `onEvent` gets the others, parsed, with the line.
    std::vector<std::string> marks;
    std::function<void(const Json& event, std::string_view line)> onEvent;
    // The state dump, when there is one.
    std::function<void(const Json& dump)> onDump;
};
MissionOutcome readMissionRun(const std::filesystem::path& dir, const MissionRunReader& reader);

// Copies the shared part of a run's outcome into a mission's own run.
template <typename Run>
void takeOutcome(Run& run, const MissionOutcome& o) {
    run.outcome = o.outcome;
    run.time = o.time;
    run.health = o.health;
    run.stars = o.stars;
    run.error = o.error;
}

// Every pilot with every seed of a mission's plan (a pilot that does not play, "none", has the
// plan's stillSeconds), each run read by `read` from its folder into its own Run.
template <typename Run, typename Plan>
std::vector<Run> playMissionRuns(const Plan& plan, const std::string& scene,
                                 const std::function<void(const std::filesystem::path& dir, Run& run)>& read) {
    std::vector<Run> runs;
    for (const auto& p : plan.pilots)
        for (auto s : plan.seeds) runs.push_back(Run{.pilot = p, .seed = s});
    PilotPlan pilots{.program = plan.program, .scene = scene, .pilots = plan.pilots, .seeds = plan.seeds,
                     .jobs = plan.jobs,
                     .seconds = [&](const std::string& p) { return p == "none" ? plan.stillSeconds : plan.seconds; },
                     .dt = plan.dt};
    playPilots(
        pilots, [&](size_t i, const PilotRunFiles& files) { read(files.dir, runs[i]); },
        [&](size_t i, const std::string& error) { runs[i].error = error; });
    return runs;
}

// A run's table: the header, a row each (a failed program's row says its error), then the
// victories by pilot.
template <typename Run>
std::string missionTable(const std::vector<Run>& runs, std::string header,
                         const std::function<std::string(const Run&)>& row) {
    std::vector<PilotTally> tally;
    for (const Run& r : runs) {
        header += r.error.empty() ? row(r) : fmt::format("{:>5}  {:<8} error: {}\n", r.seed, r.pilot, r.error);
        tally.push_back({r.pilot, r.outcome == "victory", r.stars});
    }
    return header + victoriesByPilot(tally);
}

// A moment of a run for a table: its game seconds, or "-" for one that never came (-1).
std::string whenSeen(double t);

// The runs of one pilot, and how many of some runs were won.
template <typename Run>
std::vector<Run> ofPilot(const std::vector<Run>& runs, const std::string& pilot) {
    std::vector<Run> out;
    for (const auto& r : runs)
        if (r.pilot == pilot) out.push_back(r);
    return out;
}
template <typename Run>
int victories(const std::vector<Run>& runs) {
    return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const auto& r) { return r.outcome == "victory"; }));
}

// Seeds 1 to n.
std::vector<std::uint64_t> seedsUpTo(int n);

}  // namespace kz::test
