#pragma once
// Where the committed assets are, and small helpers the artkit tests share.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace artkit_test {

std::filesystem::path contentDir();
std::filesystem::path toolsDir();
// File stems in a folder with the given extension ("ship1" for meshes/ship1.obj).
std::set<std::string> stems(const std::filesystem::path& dir, const std::string& ext);
// Runs a program with arguments (no shell) and returns its exit status.
int run(const std::vector<std::string>& args);
// A fresh empty folder under the system temp folder, removed by the destructor.
class TempDir {
public:
    explicit TempDir(const std::string& tag);
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
double dbfs(double linear);

}  // namespace artkit_test
