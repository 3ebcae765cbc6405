// Prints how Mission 1 goes for the scripted pilots: every pilot with every seed, played by the
// program headless, several at once.
//
//   pilot_table [--seeds N] [--pilots none,human,perfect] [--jobs J]
//
// Seeds run from 1 to N (10 by default).
#include "Mission1Runs.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    kz::test::Mission1Plan plan;
    plan.program = KOZMIK_EXE;
    plan.pilots = {"none", "human", "perfect"};
    int seeds = 10;
    plan.jobs = static_cast<int>(std::max(2u, std::thread::hardware_concurrency() / 2));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--seeds") seeds = std::atoi(value.c_str());
        else if (flag == "--jobs") plan.jobs = std::atoi(value.c_str());
        else if (flag == "--pilots") {
            plan.pilots.clear();
            for (size_t at = 0; at <= value.size();) {
                const size_t comma = value.find(',', at);
                plan.pilots.push_back(value.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
        } else {
            std::fprintf(stderr, "usage: pilot_table [--seeds N] [--pilots none,human,perfect] [--jobs J]\n");
            return 2;
        }
    }
    for (int s = 1; s <= seeds; ++s) plan.seeds.push_back(static_cast<std::uint64_t>(s));
    const auto runs = kz::test::playMission1(plan);
    std::fputs(kz::test::mission1Table(runs).c_str(), stdout);
    for (const auto& r : runs)
        if (!r.error.empty()) return 1;
    return 0;
}
