#pragma once
// The program played by the scripted pilot, headless, many runs at once: every pilot with every
// seed in a scene, each in a folder of its own holding what a person's play leaves behind (the
// trace, the state dump, the settings store) for the mission's reader to make sense of.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kz::test {

struct PilotPlan {
    std::filesystem::path program;    // the kozmik executable
    std::string scene;                // the mission's scene
    std::vector<std::string> pilots;  // none, human, perfect
    std::vector<std::uint64_t> seeds;
    int jobs = 4;                     // programs running at once
    // Game seconds a run lasts, for a pilot.
    std::function<double(const std::string& pilot)> seconds;
};

struct PilotRunFiles {
    std::string pilot;
    std::uint64_t seed = 0;
    std::filesystem::path dir;  // trace.jsonl, dump.json, data/, stderr.txt
};

// Runs every pilot with every seed (that order: `index` counts them) and, as each run ends,
// hands its files to `read` (or, when the program failed, its error). The folders are removed
// afterwards.
void playPilots(const PilotPlan& plan, const std::function<void(size_t index, const PilotRunFiles& run)>& read,
                const std::function<void(size_t index, const std::string& error)>& failed);

// A line per pilot: its victories out of its runs, with the stars of each victory.
struct PilotTally {
    std::string pilot;
    bool victory = false;
    int stars = 0;
};
std::string victoriesByPilot(const std::vector<PilotTally>& runs);

}  // namespace kz::test
