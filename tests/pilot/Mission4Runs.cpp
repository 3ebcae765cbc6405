/*
 * Plays Mission 4 and reads its progress from the sounds in the trace rather than from calls or
 * the dump. readBack counts shield and hurry-up lines as readMissionRun meets them, and
 * takeOutcome adds the shared results. playMission4 and mission4Table pass the mission's own parts
 * to the shared templates.
 */
#include "Mission4Runs.h"
#include "PilotRuns.h"

namespace kz::test {

namespace fs = std::filesystem;

namespace {

// A moon's line comes 2 s after its tick.
constexpr double kLineAfterTick = 2;

void readBack(const fs::path& dir, Mission4Run& run) {
    MissionRunReader reader{.passedKey = "Mission4Passed", .marks = {"_passed.wav\"", "/hurry_up_"}};
    reader.onEvent = [&](const Json& e, std::string_view line) {
        if (e.value("event", "") != "sound") return;
        const double t = e.value("time", 0.0);
        // The count rises just when the text matches, and == 4 holds once, so a fifth line would
        // not move allPassed; a fourth line at 62 s gives 60 s.
        if (line.find("_passed.wav\"") != std::string_view::npos && ++run.shields == 4) run.allPassed = t - kLineAfterTick;
        if (line.find("/hurry_up_") != std::string_view::npos) ++run.hurryUps;
    };
    takeOutcome(run, readMissionRun(dir, reader));
}

}  // namespace

std::vector<Mission4Run> playMission4(const Mission4Plan& plan) {
    return playMissionRuns<Mission4Run>(plan, "Mission4", readBack);
}

std::string mission4Table(const std::vector<Mission4Run>& runs) {
    return missionTable<Mission4Run>(
        runs,
        fmt::format("{:>5}  {:<8} {:<10} {:>7} {:>8} {:>11} {:>9} {:>7}\n", "seed", "pilot", "outcome", "time", "shields",
                    "all passed", "hurry-ups", "health"),
        [](const Mission4Run& r) {
            return fmt::format("{:>5}  {:<8} {:<10} {:>6.1f}s {:>6}/4 {:>11} {:>9} {:>7.0f}\n", r.seed, r.pilot, r.outcome,
                               r.time, r.shields, whenSeen(r.allPassed), r.hurryUps, r.health);
        });
}

}  // namespace kz::test
