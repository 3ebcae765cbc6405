// The one look-up every asset loader goes through: a mounted pack answers first, a path a pack
// claims is never read from the content folder, everything else is a content file.
#include "platform/audio/AudioClip.h"
#include "platform/assetpacks/PackArchive.h"
#include "platform/data/AssetFiles.h"
#include "platform/data/ContentDir.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kz;
using kz::test::TempDir;

namespace {

// Checks which source answers an asset path: a mounted pack, the content folder or neither. SetUp
// writes the same two paths as loose files and as pack entries with different text, so the bytes
// that come back tell where a read went. Each test then moves the shared mount state along with
// mount(), claims and unmounting, and looks paths up through read(), locateAsset() or readAsset().
// Because mounts, claims and the content folder are reached through free functions and outlive a
// fixture object, TearDown has to put them back.
class AssetMount : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything that can fail: googletest runs TearDown even after a failed ASSERT
        // in SetUp, and it restores this value.
        before_ = contentDir();
        setContentDir(dir.path() / "content");
        std::filesystem::create_directories(dir.path() / "content" / "sounds");
        std::filesystem::create_directories(dir.path() / "content" / "voices" / "en");
        std::ofstream(dir.path() / "content" / "sounds" / "x.wav", std::ios::binary) << "from the content folder";
        std::ofstream(dir.path() / "content" / "voices" / "en" / "hi.wav", std::ios::binary) << "loose copy";
        std::string error;
        ASSERT_TRUE(writePack(pack, {{"sounds/x.wav", "from the pack"}, {"voices/en/hi.wav", "packed voice"}}, error)) << error;
        ASSERT_TRUE(readPackIndex(pack, index, error)) << error;
        // Clears what an earlier test in the same process may have mounted or claimed; a leftover
        // claim on "voices/" would make the loose copy unreadable.
        resetAssetPacks();
    }
    void TearDown() override {
        resetAssetPacks();
        setContentDir(before_);
    }
    // Copies name, offset and size out of index, so index must describe the file now at pack.
    void mount() {
        std::vector<MountedEntry> entries;
        for (const PackEntry& e : index.entries) entries.push_back({e.name, e.offset, e.size});
        mountAssetPack("p", pack, entries);
    }
    // Folds failure into a marker text, so one EXPECT_EQ can check either the content or the
    // refusal, while the reason stays in error.
    static std::string read(std::string_view path, std::string& error) {
        std::string bytes;
        return readAssetFile(path, bytes, error) ? bytes : std::string("<failed>");
    }

    // Must stay declared before pack, whose initializer calls dir.path(); members are initialized
    // in declaration order.
    TempDir dir;
    std::filesystem::path pack = dir.path() / "p.kzpack";
    PackIndex index;
    std::filesystem::path before_;
};

TEST_F(AssetMount, PacksAnswerFirstAndClaimedPathsNeedTheirPack) {
    std::string error;
    EXPECT_EQ(read("sounds/x.wav", error), "from the content folder") << error;
    EXPECT_EQ(read("voices/en/hi.wav", error), "loose copy") << error;

    // The claim covers a path prefix and names a pack that is not mounted yet, which blocks the
    // loose copy that was readable a moment ago.
    claimAssetPaths("p", {"voices/"});
    EXPECT_EQ(read("voices/en/hi.wav", error), "<failed>") << "a claimed path is never read from the content folder";
    EXPECT_NE(error.find("asset pack \"p\", which is not loaded"), std::string::npos) << error;

    mount();
    EXPECT_EQ(read("voices/en/hi.wav", error), "packed voice") << error;
    EXPECT_EQ(read("voices/en/./hi.wav", error), "packed voice") << "paths are compared in their plain form";
    EXPECT_EQ(read("sounds/x.wav", error), "from the pack") << error;
    EXPECT_EQ(read("voices/en/other.wav", error), "<failed>");
    EXPECT_NE(error.find("does not hold it"), std::string::npos) << error;
    auto where = locateAsset("sounds/x.wav", error);
    ASSERT_TRUE(where);
    EXPECT_EQ(where->pack, "p");
    // "from the pack" is 13 bytes; the loose file's text is longer, so the size also shows which
    // copy was located.
    EXPECT_EQ(where->size, 13u);

    unmountAssetPack("p");
    EXPECT_EQ(read("sounds/x.wav", error), "from the content folder") << error;
    // Unmounting does not lift the claim: the unclaimed sound falls back to its loose file, the
    // claimed voice fails again.
    EXPECT_EQ(read("voices/en/hi.wav", error), "<failed>");
}

TEST_F(AssetMount, PathsMayNotLeaveTheContentFolderAndSlicesMustFitTheirFile) {
    std::string error;
    for (const char* bad : {"../x.wav", "/etc/passwd", ""}) EXPECT_FALSE(locateAsset(bad, error)) << bad;
    EXPECT_FALSE(locateAsset("sounds", error)) << "a folder is not an asset";
    std::string bytes;
    // The slice would run from byte 10 to 1010, past the end of the small pack.
    EXPECT_FALSE(readAsset(AssetLocation{pack, 10, 1000, "p"}, bytes, error));
    EXPECT_NE(error.find("ends before"), std::string::npos) << error;
    // The last argument caps the read: 100 bytes asked for, 10 allowed.
    EXPECT_FALSE(readAsset(AssetLocation{pack, 0, 100, "p"}, bytes, error, 10));
    EXPECT_NE(error.find("limit"), std::string::npos) << error;
}

TEST_F(AssetMount, SoundsDecodeFromAPackEntry) {
    // A real sound inside a pack, between other bytes: the sound reader sees only its entry.
    std::ifstream wav(std::filesystem::path(KOZMIK_CONTENT_DIR) / "sounds" / "laser.wav", std::ios::binary);
    std::string laser{std::istreambuf_iterator<char>(wav), {}};
    ASSERT_FALSE(laser.empty());
    std::string error;
    ASSERT_TRUE(writePack(pack, {{"a.bin", std::string(1000, 'x')}, {"sounds/laser.wav", laser}, {"z.bin", "zz"}}, error));
    // The pack was just rewritten at the same path, so the offsets read in SetUp no longer fit it.
    ASSERT_TRUE(readPackIndex(pack, index, error)) << error;
    mount();
    auto where = locateAsset("sounds/laser.wav", error);
    ASSERT_TRUE(where) << error;
    auto clip = AudioClip::open(*where, error);
    ASSERT_TRUE(clip) << error;
    const std::vector<std::int16_t>* pcm = nullptr;
    int channels = 0;
    ASSERT_TRUE(clip->pcm(pcm, channels, error)) << error;
    // pcm holds interleaved values, one per channel and frame, so the division gives frames, the
    // unit of samples().
    EXPECT_EQ(static_cast<long long>(pcm->size()) / channels, clip->samples());
    EXPECT_GT(clip->samples(), 1000);
}

}  // namespace
