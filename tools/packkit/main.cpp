// Makes the game's asset packs: for every pack of content/assetpacks.json it gathers the content
// files the pack delivers (sorted, so the pack is the same bytes every time), writes
// <out>/install/<name>.kzpack for install-time packs and <out>/server/<name>.kzpack for the
// downloadable ones (the folder the desktop build downloads from), and writes
// <out>/manifest.json with each pack's file, size and SHA-256.
//
//   kozmik_packs content/assetpacks.json content/ build/assetpacks/
#include "platform/assetpacks/AssetPackCatalog.h"
#include "platform/assetpacks/PackArchive.h"
#include "platform/assetpacks/Sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line endings as they are, so the pack holds the file's exact bytes.
bool readWhole(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Returns the exit code, so main can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "kozmik_packs: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: kozmik_packs SETTINGS CONTENT_DIR OUT_DIR");
    const fs::path settingsFile = argv[1], content = argv[2], out = argv[3];
    kz::AssetPackSettings settings;
    std::string error;
    if (!kz::readAssetPackSettings(settingsFile, settings, error)) return fail(error);
    std::error_code ec;
    fs::create_directories(out / "install", ec);
    fs::create_directories(out / "server", ec);
    nlohmann::json manifest{{"packs", nlohmann::json::array()}};
    for (const kz::AssetPackInfo& pack : settings.packs) {
        std::vector<std::string> names;
        for (const std::string& claim : pack.files) {
            // A claim ending in "/" takes in every regular file below that folder; any other claim
            // must name one file.
            if (claim.back() == '/') {
                const fs::path dir = content / claim;
                if (!fs::is_directory(dir, ec)) return fail(pack.name + ": " + dir.string() + " is not a folder");
                // Names are stored relative to the content folder with forward slashes, so
                // content/a/b.png becomes "a/b.png" on each platform.
                for (const auto& e : fs::recursive_directory_iterator(dir))
                    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), content).generic_string());
            } else {
                if (!fs::is_regular_file(content / claim, ec)) return fail(pack.name + ": " + (content / claim).string() + " is not a file");
                names.push_back(claim);
            }
        }
        // Directory order is unspecified, so sorting fixes it. unique drops only neighbouring
        // duplicates and therefore needs the sort first; a file claimed both by itself and through
        // its folder goes in once.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        if (names.empty()) return fail(pack.name + ": the pack would be empty");
        // Holds the bytes of the whole pack in memory until writePack is done.
        std::vector<kz::PackInput> inputs;
        for (const std::string& n : names) {
            kz::PackInput in;
            in.name = n;
            if (!readWhole(content / n, in.bytes)) return fail("cannot read " + (content / n).string());
            inputs.push_back(std::move(in));
        }
        const std::string fileName = pack.name + ".kzpack";
        // Any delivery other than InstallTime goes to the server folder. The manifest's "file" is
        // the bare file name, without this folder.
        const fs::path file = out / (pack.delivery == kz::AssetPackDelivery::InstallTime ? "install" : "server") / fileName;
        if (!kz::writePack(file, inputs, error)) return fail(pack.name + ": " + error);
        // Hashes the finished archive on disk, not its inputs, so it must come after writePack;
        // size and checksum then describe the same file.
        auto sum = kz::sha256File(file, error);
        if (!sum) return fail(error);
        manifest["packs"].push_back({{"name", pack.name}, {"file", fileName}, {"size", fs::file_size(file)}, {"sha256", *sum}});
        std::printf("kozmik_packs: %s: %zu files, %ju bytes\n", pack.name.c_str(), names.size(),
                    static_cast<std::uintmax_t>(fs::file_size(file)));
    }
    // Reached only once each pack is written and hashed: an earlier failure returns first and
    // leaves an existing manifest untouched, though packs already written stay.
    std::ofstream m(out / "manifest.json", std::ios::binary | std::ios::trunc);
    m << manifest.dump(2) << "\n";
    // A stream that could not be opened also ends up here as failed, so one test covers opening
    // and the writes seen so far.
    return m ? 0 : fail("cannot write " + (out / "manifest.json").string());
}
