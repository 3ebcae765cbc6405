/*
 * Runs Mission 3 with the scripted pilots and reduces a run's trace and dump to a Mission3Run. The
 * two moments are worked backwards from later calls in the trace, while the towers are counted
 * from the final scene. readBack's callbacks write into the run while readMissionRun goes through
 * the files, and takeOutcome then copies the shared results over it.
 */
#include "Mission3Runs.h"
#include "PilotRuns.h"

namespace kz::test {

namespace fs = std::filesystem;

namespace {

// The shooters come 2 s after the last tower falls; the victory 5 s after the portal.
constexpr double kShootersAfterLastTower = 2, kVictoryAfterPortal = 5;

void readBack(const fs::path& dir, Mission3Run& run) {
    MissionRunReader reader{.passedKey = "Mission3Passed", .marks = {"\"ShooterYolla\"", "\"Victory\""}};
    reader.onEvent = [&](const Json& e, std::string_view line) {
        if (e.value("event", "") != "call") return;
        const double t = e.value("time", 0.0);
        // A ShooterYolla call at 92 s puts the last tower's fall at 90 s; should the call recur,
        // the later one overwrites the earlier.
        if (line.find("\"ShooterYolla\"") != std::string_view::npos) run.lastTower = t - kShootersAfterLastTower;
        if (line.find("\"Victory\"") != std::string_view::npos) run.portal = t - kVictoryAfterPortal;
    };
    reader.onDump = [&](const Json& dump) {
        int towers = 0;
        for (const Json& o : dump["objects"]) {
            const std::string path = o.value("path", "");
            towers += path == "Kule1" || path == "Kule2" || path == "Kule3";
        }
        // Without a readable dump this callback is not run and towersDown keeps its 0.
        run.towersDown = 3 - towers;
    };
    takeOutcome(run, readMissionRun(dir, reader));
}

}  // namespace

std::vector<Mission3Run> playMission3(const Mission3Plan& plan) {
    return playMissionRuns<Mission3Run>(plan, "Mission3", readBack);
}

std::string mission3Table(const std::vector<Mission3Run>& runs) {
    return missionTable<Mission3Run>(
        runs,
        fmt::format("{:>5}  {:<8} {:<10} {:>7} {:>7} {:>11} {:>8} {:>7} {:>6}\n", "seed", "pilot", "outcome", "time",
                    "towers", "last tower", "portal", "health", "stars"),
        [](const Mission3Run& r) {
            return fmt::format("{:>5}  {:<8} {:<10} {:>6.1f}s {:>5}/3 {:>11} {:>8} {:>7.0f} {:>6}\n", r.seed, r.pilot,
                               r.outcome, r.time, r.towersDown, whenSeen(r.lastTower), whenSeen(r.portal), r.health,
                               r.stars);
        });
}

}  // namespace kz::test
