// The program's start from an empty data folder: the asset stage, the pack screen downloading
// the on-demand pack from a loopback server, then "Splash"; a killed download resumes on the
// next start and a corrupted one is refused until a good one arrives.
#include "support/LoopbackHttpServer.h"
#include "support/RunGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace kz;
using kz::test::GameRun;
using kz::test::LoopbackHttpServer;
using kz::test::runGame;
using kz::test::TempDir;

namespace {

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string, which the
// size check in SetUp turns into a failure.
std::string builtOnDemandPack() {
    std::ifstream in(std::filesystem::path(KOZMIK_PACKS_DIR) / "server" / "ondemand.kzpack", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// Matches part of a line's text, so callers need not know the whole message.
bool logged(const GameRun& r, const std::string& part) {
    for (const auto& e : r.events("log"))
        if (e["text"].get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

// One data folder and one server last for the whole test, while each start is a separate run of
// the game. What a run leaves on disk, and the server's list of requests, therefore carry over to
// the next run.
class StartUpRoad : public ::testing::Test {
protected:
    void SetUp() override {
        pack = builtOnDemandPack();
        // The pack must be larger than 1000000 bytes because the resume test stalls the server
        // after that many; a smaller one would arrive whole before the stall.
        ASSERT_GT(pack.size(), 1000000u);
        server.serve("ondemand.kzpack", pack);
    }
    GameRun start(const char* seconds) { return runGame(dir, {"--pack-url", server.baseUrl(), "--seconds", seconds}); }
    std::filesystem::path downloaded() const { return dir.path() / "data" / "assetpacks" / "ondemand.kzpack"; }

    TempDir dir;
    LoopbackHttpServer server;
    std::string pack;
};

TEST_F(StartUpRoad, FromAnEmptyDataFolderThroughThePackScreenToTheSplash) {
    GameRun first = start("6");
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    const std::vector<std::string> road = {"AssetLoading", "Download", "Splash"};
    const std::vector<std::string> scenes = first.scenes();
    ASSERT_GE(scenes.size(), 3u);
    // Only the first three scenes are compared, so the run may go on to others after the splash.
    EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + 3), road);
    ASSERT_TRUE(std::filesystem::exists(downloaded()));
    EXPECT_EQ(std::filesystem::file_size(downloaded()), pack.size());
    // The server notes one range per request, so a size of one means a single fetch with no
    // retries.
    EXPECT_EQ(server.ranges().size(), 1u);

    // A later start finds the pack on the device: no download, straight on to the splash.
    GameRun again = start("2");
    ASSERT_EQ(again.exitCode, 0) << again.errors;
    EXPECT_TRUE(has(again.scenes(), "Splash"));
    EXPECT_EQ(server.ranges().size(), 1u) << "nothing fetched again";
    EXPECT_TRUE(logged(again, "Finished load of sounds/music_menu_loop.wav")) << "the asset stage loads the pack's bundle";
}

TEST_F(StartUpRoad, AKilledDownloadResumesOnTheNextStart) {
    server.setFault(LoopbackHttpServer::Fault::StallAfter, 1000000);
    GameRun killed = start("1.5");  // ends while the server holds the download
    EXPECT_FALSE(has(killed.scenes(), "Splash"));
    // The final name appears only for a complete pack; until then the bytes wait beside it under
    // ".part".
    EXPECT_FALSE(std::filesystem::exists(downloaded()));
    const auto part = downloaded().string() + ".part";
    ASSERT_TRUE(std::filesystem::exists(part));
    EXPECT_EQ(std::filesystem::file_size(part), 1000000u);

    server.setFault(LoopbackHttpServer::Fault::None);
    GameRun resumed = start("6");
    ASSERT_EQ(resumed.exitCode, 0) << resumed.errors;
    EXPECT_TRUE(has(resumed.scenes(), "Splash"));
    // The 1000000 bytes already held are numbers 0 to 999999, so the request starts at 1000000 and
    // runs to the end.
    EXPECT_EQ(server.ranges().back(), "1000000-");
    EXPECT_EQ(std::filesystem::file_size(downloaded()), pack.size());
}

TEST_F(StartUpRoad, ACorruptedDownloadIsRefusedUntilAGoodOneArrives) {
    // One changed byte in the middle leaves the size right, so only a check of the content can
    // refuse the pack.
    server.setFault(LoopbackHttpServer::Fault::FlipByte, pack.size() / 2);
    GameRun corrupted = start("3");
    EXPECT_FALSE(has(corrupted.scenes(), "Splash")) << "a pack that fails its check is never used";
    EXPECT_TRUE(logged(corrupted, "ChecksumMismatch"));
    EXPECT_FALSE(std::filesystem::exists(downloaded()));
    EXPECT_TRUE(corrupted.dump.dump().find("Error : ChecksumMismatch") != std::string::npos) << "the screen says what went wrong";

    server.setFault(LoopbackHttpServer::Fault::None);
    GameRun good = start("6");
    EXPECT_TRUE(has(good.scenes(), "Splash"));
    // An empty range is a request for the whole file. Had the bad bytes been kept as a partial
    // download, the request would have started at an offset, as in the resume test.
    EXPECT_EQ(server.ranges().back(), "") << "the refused bytes were thrown away";
}

}  // namespace
