#pragma once
// Which asset packs the game has and where they come from.
//  - content/assetpacks.json (settings): the base address on-demand packs are downloaded from,
//    the download's stall and connect limits, and per pack its name, delivery kind, whether it
//    holds one asset bundle or discrete files, and the content paths it delivers.
//  - <packs folder>/manifest.json (made by the build with the packs, ships with the game): per
//    pack its file name, size and SHA-256. A download is checked against it before it is used,
//    so a pack is trusted only as far as the installed game is, never on the server's word.
// The packs folder holds install-time packs in "install/" and, in a desktop build, the folder
// that stands in for the download server in "server/" (the default base address points there:
// "{packs}" in the address is replaced by the packs folder).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

enum class AssetPackDelivery { InstallTime, FastFollow, OnDemand };
std::string_view toString(AssetPackDelivery d);

struct AssetPackInfo {
    std::string name;
    AssetPackDelivery delivery = AssetPackDelivery::OnDemand;
    bool singleBundle = true;         // one asset bundle; false: discrete files
    std::vector<std::string> files;   // content paths it delivers (folders end in "/")
    // From the manifest:
    std::string fileName;             // e.g. "ondemand.kzpack"
    std::uint64_t size = 0;
    std::string sha256;
};

struct AssetPackSettings {
    std::string downloadBaseUrl;
    double stallSeconds = 10;    // a download that receives nothing for this long fails
    double connectSeconds = 10;
    std::vector<AssetPackInfo> packs;

    const AssetPackInfo* find(std::string_view name) const;
};

// Reads content/assetpacks.json; false with "file:line:col: what" or "file: what".
bool readAssetPackSettings(const std::filesystem::path& file, AssetPackSettings& out, std::string& error);
// Adds the manifest's file names, sizes and sums to the packs of the settings; every pack must
// be listed, with a safe plain file name and a 64-digit sum.
bool readAssetPackManifest(const std::filesystem::path& file, AssetPackSettings& settings, std::string& error);

// The packs folder: $KOZMIK_PACKS_DIR, else "assetpacks" next to the program, else the
// install's share folder, else the build folder the program was made in.
std::filesystem::path findAssetPacksDir();

// The base address with "{packs}" replaced, ending in "/".
std::string expandPackBaseUrl(std::string_view url, const std::filesystem::path& packsDir);

}  // namespace kz
