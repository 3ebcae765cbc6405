// Asset and data files are read only when they are regular files below the size limit: a pipe
// must not block the game, a link to a device must not read until memory runs out, and every
// loader goes through the same check.
#include "platform/data/DataFile.h"

#include "platform/audio/AudioClip.h"
#include "platform/data/JsonText.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "support/OddFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

using namespace kz;
using kz::test::TempDir;
namespace fs = std::filesystem;

using kz::test::OddFile;
using kz::test::oddFiles;

TEST(DataFile, ReadsRegularFilesAndLinksToThem) {
    TempDir dir;
    const fs::path file = dir.path() / "a.txt";
    std::ofstream(file, std::ios::binary) << std::string("line\n\0binary", 12);
    fs::create_symlink(file, dir.path() / "link.txt");
    for (const fs::path& p : {file, dir.path() / "link.txt"}) {
        std::string bytes, why;
        ASSERT_TRUE(readDataFile(p, bytes, why)) << why;
        EXPECT_EQ(bytes, std::string("line\n\0binary", 12));
    }
    std::string bytes, why;
    EXPECT_TRUE(readDataFile(file, bytes, why, 12));
    EXPECT_FALSE(readDataFile(file, bytes, why, 11));
    EXPECT_NE(why.find("it is 12 bytes, more than the limit of 11"), std::string::npos) << why;
}

TEST(DataFile, EveryLoaderRefusesPipesDevicesFoldersAndHugeFiles) {
    // What each loader reads: scenes, templates, input scripts and settings (one text reader),
    // meshes, textures and sounds (the game's string tables: tests/localization).
    struct Loader {
        const char* name;
        std::function<bool(const fs::path&, std::string&)> load;
    };
    const Loader loaders[] = {
        {"data file", [](const fs::path& p, std::string& e) { std::string t; return readTextFile(p, t, e); }},
        {"mesh", [](const fs::path& p, std::string& e) { return loadObjFile(p, e) != nullptr; }},
        {"texture", [](const fs::path& p, std::string& e) { return Texture::loadFile(p, e) != nullptr; }},
        {"sound", [](const fs::path& p, std::string& e) { return AudioClip::open(p, e) != nullptr; }},
    };
    for (const OddFile& odd : oddFiles()) {
        SCOPED_TRACE(odd.name);
        TempDir dir;
        const fs::path file = dir.path() / "odd";
        odd.make(file);
        for (const Loader& l : loaders) {
            SCOPED_TRACE(l.name);
            std::string error;
            EXPECT_FALSE(l.load(file, error));
            EXPECT_NE(error.find(odd.why), std::string::npos) << error;
            EXPECT_NE(error.find(file.string()), std::string::npos) << "names the file: " << error;
        }
    }
}
