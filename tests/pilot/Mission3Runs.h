#pragma once
// Mission 3 played by the program itself, headless, with a scripted pilot and a seed, many runs
// at once; each run's outcome read back from its trace and state dump as a person's would be:
// the victory is the "Mission3Passed" write, a defeat the game-over sequence, the last tower's
// fall the shooters' coming 2 s later, the portal the victory 5 s before; the towers are those
// no longer in the scene, the health the ship's own.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kz::test {

struct Mission3Run {
    std::string pilot;
    std::uint64_t seed = 0;
    std::string outcome;    // "victory", "defeat", or "unfinished" when the run ended first
    double time = 0;        // game seconds at the outcome (or at the end)
    int towersDown = 0;     // of three
    double lastTower = -1;  // when the last one fell (-1: never)
    double portal = -1;     // when the ship entered the portal (-1: never)
    float health = 0;       // left at the end
    int stars = 0;          // of the result window (0 without a victory)
    std::string error;      // the program failed
};

struct Mission3Plan {
    std::filesystem::path program;
    std::vector<std::string> pilots;
    std::vector<std::uint64_t> seeds;
    int jobs = 4;
    double seconds = 240;       // a pilot that plays has this long
    double stillSeconds = 300;  // and one that does not ("none")
};

// Every pilot with every seed, in that order.
std::vector<Mission3Run> playMission3(const Mission3Plan& plan);

// The runs as a table: seed, pilot, outcome, time, towers, last tower, portal, health, stars.
std::string mission3Table(const std::vector<Mission3Run>& runs);

}  // namespace kz::test
