#include "PilotRuns.h"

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
    const pid_t pid = fork();
    if (pid == 0) {
        FILE* out = std::freopen((run.dir / "stderr.txt").c_str(), "w", stderr);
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

}  // namespace

void playPilots(const PilotPlan& plan, const std::function<void(size_t, const PilotRunFiles&)>& read,
                const std::function<void(size_t, const std::string&)>& failed) {
    std::vector<PilotRunFiles> runs;
    for (const auto& p : plan.pilots)
        for (auto s : plan.seeds) runs.push_back({.pilot = p, .seed = s});

    std::random_device rd;
    const fs::path root = fs::temp_directory_path() / fmt::format("kozmik-pilot-{}{}", rd(), rd());
    std::vector<Job> running;
    size_t next = 0;
    auto finish = [&](pid_t pid, int status) {
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (it->pid != pid) continue;
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                std::ifstream err(it->files.dir / "stderr.txt");
                std::string text((std::istreambuf_iterator<char>(err)), {});
                failed(it->index, fmt::format("the program ended with status {}: {}", status, text));
            } else {
                read(it->index, it->files);
            }
            std::error_code ec;
            fs::remove_all(it->files.dir, ec);
            running.erase(it);
            return;
        }
    };
    while (next < runs.size() || !running.empty()) {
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

std::string victoriesByPilot(const std::vector<PilotTally>& runs) {
    std::map<std::string, std::pair<int, int>> wins;  // pilot -> victories, runs
    std::vector<std::string> order;
    for (const PilotTally& r : runs) {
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
        out += fmt::format("{}: {} of {} won{}\n", p, wins[p].first, wins[p].second,
                           stars.empty() ? "" : " (stars " + stars + ")");
    }
    return out;
}

}  // namespace kz::test
