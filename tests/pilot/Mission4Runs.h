#pragma once
// Mission 4 played by the program itself, headless, with a scripted pilot and a seed, many runs
// at once; each run's outcome read back from its trace and state dump as a person's would be:
// the victory is the "Mission4Passed" write, a defeat the game-over sequence; a shield passed is
// its moon's line (said 2 s after the tick), a hurry-up line the wingman's voice.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kz::test {

struct Mission4Run {
    std::string pilot;
    std::uint64_t seed = 0;
    std::string outcome;  // "victory", "defeat", or "unfinished" when the run ended first
    double time = 0;      // game seconds at the outcome (or at the end)
    int shields = 0;      // of the four
    double allPassed = -1;  // when the fourth shield was passed (-1: never)
    int hurryUps = 0;     // hurry-up lines heard
    float health = 0;     // left at the end
    int stars = 0;        // full stars of the result window (0 without a victory)
    std::string error;    // the program failed
};

struct Mission4Plan {
    std::filesystem::path program;
    std::vector<std::string> pilots;
    std::vector<std::uint64_t> seeds;
    int jobs = 4;
    double seconds = 200;       // a pilot that plays has this long
    double stillSeconds = 200;  // and one that does not ("none")
};

// Every pilot with every seed, in that order.
std::vector<Mission4Run> playMission4(const Mission4Plan& plan);

// The runs as a table: seed, pilot, outcome, time, shields, all passed, hurry-ups, health.
std::string mission4Table(const std::vector<Mission4Run>& runs);

}  // namespace kz::test
