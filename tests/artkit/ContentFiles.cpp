/*
 * Gives the tests their folders, fixed at build time, a way to run a tool and read its exit
 * status, and scratch folders that go away with their owner.
 */
#include "ContentFiles.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fcntl.h>

extern char** environ;

namespace artkit_test {

std::filesystem::path contentDir() { return KOZMIK_CONTENT_DIR; }
std::filesystem::path toolsDir() { return ARTKIT_SOURCE_DIR; }

std::set<std::string> stems(const std::filesystem::path& dir, const std::string& ext) {
    std::set<std::string> out;
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields an empty set instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ext) out.insert(e.path().stem().string());
    return out;
}

int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn needs a null at the end of the list. It does not search PATH, so args[0] must be
    // a path to the program.
    argv.push_back(nullptr);
    // The generators list what they make; keep the test log to failures.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // -1 means there was no exit status (not started, or ended by a signal); real ones are 0 to
    // 255.
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TempDir::TempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("artkit-test-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process id can come round again, so a folder left by an earlier run is cleared first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // A destructor must not throw, so a failed removal is ignored.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Full scale (1.0) gives 0 and 0.5 about -6; silence is held at -240 instead of minus infinity.
double dbfs(double linear) { return 20 * std::log10(std::max(linear, 1e-12)); }

}  // namespace artkit_test
