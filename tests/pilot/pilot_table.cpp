// Prints how a mission goes for the scripted pilots: every pilot with every seed, played by the
// program headless, several at once.
//
//   pilot_table [--mission 1|2|3|4] [--seeds N] [--pilots none,human,perfect] [--jobs J]
//
// Mission 1 by default; seeds run from 1 to N (10 by default).
#include "Mission1Runs.h"
#include "Mission2Runs.h"
#include "Mission3Runs.h"
#include "Mission4Runs.h"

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
    std::vector<std::string> pilots = {"none", "human", "perfect"};
    int jobs = static_cast<int>(std::max(2u, std::thread::hardware_concurrency() / 2));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--seeds") seeds = std::atoi(value.c_str());
        else if (flag == "--jobs") jobs = std::atoi(value.c_str());
        else if (flag == "--mission") mission = std::atoi(value.c_str());
        else if (flag == "--pilots") pilots = splitPilots(value);
        else {
            std::fprintf(stderr, "usage: pilot_table [--mission 1|2|3|4] [--seeds N] [--pilots none,human,perfect] [--jobs J]\n");
            return 2;
        }
    }
    std::vector<std::uint64_t> seedList;
    for (int s = 1; s <= seeds; ++s) seedList.push_back(static_cast<std::uint64_t>(s));
    if (mission == 2) {
        kz::test::Mission2Plan plan;
        plan.program = KOZMIK_EXE;
        plan.pilots = pilots;
        plan.seeds = seedList;
        plan.jobs = jobs;
        const auto runs = kz::test::playMission2(plan);
        return report(runs, kz::test::mission2Table(runs));
    }
    if (mission == 3) {
        kz::test::Mission3Plan plan;
        plan.program = KOZMIK_EXE;
        plan.pilots = pilots;
        plan.seeds = seedList;
        plan.jobs = jobs;
        const auto runs = kz::test::playMission3(plan);
        return report(runs, kz::test::mission3Table(runs));
    }
    if (mission == 4) {
        kz::test::Mission4Plan plan;
        plan.program = KOZMIK_EXE;
        plan.pilots = pilots;
        plan.seeds = seedList;
        plan.jobs = jobs;
        const auto runs = kz::test::playMission4(plan);
        return report(runs, kz::test::mission4Table(runs));
    }
    if (mission != 1) {
        std::fprintf(stderr, "pilot_table: there is no mission %d here (1, 2, 3 or 4)\n", mission);
        return 2;
    }
    kz::test::Mission1Plan plan;
    plan.program = KOZMIK_EXE;
    plan.pilots = pilots;
    plan.seeds = seedList;
    plan.jobs = jobs;
    const auto runs = kz::test::playMission1(plan);
    return report(runs, kz::test::mission1Table(runs));
}
