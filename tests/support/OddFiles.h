#pragma once
// Files a loader must refuse without blocking or reading without end, each with the words its
// message gives: a pipe, a link to a device, a folder, a file past the size limit, a missing one.
#include "platform/data/DataFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace kz::test {

struct OddFile {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* why;
};

inline std::vector<OddFile> oddFiles() {
    namespace fs = std::filesystem;
    return {
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
        {"a sparse file past the limit",
         [](const fs::path& p) {
             std::ofstream(p) << "x";
             fs::resize_file(p, kMaxDataFileBytes + 1);
         },
         "more than the limit"},
        {"missing", [](const fs::path&) {}, "No such file"},
    };
}

}  // namespace kz::test
