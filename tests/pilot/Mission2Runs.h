#pragma once
// Mission 2 played by the program itself, headless, with a scripted pilot and a seed, many runs
// at once; each run's outcome read back from its trace and state dump as a person's would be:
// the victory is the "Mission2Passed" write, a defeat the game-over sequence, the scan the
// formula panel, the arrival at the base the start of the closing sequence; the stones are the
// counters' units, the health the ship's own.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kz::test {

struct Mission2Run {
    std::string pilot;
    std::uint64_t seed = 0;
    std::string outcome;   // "victory", "defeat", or "unfinished" when the run ended first
    double time = 0;       // game seconds at the outcome (or at the end)
    double scanned = -1;   // when the scan reached 100 % (-1: never)
    double arrived = -1;   // when the ship came back to the base (-1: never)
    int moonUnits = 0, marsUnits = 0;  // of 20 each
    float health = 0;      // left at the end
    int guardsDown = 0;    // of the two guards
    int stars = 0;         // of the result window (0 without a victory)
    std::string error;     // the program failed
};

struct Mission2Plan {
    std::filesystem::path program;
    std::vector<std::string> pilots;
    std::vector<std::uint64_t> seeds;
    int jobs = 4;
    double seconds = 400;      // a pilot that plays has this long
    double stillSeconds = 500; // and one that does not ("none")
};

// Every pilot with every seed, in that order.
std::vector<Mission2Run> playMission2(const Mission2Plan& plan);

// The runs as a table: seed, pilot, outcome, time, scan, stones, arrival, health, guards, stars.
std::string mission2Table(const std::vector<Mission2Run>& runs);

}  // namespace kz::test
