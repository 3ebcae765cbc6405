/*
 * Starts the program as child processes, a limited number at a time, and reads back what they
 * leave on disk. playPilots queues the runs, gives a run its own folder, starts it and waits for
 * whichever child ends first; the caller's callback then reads that folder, typically through
 * readMissionRun, before it is deleted. readMissionRun scans the trace for the outcome first and
 * the final dump second, because the dump's stars and time depend on that outcome. The remaining
 * functions prepare seeds and text for the tests' tables.
 */
#include "PilotRuns.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace kz::test {

namespace fs = std::filesystem;

namespace {

// A child still running: its pid finds it again when wait returns, and index tells the callbacks
// which run it was, since children may end in a different order than they started.
struct Job {
    size_t index = 0;
    PilotRunFiles files;
    pid_t pid = -1;
};

pid_t start(const PilotPlan& plan, const PilotRunFiles& run) {
    std::vector<std::string> args = {plan.program.string(), "--headless", "--scene", plan.scene,
                                     "--seconds", fmt::format("{}", plan.seconds(run.pilot)), "--pilot", run.pilot,
                                     "--seed", std::to_string(run.seed),
                                     "--data-dir", (run.dir / "data").string(),
                                     "--trace", (run.dir / "trace.jsonl").string(),
                                     "--dump", (run.dir / "dump.json").string()};
    // With 0 the option is left out, so the program keeps its own frame step.
    if (plan.dt > 0) {
        args.push_back("--dt");
        args.push_back(fmt::format("{}", plan.dt));
    }
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::freopen((run.dir / "stderr.txt").c_str(), "w", stderr);
        FILE* log = std::freopen("/dev/null", "w", stdout);
        (void)out, (void)log;
        // The pointers lead into args, which must not change from here on; execv needs the closing
        // null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached just when execv fails. _exit skips the exit handlers and stream flushing
        // inherited from the test process, and the 127 makes finish report a failure.
        _exit(127);
    }
    return pid;
}

}  // namespace

