#pragma once
// Where the bytes of an asset path ("sounds/laser.wav") are read from. Every loader of a file
// named by an asset path (sounds, pictures, models, materials) asks here, so content can move
// into asset packs without any loader knowing:
//  - a pack mounted into the asset paths answers first (its entry: the pack file, an offset and
//    a size);
//  - a path that a pack claims is never read from the content folder, so content delivered in a
//    pack is used only once that pack has passed its checks and been mounted;
//  - every other path is a file of the content folder.
// Safe to use from worker threads (the table is guarded); mounting happens on the main thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

// A run of bytes in a file on disk: a whole content file, or one entry of a pack.
struct AssetLocation {
    std::filesystem::path file;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::string pack;  // the pack it comes from; empty for the content folder
};

struct MountedEntry {
    std::string name;  // the asset path it answers for, e.g. "sounds/music_menu_loop.wav"
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Mounts a checked pack's entries under its name (a second mount of the name replaces the first).
void mountAssetPack(const std::string& pack, const std::filesystem::path& file, const std::vector<MountedEntry>& entries);
void unmountAssetPack(std::string_view pack);
bool isAssetPackMounted(std::string_view pack);
// The paths a pack delivers: exact asset paths, or folders ending in "/" ("voices/en/").
void claimAssetPaths(const std::string& pack, const std::vector<std::string>& paths);
// Forgets every mount and claim (the delivery service at shutdown, tests).
void resetAssetPacks();

// The pack that claims an asset path, or empty.
std::string packClaiming(std::string_view path);

// Finds an asset path as described above. Refuses empty and absolute paths and paths that climb
// out of the content folder; names the pack when a claimed path's pack is not mounted.
std::optional<AssetLocation> locateAsset(std::string_view path, std::string& error);

// Reads a located asset whole; false with a message when it is larger than maxBytes or the file
// no longer holds it.
bool readAsset(const AssetLocation& where, std::string& bytes, std::string& error,
               std::uint64_t maxBytes = std::uint64_t(1) << 30);
// locateAsset + readAsset.
bool readAssetFile(std::string_view path, std::string& bytes, std::string& error,
                   std::uint64_t maxBytes = std::uint64_t(1) << 30);

}  // namespace kz
