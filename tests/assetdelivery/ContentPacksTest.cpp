// The game's own packs: what the build made matches the manifest, every packed file is a path
// its pack claims, and the game cannot find that content without the pack.
#include "platform/assetpacks/LocalAssetPackService.h"
#include "platform/assetpacks/PackArchive.h"
#include "platform/data/AssetFiles.h"
#include "support/GameFixture.h"

#include <gtest/gtest.h>

using namespace kz;
using kz::test::Game;

// The service is asked for only after Game is built, and both its pack list and the packs on disk
// are checked. A pack added to or dropped from the settings fails the count of two first.
TEST(GamePacks, MatchTheManifestAndHoldOnlyWhatTheyClaim) {
    Game game;
    LocalAssetPackService* service = LocalAssetPackService::current();
    ASSERT_NE(service, nullptr);
    ASSERT_EQ(service->settings().packs.size(), 2u);
    for (const AssetPackInfo& pack : service->settings().packs) {
        const auto file = pack.delivery == AssetPackDelivery::InstallTime
                              ? service->devicePath(pack)
                              : std::filesystem::path(service->baseUrl().substr(7)) / pack.fileName;
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(std::filesystem::file_size(file), pack.size) << pack.name;
        PackIndex index;
        std::string error;
        ASSERT_TRUE(readPackIndex(file, index, error)) << error;
        EXPECT_FALSE(index.entries.empty());
        // The claim is worked out from the entry's path alone, so a file packed into the wrong
        // pack shows up here by name.
        for (const PackEntry& e : index.entries) EXPECT_EQ(packClaiming(e.name), pack.name) << e.name;
        EXPECT_TRUE(isAssetPackMounted(pack.name)) << "a test start mounts every pack within reach";
    }
    EXPECT_EQ(service->settings().find("ondemand")->delivery, AssetPackDelivery::OnDemand);
    EXPECT_TRUE(service->settings().find("ondemand")->singleBundle);
    EXPECT_FALSE(service->settings().find("voices")->singleBundle);
}

TEST(GamePacks, TheMissionsNeedTheOnDemandPack) {
    Game game;
    // This only unmounts: the pack's file stays where it is, which is why mountForDirectStart can
    // bring the mission back below.
    unmountAssetPack("ondemand");
    std::string error;
    auto where = locateAsset("sounds/music_mission_loop.wav", error);
    EXPECT_FALSE(where) << "the music is not read from the content folder";
    EXPECT_NE(error.find("\"ondemand\", which is not loaded"), std::string::npos) << error;
    EXPECT_FALSE(game.load("Mission1")) << "Mission 1's music lives in the on-demand pack";

    LocalAssetPackService::current()->mountForDirectStart();
    EXPECT_TRUE(game.load("Mission1"));
    EXPECT_TRUE(locateAsset("voices/en/speech1.wav", error)) << error;
}