void playPilots(const PilotPlan& plan, const std::function<void(size_t, const PilotRunFiles&)>& read,
                const std::function<void(size_t, const std::string&)>& failed) {
    std::vector<PilotRunFiles> runs;
    for (const auto& p : plan.pilots)
        for (auto s : plan.seeds) runs.push_back({.pilot = p, .seed = s});

    std::random_device rd;
    // The random part keeps test processes running at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / fmt::format("kozmik-pilot-{}{}", rd(), rd());
    std::vector<Job> running;
    size_t next = 0;
    auto finish = [&](pid_t pid, int status) {
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (it->pid != pid) continue;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::ifstream err(it->files.dir / "stderr.txt");
                std::string text((std::istreambuf_iterator<char>(err)), {});
                // This is the raw wait status, not the exit code: on Linux an exit code of 1 shows
                // as 256.
                failed(it->index, fmt::format("the program ended with status {}: {}", status, text));
            } else {
                read(it->index, it->files);
            }
            std::error_code ec;
            // The folder goes as soon as the callback returns, so read must take what it needs
            // before then; the error code keeps a failed removal from throwing.
            fs::remove_all(it->files.dir, ec);
            // Erasing invalidates the iterator, so the loop has to be left at once.
            running.erase(it);
            return;
        }
    };
    while (next < runs.size() || !running.empty()) {
        // Fills the free places before waiting; a jobs value of 0 or less still runs one program
        // at a time.
        while (next < runs.size() && static_cast<int>(running.size()) < std::max(1, plan.jobs)) {
            Job job{next, runs[next], -1};
            job.files.dir = root / std::to_string(next);
            fs::create_directories(job.files.dir);
            job.pid = start(plan, job.files);
            running.push_back(job);
            ++next;
        }
        int status = 0;
        const pid_t pid = wait(&status);
        if (pid < 0) break;
        finish(pid, status);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

MissionOutcome readMissionRun(const fs::path& dir, const MissionRunReader& reader) {
    constexpr double kSecondStageAfterDeath = 2;
    MissionOutcome o;
    // The quotes make the key match as a whole JSON string, not as part of a longer name.
    const std::string passed = "\"" + reader.passedKey + "\"";
    std::ifstream trace(dir / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
        const bool won = line.find(passed) != std::string::npos;
        const bool over = line.find("\"GameOver2\"") != std::string::npos;
        const bool wanted =
            std::any_of(reader.marks.begin(), reader.marks.end(), [&](const std::string& m) { return line.find(m) != std::string::npos; });
        // A plain text search sorts out the lines first, so that JSON parsing is spent on few of
        // them.
        if (!won && !over && !wanted) continue;
        // Without exceptions a malformed line, such as one cut off at the end, comes back
        // discarded and is skipped.
        const Json e = Json::parse(line, nullptr, false);
        if (e.is_discarded()) continue;
        const double t = e.value("time", 0.0);
        const std::string event = e.value("event", "");
        if (wanted && reader.onEvent) reader.onEvent(e, line);
        // The first outcome in the trace stands: a game-over after a victory, or the reverse,
        // changes nothing.
        if (won && event == "settingsWrite" && o.outcome == "unfinished") {
            o.outcome = "victory";
            o.time = t;
        }
        if (over && event == "call" && o.outcome == "unfinished") {
            o.outcome = "defeat";
            // GameOver2 at 47.5 s gives a defeat at 45.5 s.
            o.time = t - kSecondStageAfterDeath;
        }
    }

    std::ifstream in(dir / "dump.json");
    // A missing file also parses as discarded; the outcome found in the trace is then returned
    // together with the error.
    const Json dump = Json::parse(in, nullptr, false);
    if (dump.is_discarded()) {
        o.error = "no state dump";
        return o;
    }
    if (o.outcome == "unfinished") o.time = dump.value("time", 0.0);
    for (const Json& obj : dump["objects"])
        for (const Json& c : obj["components"]) {
            const std::string type = c.value("type", ""), path = obj.value("path", "");
            if (type == "PlayerHealth" && obj.value("tag", "") == "Player") o.health = c["fields"].value("currentHealth", 0.f);
            // rfind from position 0 tests whether the path begins with this text. Stars are
            // counted after a victory alone, one for each Image that shows the full sprite.
            if (o.outcome == "victory" && type == "Image" && path.rfind("MissionCanvas/BolumBasarili/Stars/Star", 0) == 0 &&
                c["fields"].value("sprite", "") == "textures/hud_star_full.png")
                ++o.stars;
        }
    if (reader.onDump) reader.onDump(dump);
    return o;
}

std::string whenSeen(double t) { return t < 0 ? std::string("-") : fmt::format("{:.1f}s", t); }

std::vector<std::uint64_t> seedsUpTo(int n) {
    std::vector<std::uint64_t> seeds;
    for (int s = 1; s <= n; ++s) seeds.push_back(static_cast<std::uint64_t>(s));
    return seeds;
}

std::string victoriesByPilot(const std::vector<PilotTally>& runs) {
    std::map<std::string, std::pair<int, int>> wins;  // pilot -> victories, runs
    // The map sorts by name, so this list keeps the pilots in order of first appearance.
    std::vector<std::string> order;
    for (const PilotTally& r : runs) {
        // This check must come before wins[r.pilot], which inserts the pilot.
        if (!wins.count(r.pilot)) order.push_back(r.pilot);
        auto& w = wins[r.pilot];
        w.first += r.victory;
        ++w.second;
    }
    std::string out;
    for (const auto& p : order) {
        std::string stars;
        for (const PilotTally& r : runs)
            if (r.pilot == p && r.victory) stars += (stars.empty() ? "" : " ") + std::to_string(r.stars);
        // Three runs with two victories rated 3 and 5 give "human: 2 of 3 won (stars 3 5)";
        // without a victory the bracket is left out.
        out += fmt::format("{}: {} of {} won{}\n", p, wins[p].first, wins[p].second,
                           stars.empty() ? "" : " (stars " + stars + ")");
    }
    return out;
}

}  // namespace kz::test
