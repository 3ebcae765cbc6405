#pragma once
// Mission 1 played by the program itself, headless, with a scripted pilot and a seed, many
// runs at once; each run's outcome read back from its trace and its state dump, as a person's
// would be: the victory is the "Mission1Passed" write, a defeat the game-over sequence; the
// kills are the enemies spawned that neither reached the Earth nor are still flying.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kz::test {

struct Mission1Run {
    std::string pilot;
    std::uint64_t seed = 0;
    std::string outcome;  // "victory", "defeat", or "unfinished" when the run ended first
    double time = 0;      // game seconds at the outcome (or at the end)
    int kills = 0;        // shot down
    int leaks = 0;        // reached the Earth
    int stars = 0;        // of the result window (0 without a victory)
    int score = 0;
    std::string error;    // the program failed
};

struct Mission1Plan {
    std::filesystem::path program;        // the kozmik executable
    std::vector<std::string> pilots;      // none, human, perfect
    std::vector<std::uint64_t> seeds;
    int jobs = 4;                         // programs running at once
    double seconds = 320;                 // long enough for the 5-minute countdown
    double dt = 0;           // the frame step (0: the program's own)
};

// Every pilot with every seed, in that order.
std::vector<Mission1Run> playMission1(const Mission1Plan& plan);

// The runs as a table: seed, pilot, outcome, time, kills, leaks, stars.
std::string mission1Table(const std::vector<Mission1Run>& runs);

}  // namespace kz::test
