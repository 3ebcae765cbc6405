/*
 * Holds the process-wide content folder and turns relative asset paths into paths below it. The
 * folder is searched for on the first request unless setContentDir ran earlier. Nothing here locks
 * it, so it has to be settled before worker threads ask.
 */
#include "platform/data/ContentDir.h"

#include <cstdlib>
#include <system_error>

#ifndef KOZMIK_DEFAULT_CONTENT_DIR
#define KOZMIK_DEFAULT_CONTENT_DIR "content"
#endif

namespace kz {

namespace fs = std::filesystem;

namespace {
fs::path& current() {
    static fs::path dir;
    return dir;
}

bool looksLikeContent(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "scenes", ec);
}
}  // namespace

const fs::path& contentDir() {
    if (current().empty()) current() = findContentDir({});
    return current();
}

void setContentDir(fs::path dir) { current() = std::move(dir); }

fs::path findContentDir(std::string_view argv0) {
    // A folder named by the variable is taken as it is, without the test for a "scenes" subfolder
    // that the candidates below must pass.
    if (const char* env = std::getenv("KOZMIK_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // argv0 stands in only when the link to the running program cannot be read.
    if (ec && !argv0.empty()) exe = fs::absolute(fs::path(argv0), ec);
    if (!exe.empty()) {
        const fs::path bin = exe.parent_path();
        for (const fs::path& candidate : {bin / "content", bin.parent_path() / "share" / "kozmik" / "content"})
            if (looksLikeContent(candidate)) return candidate;
    }
    return KOZMIK_DEFAULT_CONTENT_DIR;
}

std::optional<fs::path> contentPath(std::string_view relative, std::string& error) {
    if (relative.empty()) {
        error = "empty asset path";
        return std::nullopt;
    }
    const fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name()) {
        error = "asset path \"" + std::string(relative) + "\" must be relative to the content folder";
        return std::nullopt;
    }
    // Normalising first lets "a/../b" pass as "b", while "a/../../b" still starts with ".." and is
    // refused.
    for (const auto& part : rel.lexically_normal())
        if (part == "..") {
            error = "asset path \"" + std::string(relative) + "\" leaves the content folder";
            return std::nullopt;
        }
    return contentDir() / rel.lexically_normal();
}

}  // namespace kz
