/*
 * Plays Mission 1 once for each pair of pilot and seed and turns what each run leaves on disk into
 * a result row. playMission1 lays out the rows and hands the work to playPilots, whose callbacks
 * fill a row by its index, either from the run's files or with an error text. The outcome and its
 * time come from the event trace, the counts and stars from the final state dump, and the kills
 * from both. mission1Table prints the finished rows.
 */
#include "Mission1Runs.h"
#include "PilotRuns.h"

#include "platform/core/Json.h"

#include <fmt/format.h>

#include <fstream>

namespace kz::test {

namespace fs = std::filesystem;

namespace {

// Reads what the run left behind.
void readBack(const fs::path& dir, Mission1Run& run) {
    // The trace: spawns, the victory's store write, the game-over sequence. Only lines that can
    // matter are parsed; the rest (shots, sounds, log lines) is skipped by a look at the text.
    double shipDied = -1;
    int spawns = 0;
    // Spawn times are kept and counted only after the whole trace is read, because the ship's
    // death is known only from a line written 2 s after it.
    std::vector<double> spawnTimes;
    run.outcome = "unfinished";
    std::ifstream trace(dir / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
        // A cheap text search picks candidate lines; the parsed event type checked below decides
        // whether they count.
        const bool spawn = line.find("\"Spawn\"") != std::string::npos;
        const bool passed = line.find("\"Mission1Passed\"") != std::string::npos;
        const bool over = line.find("\"GameOver2\"") != std::string::npos;
        if (!spawn && !passed && !over) continue;
        const Json e = Json::parse(line, nullptr, false);
        // Parsing is set not to throw, so a line that isn't valid JSON, such as one cut short, is
        // passed over.
        if (e.is_discarded()) continue;
        const double t = e.value("time", 0.0);
        if (spawn && e.value("event", "") == "call") spawnTimes.push_back(t);
        // The outcome is set only while it is still "unfinished", so the first decisive event
        // wins: a game over after a victory doesn't turn it into a defeat.
        if (passed && e.value("event", "") == "settingsWrite" && run.outcome == "unfinished") {
            run.outcome = "victory";
            run.time = t;
        }
        if (over && e.value("event", "") == "call") {
            // The second stage of the game over comes 2 s after the death.
            const double died = t - 2;
            if (run.outcome == "unfinished") {
                run.outcome = "defeat";
                run.time = died;
            }
            // rfind with position 0 tests for a prefix. Only a game over called on an object whose
            // name begins with "Ship" limits the spawns counted.
            if (e.value("object", "").rfind("Ship", 0) == 0) shipDied = died;
        }
    }
    // A spawn tick after the ship's death creates nothing.
    for (double t : spawnTimes) spawns += shipDied < 0 || t < shipDied;

    std::ifstream in(dir / "dump.json");
    const Json dump = Json::parse(in, nullptr, false);
    if (dump.is_discarded()) {
        // Outcome and time found in the trace stay in the row, but the counts are not filled in.
        run.error = "no state dump";
        return;
    }
    if (run.outcome == "unfinished") run.time = dump.value("time", 0.0);
    const Json& classes = dump["classValues"];
    run.leaks = classes["Mission1Manager"].value("carpanGT_adet", 0);
    run.score = classes["ScoreManager"].value("score", 0);
    int flying = 0;
    for (const Json& o : dump["objects"]) {
        if (o.value("tag", "") == "Enemy") ++flying;
        const std::string path = o.value("path", "");
        if (run.outcome == "victory" && path.rfind("MissionCanvas/BolumBasarili/Stars/Star", 0) == 0)
            for (const Json& c : o["components"])
                if (c.value("type", "") == "Image" && c["fields"].value("sprite", "") == "textures/hud_star_full.png")
                    ++run.stars;
    }
    // Kills are not recorded but worked out: of 40 spawns with 6 leaks and 3 enemies still flying,
    // 31 were shot down.
    run.kills = spawns - run.leaks - flying;
}

}  // namespace

std::vector<Mission1Run> playMission1(const Mission1Plan& plan) {
    std::vector<Mission1Run> runs;
    // Pilots on the outside, seeds inside: with two seeds, index 2 is the second pilot's first
    // seed. playPilots must number its runs in the same order, or results land in the wrong rows.
    for (const auto& p : plan.pilots)
        for (auto s : plan.seeds) runs.push_back({.pilot = p, .seed = s});
    PilotPlan pilots{.program = plan.program, .scene = "Mission1", .pilots = plan.pilots, .seeds = plan.seeds,
                     .jobs = plan.jobs, .seconds = [&](const std::string&) { return plan.seconds; },
                     .dt = plan.dt};
    // The vector has its full size by now and doesn't grow while the callbacks hold it by
    // reference.
    playPilots(
        pilots, [&](size_t i, const PilotRunFiles& files) { readBack(files.dir, runs[i]); },
        [&](size_t i, const std::string& error) { runs[i].error = error; });
    return runs;
}

std::string mission1Table(const std::vector<Mission1Run>& runs) {
    return missionTable<Mission1Run>(
        runs,
        fmt::format("{:>5}  {:<8} {:<10} {:>7} {:>6} {:>6} {:>6}\n", "seed", "pilot", "outcome", "time", "kills", "leaks",
                    "stars"),
        [](const Mission1Run& r) {
            // The widths must match the heading's: the time is 6 wide plus the "s", which makes
            // the 7 given there.
            return fmt::format("{:>5}  {:<8} {:<10} {:>6.1f}s {:>6} {:>6} {:>6}\n", r.seed, r.pilot, r.outcome, r.time,
                               r.kills, r.leaks, r.stars);
        });
}

}  // namespace kz::test
