/*
 * Resolves an asset path to a file, offset and size, then reads that run of bytes. A lookup
 * normalises the path, searches the mounted packs, then the claims, and turns to the disk only
 * when neither settles it. Mounts and claims sit in one table under a shared mutex: lookups share
 * the lock, changes take it alone. A location is a copy of what the table held, so reading it
 * needs no lock.
 */
#include "platform/data/AssetFiles.h"

#include "platform/data/ContentDir.h"
#include "platform/data/DataFile.h"

#include <fmt/format.h>

#include <unistd.h>

#include <map>
#include <mutex>
#include <shared_mutex>

namespace kz {

namespace fs = std::filesystem;

namespace {

struct Mount {
    fs::path file;
    std::map<std::string, MountedEntry, std::less<>> entries;
};

// Mounts and claims are kept apart, so a claim can stand before its pack is mounted and still
// stands after an unmount.
struct Table {
    std::shared_mutex lock;
    std::map<std::string, Mount, std::less<>> mounts;         // by pack name
    std::vector<std::pair<std::string, std::string>> claims;  // (path or folder/, pack)
};

Table& table() {
    static Table t;
    return t;
}

// A claim ending in a slash matches by prefix: "voices/en/" covers "voices/en/hello.wav" but not
// "voices/english.wav". Without the slash the whole path has to be equal.
bool claimMatches(const std::string& claim, std::string_view path) {
    if (!claim.empty() && claim.back() == '/') return path.starts_with(claim);
    return path == claim;
}

// The caller already holds the lock, since one thread must not lock a shared_mutex twice. When
// several claims match, the earliest added wins.
std::string packClaimingLocked(const Table& t, std::string_view path) {
    for (const auto& [claim, pack] : t.claims)
        if (claimMatches(claim, path)) return pack;
    return {};
}

}  // namespace

void mountAssetPack(const std::string& pack, const fs::path& file, const std::vector<MountedEntry>& entries) {
    Mount m;
    m.file = file;
    // emplace keeps the first of two entries with the same name. The mount is filled before the
    // lock is taken, so lookups wait only for the insert.
    for (const MountedEntry& e : entries) m.entries.emplace(e.name, e);
    std::unique_lock guard(table().lock);
    table().mounts.insert_or_assign(pack, std::move(m));
}

void unmountAssetPack(std::string_view pack) {
    std::unique_lock guard(table().lock);
    if (auto it = table().mounts.find(pack); it != table().mounts.end()) table().mounts.erase(it);
}

bool isAssetPackMounted(std::string_view pack) {
    std::shared_lock guard(table().lock);
    return table().mounts.find(pack) != table().mounts.end();
}

void claimAssetPaths(const std::string& pack, const std::vector<std::string>& paths) {
    std::unique_lock guard(table().lock);
    for (const std::string& p : paths) table().claims.emplace_back(p, pack);
}

void resetAssetPacks() {
    std::unique_lock guard(table().lock);
    table().mounts.clear();
    table().claims.clear();
}

std::string packClaiming(std::string_view path) {
    std::shared_lock guard(table().lock);
    return packClaimingLocked(table(), path);
}

std::optional<AssetLocation> locateAsset(std::string_view path, std::string& error) {
    auto inContent = contentPath(path, error);  // refuses empty, absolute and climbing paths
    if (!inContent) return std::nullopt;
    // Entries and claims are compared as text, so "sounds/./laser.wav" has to become
    // "sounds/laser.wav" first; otherwise it would miss its claim and be looked for in the content
    // folder.
    const std::string key = fs::path(path).lexically_normal().generic_string();
    {
        std::shared_lock guard(table().lock);
        // Packs are searched in name order, so the first by name answers when two hold the same
        // path.
        for (const auto& [pack, mount] : table().mounts)
            if (auto it = mount.entries.find(key); it != mount.entries.end())
                return AssetLocation{mount.file, it->second.offset, it->second.size, pack};
        if (std::string pack = packClaimingLocked(table(), key); !pack.empty()) {
            error = table().mounts.count(pack)
                        ? fmt::format("\"{}\" should be in the asset pack \"{}\", which does not hold it", key, pack)
                        : fmt::format("\"{}\" is delivered in the asset pack \"{}\", which is not loaded", key, pack);
            return std::nullopt;
        }
    }
    // The lock is released by now, so slow disk calls do not hold up a mount.
    std::error_code ec;
    const fs::file_status st = fs::status(*inContent, ec);
    if (ec || !fs::exists(st)) {
        error = fmt::format("cannot find \"{}\" in the content folder {}", key, contentDir().string());
        return std::nullopt;
    }
    if (!fs::is_regular_file(st)) {
        error = fmt::format("\"{}\" is not a file", inContent->string());
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(*inContent, ec);
    if (ec) {
        error = fmt::format("cannot read the size of \"{}\": {}", inContent->string(), ec.message());
        return std::nullopt;
    }
    return AssetLocation{*inContent, 0, size, {}};
}

bool readAsset(const AssetLocation& where, std::string& bytes, std::string& error, std::uint64_t maxBytes) {
    const std::string what = where.pack.empty() ? where.file.string()
                                                : fmt::format("{} (pack \"{}\")", where.file.string(), where.pack);
    // Checked before the file is opened, so an oversized asset costs no read; a size equal to the
    // limit passes.
    if (where.size > maxBytes) {
        error = fmt::format("{}: {} bytes is more than the limit of {}", what, where.size, maxBytes);
        return false;
    }
    std::string why;
    const int fd = openRegularFile(where.file, why);
    if (fd < 0) {
        error = "cannot open " + what + ": " + why;
        return false;
    }
    const bool ok = readAt(fd, where.offset, where.size, bytes, why);
    ::close(fd);
    if (!ok) {
        error = fmt::format("{}: {}", what, why);
        bytes.clear();
    }
    return ok;
}

bool readAssetFile(std::string_view path, std::string& bytes, std::string& error, std::uint64_t maxBytes) {
    auto where = locateAsset(path, error);
    return where && readAsset(*where, bytes, error, maxBytes);
}

}  // namespace kz
