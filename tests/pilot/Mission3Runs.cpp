#include "Mission3Runs.h"
#include "PilotRuns.h"

#include "platform/core/Json.h"

#include <fmt/format.h>

#include <fstream>

namespace kz::test {

namespace fs = std::filesystem;

namespace {

// The shooters come 2 s after the last tower falls; the victory 5 s after the portal; the game
// over's second stage 2 s after the death.
constexpr double kShootersAfterLastTower = 2, kVictoryAfterPortal = 5, kSecondStageAfterDeath = 2;

void readBack(const fs::path& dir, Mission3Run& run) {
    run.outcome = "unfinished";
    std::ifstream trace(dir / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
        const bool shooters = line.find("\"ShooterYolla\"") != std::string::npos;
        const bool victory = line.find("\"Victory\"") != std::string::npos;
        const bool passed = line.find("\"Mission3Passed\"") != std::string::npos;
        const bool over = line.find("\"GameOver2\"") != std::string::npos;
        if (!shooters && !victory && !passed && !over) continue;
        const Json e = Json::parse(line, nullptr, false);
        if (e.is_discarded()) continue;
        const double t = e.value("time", 0.0);
        const std::string event = e.value("event", "");
        if (shooters && event == "call") run.lastTower = t - kShootersAfterLastTower;
        if (victory && event == "call") run.portal = t - kVictoryAfterPortal;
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
    int towers = 0;
    for (const Json& o : dump["objects"]) {
        const std::string path = o.value("path", "");
        if (path == "Kule1" || path == "Kule2" || path == "Kule3") ++towers;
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
    run.towersDown = 3 - towers;
}

}  // namespace

std::vector<Mission3Run> playMission3(const Mission3Plan& plan) {
    std::vector<Mission3Run> runs;
    for (const auto& p : plan.pilots)
        for (auto s : plan.seeds) runs.push_back({.pilot = p, .seed = s});
    PilotPlan pilots{.program = plan.program, .scene = "Mission3", .pilots = plan.pilots, .seeds = plan.seeds,
                     .jobs = plan.jobs,
                     .seconds = [&](const std::string& p) { return p == "none" ? plan.stillSeconds : plan.seconds; }};
    playPilots(
        pilots, [&](size_t i, const PilotRunFiles& files) { readBack(files.dir, runs[i]); },
        [&](size_t i, const std::string& error) { runs[i].error = error; });
    return runs;
}

std::string mission3Table(const std::vector<Mission3Run>& runs) {
    auto when = [](double t) { return t < 0 ? std::string("-") : fmt::format("{:.1f}s", t); };
    std::string out = fmt::format("{:>5}  {:<8} {:<10} {:>7} {:>7} {:>11} {:>8} {:>7} {:>6}\n", "seed", "pilot",
                                  "outcome", "time", "towers", "last tower", "portal", "health", "stars");
    for (const Mission3Run& r : runs) {
        if (!r.error.empty()) {
            out += fmt::format("{:>5}  {:<8} error: {}\n", r.seed, r.pilot, r.error);
            continue;
        }
        out += fmt::format("{:>5}  {:<8} {:<10} {:>6.1f}s {:>5}/3 {:>11} {:>8} {:>7.0f} {:>6}\n", r.seed, r.pilot,
                           r.outcome, r.time, r.towersDown, when(r.lastTower), when(r.portal), r.health, r.stars);
    }
    std::vector<PilotTally> tally;
    for (const Mission3Run& r : runs) tally.push_back({r.pilot, r.outcome == "victory", r.stars});
    return out + victoriesByPilot(tally);
}

}  // namespace kz::test
