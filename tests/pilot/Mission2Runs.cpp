#include "Mission2Runs.h"
#include "PilotRuns.h"

#include "platform/core/Json.h"

#include <fmt/format.h>

#include <fstream>

namespace kz::test {

namespace fs = std::filesystem;

namespace {

// The closing sequence begins 4 s after the arrival; the scan's formula 1.3 s after 100 %; the
// game over's second stage 2 s after the death.
constexpr double kTurnAfterArrival = 4, kFormulaAfterScan = 1.3, kSecondStageAfterDeath = 2;

void readBack(const fs::path& dir, Mission2Run& run) {
    run.outcome = "unfinished";
    std::ifstream trace(dir / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
        const bool formula = line.find("\"Formul\"") != std::string::npos;
        const bool turn = line.find("\"DestroyerRotate\"") != std::string::npos;
        const bool passed = line.find("\"Mission2Passed\"") != std::string::npos;
        const bool over = line.find("\"GameOver2\"") != std::string::npos;
        if (!formula && !turn && !passed && !over) continue;
        const Json e = Json::parse(line, nullptr, false);
        if (e.is_discarded()) continue;
        const double t = e.value("time", 0.0);
        const std::string event = e.value("event", "");
        if (formula && event == "call") run.scanned = t - kFormulaAfterScan;
        if (turn && event == "call") run.arrived = t - kTurnAfterArrival;
        if (passed && event == "settingsWrite" && run.outcome == "unfinished") {
            run.outcome = "victory";
            run.time = t;
        }
        if (over && event == "call" && run.outcome == "unfinished") {
            run.outcome = "defeat";
            run.time = t - kSecondStageAfterDeath;
        }
    }

    std::ifstream in(dir / "dump.json");
    const Json dump = Json::parse(in, nullptr, false);
    if (dump.is_discarded()) {
        run.error = "no state dump";
        return;
    }
    if (run.outcome == "unfinished") run.time = dump.value("time", 0.0);
    const Json& classes = dump["classValues"];
    run.moonUnits = classes["GezegenTas"].value("adet_ay", 0);
    run.marsUnits = classes["GezegenTas"].value("adet_mars", 0);
    int guards = 0;
    for (const Json& o : dump["objects"]) {
        const std::string path = o.value("path", "");
        if (path == "Guard1" || path == "Guard2") ++guards;
        for (const Json& c : o["components"]) {
            const std::string type = c.value("type", "");
            if (type == "PlayerHealth" && o.value("tag", "") == "Player")
                run.health = c["fields"].value("currentHealth", 0.f);
            if (run.outcome == "victory" && type == "Image" &&
                path.rfind("MissionCanvas/BolumBasarili/Stars/Star", 0) == 0 &&
                c["fields"].value("sprite", "") == "textures/hud_star_full.png")
                ++run.stars;
        }
    }
    run.guardsDown = 2 - guards;
}

}  // namespace

std::vector<Mission2Run> playMission2(const Mission2Plan& plan) {
    std::vector<Mission2Run> runs;
    for (const auto& p : plan.pilots)
        for (auto s : plan.seeds) runs.push_back({.pilot = p, .seed = s});
    PilotPlan pilots{.program = plan.program, .scene = "Mission2", .pilots = plan.pilots, .seeds = plan.seeds,
                     .jobs = plan.jobs,
                     .seconds = [&](const std::string& p) { return p == "none" ? plan.stillSeconds : plan.seconds; }};
    playPilots(
        pilots, [&](size_t i, const PilotRunFiles& files) { readBack(files.dir, runs[i]); },
        [&](size_t i, const std::string& error) { runs[i].error = error; });
    return runs;
}

std::string mission2Table(const std::vector<Mission2Run>& runs) {
    auto when = [](double t) { return t < 0 ? std::string("-") : fmt::format("{:.1f}s", t); };
    std::string out = fmt::format("{:>5}  {:<8} {:<10} {:>7} {:>7} {:>11} {:>8} {:>7} {:>7} {:>6}\n", "seed", "pilot",
                                  "outcome", "time", "scan", "moon/mars", "home", "health", "guards", "stars");
    for (const Mission2Run& r : runs) {
        if (!r.error.empty()) {
            out += fmt::format("{:>5}  {:<8} error: {}\n", r.seed, r.pilot, r.error);
            continue;
        }
        out += fmt::format("{:>5}  {:<8} {:<10} {:>6.1f}s {:>7} {:>5}/{:<5} {:>8} {:>7.0f} {:>5}/2 {:>6}\n", r.seed,
                           r.pilot, r.outcome, r.time, when(r.scanned), r.moonUnits, r.marsUnits, when(r.arrived),
                           r.health, r.guardsDown, r.stars);
    }
    std::vector<PilotTally> tally;
    for (const Mission2Run& r : runs) tally.push_back({r.pilot, r.outcome == "victory", r.stars});
    return out + victoriesByPilot(tally);
}

}  // namespace kz::test
