/*
 * Plays Mission 2 through the shared runner and turns what a run leaves on disk into a
 * Mission2Run. playMission2 hands readBack to playMissionRuns, which calls it with a finished
 * run's folder; readBack takes the mission's moments from the trace and the stones and guards from
 * the dump, then lets takeOutcome fill the shared fields. mission2Table formats the results, and
 * its header and row widths have to agree.
 */
#include "Mission2Runs.h"
#include "PilotRuns.h"

namespace kz::test {

namespace fs = std::filesystem;

namespace {

// The closing sequence begins 4 s after the arrival; the scan's formula 1.3 s after 100 %.
constexpr double kTurnAfterArrival = 4, kFormulaAfterScan = 1.3;

void readBack(const fs::path& dir, Mission2Run& run) {
    // A text searched for in onEvent must also stand in marks, since readMissionRun drops unmarked
    // lines before parsing them.
    MissionRunReader reader{.passedKey = "Mission2Passed", .marks = {"\"Formul\"", "\"DestroyerRotate\""}};
    reader.onEvent = [&](const Json& e, std::string_view line) {
        if (e.value("event", "") != "call") return;
        const double t = e.value("time", 0.0);
        if (line.find("\"Formul\"") != std::string_view::npos) run.scanned = t - kFormulaAfterScan;
        if (line.find("\"DestroyerRotate\"") != std::string_view::npos) run.arrived = t - kTurnAfterArrival;
    };
    reader.onDump = [&](const Json& dump) {
        const Json& classes = dump["classValues"];
        run.moonUnits = classes["GezegenTas"].value("adet_ay", 0);
        run.marsUnits = classes["GezegenTas"].value("adet_mars", 0);
        int guards = 0;
        // Guards still in the dump are counted by exact path, so a child path such as "Guard1/x"
        // adds nothing; with just Guard2 left, guardsDown is 2 - 1 = 1.
        for (const Json& o : dump["objects"]) {
            const std::string path = o.value("path", "");
            guards += path == "Guard1" || path == "Guard2";
        }
        run.guardsDown = 2 - guards;
    };
    takeOutcome(run, readMissionRun(dir, reader));
}

}  // namespace

std::vector<Mission2Run> playMission2(const Mission2Plan& plan) {
    return playMissionRuns<Mission2Run>(plan, "Mission2", readBack);
}

std::string mission2Table(const std::vector<Mission2Run>& runs) {
    return missionTable<Mission2Run>(
        runs,
        fmt::format("{:>5}  {:<8} {:<10} {:>7} {:>7} {:>11} {:>8} {:>7} {:>7} {:>6}\n", "seed", "pilot", "outcome", "time",
                    "scan", "moon/mars", "home", "health", "guards", "stars"),
        [](const Mission2Run& r) {
            return fmt::format("{:>5}  {:<8} {:<10} {:>6.1f}s {:>7} {:>5}/{:<5} {:>8} {:>7.0f} {:>5}/2 {:>6}\n", r.seed,
                               r.pilot, r.outcome, r.time, whenSeen(r.scanned), r.moonUnits, r.marsUnits,
                               whenSeen(r.arrived), r.health, r.guardsDown, r.stars);
        });
}

}  // namespace kz::test
