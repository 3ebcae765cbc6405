#include "Mission4Runs.h"
#include "PilotRuns.h"

#include "platform/core/Json.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

namespace kz::test {

namespace fs = std::filesystem;

namespace {

// A moon's line comes 2 s after its tick; the game over's second stage 2 s after the death.
constexpr double kLineAfterTick = 2, kSecondStageAfterDeath = 2;

void readBack(const fs::path& dir, Mission4Run& run) {
    run.outcome = "unfinished";
    std::ifstream trace(dir / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
        const bool moon = line.find("_passed.wav\"") != std::string::npos;
        const bool hurry = line.find("/hurry_up_") != std::string::npos;
        const bool passed = line.find("\"Mission4Passed\"") != std::string::npos;
        const bool over = line.find("\"GameOver2\"") != std::string::npos;
        if (!moon && !hurry && !passed && !over) continue;
        const Json e = Json::parse(line, nullptr, false);
        if (e.is_discarded()) continue;
        const double t = e.value("time", 0.0);
        const std::string event = e.value("event", "");
        if (moon && event == "sound" && ++run.shields == 4) run.allPassed = t - kLineAfterTick;
        if (hurry && event == "sound") ++run.hurryUps;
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
    for (const Json& o : dump["objects"])
        for (const Json& c : o["components"]) {
            const std::string type = c.value("type", ""), path = o.value("path", "");
            if (type == "PlayerHealth" && o.value("tag", "") == "Player")
                run.health = c["fields"].value("currentHealth", 0.f);
            if (run.outcome == "victory" && type == "Image" &&
                path.rfind("MissionCanvas/BolumBasarili/Stars/Star", 0) == 0 &&
                c["fields"].value("sprite", "") == "textures/hud_star_full.png")
                ++run.stars;
        }
}

}  // namespace

std::vector<Mission4Run> playMission4(const Mission4Plan& plan) {
    std::vector<Mission4Run> runs;
    for (const auto& p : plan.pilots)
        for (auto s : plan.seeds) runs.push_back({.pilot = p, .seed = s});
    PilotPlan pilots{.program = plan.program, .scene = "Mission4", .pilots = plan.pilots, .seeds = plan.seeds,
                     .jobs = plan.jobs,
                     .seconds = [&](const std::string& p) { return p == "none" ? plan.stillSeconds : plan.seconds; }};
    playPilots(
        pilots, [&](size_t i, const PilotRunFiles& files) { readBack(files.dir, runs[i]); },
        [&](size_t i, const std::string& error) { runs[i].error = error; });
    return runs;
}

std::string mission4Table(const std::vector<Mission4Run>& runs) {
    auto when = [](double t) { return t < 0 ? std::string("-") : fmt::format("{:.1f}s", t); };
    std::string out = fmt::format("{:>5}  {:<8} {:<10} {:>7} {:>8} {:>11} {:>9} {:>7}\n", "seed", "pilot", "outcome",
                                  "time", "shields", "all passed", "hurry-ups", "health");
    for (const Mission4Run& r : runs) {
        if (!r.error.empty()) {
            out += fmt::format("{:>5}  {:<8} error: {}\n", r.seed, r.pilot, r.error);
            continue;
        }
        out += fmt::format("{:>5}  {:<8} {:<10} {:>6.1f}s {:>6}/4 {:>11} {:>9} {:>7.0f}\n", r.seed, r.pilot, r.outcome,
                           r.time, r.shields, when(r.allPassed), r.hurryUps, r.health);
    }
    std::vector<PilotTally> tally;
    for (const Mission4Run& r : runs) tally.push_back({r.pilot, r.outcome == "victory", r.stars});
    return out + victoriesByPilot(tally);
}

}  // namespace kz::test
