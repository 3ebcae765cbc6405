#pragma once
// The program's command line. Headless runs are the contract of every scene test, benchmark
// and bar: fixed frame time, no display, no sound device, scripted input, a trace and a dump.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kz {

struct RunOptions {
    bool headless = false;
    std::string scene;                     // start here instead of the game's first scene
    std::optional<double> seconds;         // of unscaled time
    std::optional<long long> frames;
    double dt = 1.0 / 60.0;                // fixed frame time of headless runs
    bool dtGiven = false;                  // --dt given: windowed runs step it too, not the clock
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> contentDir;
    std::string lang;
    std::optional<std::uint64_t> seed;
    std::vector<std::pair<std::string, int>> setInts;
    std::vector<std::pair<std::string, float>> setFloats;
    bool devBuild = false;
    std::string packUrl;                   // replaces the base address of content/assetpacks.json
    std::string network;                   // "wifi", "cellular" or "none": what the device reports
    std::optional<std::filesystem::path> input, trace, dump;
    std::optional<std::filesystem::path> screenshot;
    // Unscaled seconds of the captures, ascending (empty: one at the start). With more than one,
    // the files are numbered: shot.png becomes shot-1.png, shot-2.png, ...
    std::vector<double> screenshotAt;
    // The screen's size in pixels (--size WxH): the window's, or the one headless runs lay out for.
    std::optional<std::pair<int, int>> screenSize;
    // A scripted player the game plugs in (--pilot NAME; the game knows the names). Empty: none.
    std::string pilot;
    bool help = false;
};

// False with a one-line message for an unknown flag, a missing or bad value.
bool parseRunOptions(const std::vector<std::string>& args, RunOptions& out, std::string& error);

const char* usageText();

// The file of the index-th capture (0-based) of count captures.
std::filesystem::path screenshotFile(const std::filesystem::path& file, size_t index, size_t count);

}  // namespace kz
