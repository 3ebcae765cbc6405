// Prints how a mission goes for the scripted pilots: every pilot with every seed, played by the
// program headless, several at once.
//
//   pilot_table [--mission 1|2|3|4] [--seeds N] [--pilots none,human,perfect] [--jobs J] [--dt S]
//
// Mission 1 by default; seeds run from 1 to N (10 by default); --dt plays at another frame step
// than the program's 1/60 s (0.0333: a device at 30 frames a second).
#include "Mission1Runs.h"
#include "Mission2Runs.h"
#include "Mission3Runs.h"
#include "Mission4Runs.h"
#include "PilotRuns.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> splitPilots(const std::string& value) {
    std::vector<std::string> out;
    for (size_t at = 0; at <= value.size();) {
        const size_t comma = value.find(',', at);
        out.push_back(value.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

template <typename Run>
int report(const std::vector<Run>& runs, const std::string& table) {
    std::fputs(table.c_str(), stdout);
    for (const auto& r : runs)
        if (!r.error.empty()) return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int mission = 1, seeds = 10;
    double dt = 0;
    std::vector<std::string> pilots = {"none", "human", "perfect"};
    int jobs = static_cast<int>(std::max(2u, std::thread::hardware_concurrency() / 2));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--seeds") seeds = std::atoi(value.c_str());
        else if (flag == "--jobs") jobs = std::atoi(value.c_str());
        else if (flag == "--mission") mission = std::atoi(value.c_str());
        else if (flag == "--pilots") pilots = splitPilots(value);
        else if (flag == "--dt") dt = std::atof(value.c_str());
        else {
            std::fprintf(stderr, "usage: pilot_table [--mission 1|2|3|4] [--seeds N] [--pilots none,human,perfect] [--jobs J] [--dt S]\n");
            return 2;
        }
    }
    // Every mission's plan takes the same settings from the command line.
    auto play = [&](auto plan, auto playMission, auto table) {
        plan.program = KOZMIK_EXE;
        plan.pilots = pilots;
        plan.seeds = kz::test::seedsUpTo(seeds);
        plan.jobs = jobs;
        plan.dt = dt;
        const auto runs = playMission(plan);
        return report(runs, table(runs));
    };
    switch (mission) {
        case 1: return play(kz::test::Mission1Plan{}, kz::test::playMission1, kz::test::mission1Table);
        case 2: return play(kz::test::Mission2Plan{}, kz::test::playMission2, kz::test::mission2Table);
        case 3: return play(kz::test::Mission3Plan{}, kz::test::playMission3, kz::test::mission3Table);
        case 4: return play(kz::test::Mission4Plan{}, kz::test::playMission4, kz::test::mission4Table);
        default:
            std::fprintf(stderr, "pilot_table: there is no mission %d here (1, 2, 3 or 4)\n", mission);
            return 2;
    }
}
