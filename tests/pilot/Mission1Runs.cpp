#include "Mission1Runs.h"

#include "platform/core/Json.h"

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace kz::test {

namespace fs = std::filesystem;

namespace {

struct Job {
    size_t index = 0;
    fs::path dir;
    pid_t pid = -1;
};

pid_t start(const Mission1Plan& plan, const Mission1Run& run, const fs::path& dir) {
    std::vector<std::string> args = {plan.program.string(), "--headless", "--scene", "Mission1",
                                     "--seconds", fmt::format("{}", plan.seconds), "--pilot", run.pilot,
                                     "--seed", std::to_string(run.seed),
                                     "--data-dir", (dir / "data").string(),
                                     "--trace", (dir / "trace.jsonl").string(),
                                     "--dump", (dir / "dump.json").string()};
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::freopen((dir / "stderr.txt").c_str(), "w", stderr);
        FILE* log = std::freopen("/dev/null", "w", stdout);
        (void)out, (void)log;
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Reads what the run left behind.
void readBack(const fs::path& dir, Mission1Run& run) {
    // The trace: spawns, the victory's store write, the game-over sequence. Only lines that can
    // matter are parsed; the rest (shots, sounds, log lines) is skipped by a look at the text.
    double shipDied = -1;
    int spawns = 0;
    std::vector<double> spawnTimes;
    run.outcome = "unfinished";
    std::ifstream trace(dir / "trace.jsonl");
    for (std::string line; std::getline(trace, line);) {
        const bool spawn = line.find("\"Spawn\"") != std::string::npos;
        const bool passed = line.find("\"Mission1Passed\"") != std::string::npos;
        const bool over = line.find("\"GameOver2\"") != std::string::npos;
        if (!spawn && !passed && !over) continue;
        const Json e = Json::parse(line, nullptr, false);
        if (e.is_discarded()) continue;
        const double t = e.value("time", 0.0);
        if (spawn && e.value("event", "") == "call") spawnTimes.push_back(t);
        if (passed && e.value("event", "") == "settingsWrite" && run.outcome == "unfinished") {
            run.outcome = "victory";
            run.time = t;
        }
        if (over && e.value("event", "") == "call") {
            // The second stage of the game over comes 2 s after the death.
            const double died = t - 2;
            if (run.outcome == "unfinished") {
                run.outcome = "defeat";
                run.time = died;
            }
            if (e.value("object", "").rfind("Ship", 0) == 0) shipDied = died;
        }
    }
    // A spawn tick after the ship's death creates nothing.
    for (double t : spawnTimes) spawns += shipDied < 0 || t < shipDied;

    std::ifstream in(dir / "dump.json");
    const Json dump = Json::parse(in, nullptr, false);
    if (dump.is_discarded()) {
        run.error = "no state dump";
        return;
    }
    if (run.outcome == "unfinished") run.time = dump.value("time", 0.0);
    const Json& classes = dump["classValues"];
    run.leaks = classes["Mission1Manager"].value("carpanGT_adet", 0);
    run.score = classes["ScoreManager"].value("score", 0);
    int flying = 0;
    for (const Json& o : dump["objects"]) {
        if (o.value("tag", "") == "Enemy") ++flying;
        const std::string path = o.value("path", "");
        if (run.outcome == "victory" && path.rfind("MissionCanvas/BolumBasarili/Stars/Star", 0) == 0)
            for (const Json& c : o["components"])
                if (c.value("type", "") == "Image" && c["fields"].value("sprite", "") == "textures/hud_star_full.png")
                    ++run.stars;
    }
    run.kills = spawns - run.leaks - flying;
}

}  // namespace

std::vector<Mission1Run> playMission1(const Mission1Plan& plan) {
    std::vector<Mission1Run> runs;
    for (const auto& p : plan.pilots)
        for (auto s : plan.seeds) runs.push_back({.pilot = p, .seed = s});

    std::random_device rd;
    const fs::path root = fs::temp_directory_path() / fmt::format("kozmik-pilot-{}{}", rd(), rd());
    std::vector<Job> running;
    size_t next = 0;
    auto finish = [&](pid_t pid, int status) {
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (it->pid != pid) continue;
            Mission1Run& run = runs[it->index];
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::ifstream err(it->dir / "stderr.txt");
                std::string text((std::istreambuf_iterator<char>(err)), {});
                run.error = fmt::format("the program ended with status {}: {}", status, text);
            } else {
                readBack(it->dir, run);
            }
            std::error_code ec;
            fs::remove_all(it->dir, ec);
            running.erase(it);
            return;
        }
    };
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && static_cast<int>(running.size()) < std::max(1, plan.jobs)) {
            Job job{next, root / std::to_string(next)};
            fs::create_directories(job.dir);
            job.pid = start(plan, runs[next], job.dir);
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
    return runs;
}

std::string mission1Table(const std::vector<Mission1Run>& runs) {
    std::string out = fmt::format("{:>5}  {:<8} {:<10} {:>7} {:>6} {:>6} {:>6}\n", "seed", "pilot", "outcome", "time",
                                  "kills", "leaks", "stars");
    for (const Mission1Run& r : runs) {
        if (!r.error.empty()) {
            out += fmt::format("{:>5}  {:<8} error: {}\n", r.seed, r.pilot, r.error);
            continue;
        }
        out += fmt::format("{:>5}  {:<8} {:<10} {:>6.1f}s {:>6} {:>6} {:>6}\n", r.seed, r.pilot, r.outcome, r.time,
                           r.kills, r.leaks, r.stars);
    }
    // A line per pilot: victories and the stars they earned.
    std::map<std::string, std::pair<int, int>> wins;  // pilot -> victories, runs
    std::vector<std::string> order;
    for (const Mission1Run& r : runs) {
        if (!wins.count(r.pilot)) order.push_back(r.pilot);
        auto& w = wins[r.pilot];
        w.first += r.outcome == "victory";
        ++w.second;
    }
    for (const auto& p : order) {
        std::string stars;
        for (const Mission1Run& r : runs)
            if (r.pilot == p && r.outcome == "victory") stars += (stars.empty() ? "" : " ") + std::to_string(r.stars);
        out += fmt::format("{}: {} of {} won{}\n", p, wins[p].first, wins[p].second,
                           stars.empty() ? "" : " (stars " + stars + ")");
    }
    return out;
}

}  // namespace kz::test
