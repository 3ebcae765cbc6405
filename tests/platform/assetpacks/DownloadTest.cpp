// Downloads of on-demand packs from a loopback server: every fault ends in a clear error with
// the pack neither in place nor mounted, and after the fault clears a retry succeeds (resuming
// with a range request where bytes were kept).
#include "support/TestPacks.h"

#include "platform/app/Application.h"
#include "platform/data/AssetFiles.h"

#include <gtest/gtest.h>

using namespace kz;
using kz::test::LoopbackHttpServer;
using kz::test::TestPacks;
using kz::test::waitDone;

namespace {

using Fault = LoopbackHttpServer::Fault;

// Drives the asset delivery service through whole requests: TestPacks builds the packs and serves
// them, a request is made, waitDone() sees it through, and then status, files on disk and mount
// state are compared. Faults are set on the server or in the pack bytes before the request they
// should hit. The two sounds made here total 500000 bytes, which leaves room for faults in the
// middle of a transfer, and their byte patterns are the same on each call, so a test can build
// them again to compare.
std::vector<PackInput> music() {
    std::string a(300000, '\0'), b(200000, '\0');
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(i * 7);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 13 + 1);
    return {{"sounds/a.wav", a}, {"sounds/b.wav", b}};
}

// One server fault and the outcome it must lead to. atByte is handed to the server with the fault
// and, where resumes is set, is also the offset the retry must ask from. name becomes part of the
// test's name, so it may hold only letters, digits and underscores.
struct FaultCase {
    const char* name;
    Fault fault;
    size_t atByte;
    AssetDeliveryError error;
    bool resumes;  // the retry asks for the rest only
};

class DownloadFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DownloadFaults, FailClearlyUseNothingAndARetrySucceeds) {
    const FaultCase& c = GetParam();
    TestPacks packs;
    packs.add("ondemand", "on-demand", true, music());
    auto service = packs.open();
    ASSERT_TRUE(service);
    // Set before the request, so the first transfer already runs into it.
    packs.server.setFault(c.fault, c.atByte);

    auto first = service->retrieveAssetBundle("ondemand");
    ASSERT_TRUE(waitDone(*service, first));
    EXPECT_EQ(first->status(), AssetDeliveryStatus::Failed);
    EXPECT_EQ(first->error(), c.error) << toString(first->error()) << ": " << first->errorMessage();
    EXPECT_FALSE(first->errorMessage().empty());
    EXPECT_EQ(first->bundle(), nullptr);
    EXPECT_FALSE(service->isDownloaded("ondemand"));
    EXPECT_FALSE(std::filesystem::exists(packs.downloaded("ondemand"))) << "nothing unchecked under the final name";
    EXPECT_FALSE(isAssetPackMounted("ondemand"));
    std::string error;
    EXPECT_FALSE(locateAsset("sounds/a.wav", error)) << "a failed pack's content is not found";

    packs.server.setFault(Fault::None);
    // Taken after the failed attempt, so the later difference counts the retry alone.
    const size_t sentBefore = packs.server.bytesSent();
    auto retry = service->retrieveAssetBundle("ondemand");
    ASSERT_TRUE(waitDone(*service, retry));
    ASSERT_EQ(retry->status(), AssetDeliveryStatus::Loaded) << retry->errorMessage();
    ASSERT_NE(retry->bundle(), nullptr);
    EXPECT_EQ(retry->bundle()->allAssetNames().size(), 2u);
    EXPECT_TRUE(service->isDownloaded("ondemand"));
    EXPECT_TRUE(isAssetPackMounted("ondemand"));
    std::string bytes;
    ASSERT_TRUE(readAssetFile("sounds/b.wav", bytes, error)) << error;
    // Reads through the mounted pack and compares with freshly built content, so a resume that
    // joined the two parts at the wrong byte would show up here.
    EXPECT_EQ(bytes, music()[1].bytes);
    // The bytes kept for resuming live in a separate part file, which must be gone once the pack
    // is in place.
    EXPECT_FALSE(std::filesystem::exists(PackDownload::partFile(packs.downloaded("ondemand"))));

    const auto ranges = packs.server.ranges();
    const size_t size = packs.bytes("ondemand").size();
    if (c.resumes) {
        ASSERT_FALSE(ranges.empty());
        // An open-ended range: for TruncatedDownload the server must have seen "123457-".
        EXPECT_EQ(ranges.back(), std::to_string(c.atByte) + "-") << "the retry resumes where the bytes ended";
        // The 1000 is slack for bytes beyond the remaining body. With atByte 123457 the bound is
        // size - 122457, so sending the whole pack again would clearly exceed it.
        EXPECT_LT(packs.server.bytesSent() - sentBefore, size - c.atByte + 1000) << "only the rest is sent again";
    } else {
        // An empty string stands for a request without a range. Http500 belongs here too: with no
        // pack bytes received, there is nothing to resume from.
        EXPECT_EQ(ranges.back(), "") << "a pack that failed its check is fetched whole again";
    }
}

// The nonzero offsets all lie below 500000, inside the pack, so those faults strike while content
// is being sent. Http500 has no offset to test, hence its 0.
INSTANTIATE_TEST_SUITE_P(
    Server, DownloadFaults,
    ::testing::Values(FaultCase{"TruncatedDownload", Fault::CloseAfter, 123457, AssetDeliveryError::NetworkError, true},
                      FaultCase{"DroppedMidFile", Fault::CloseOnceAfter, 250001, AssetDeliveryError::NetworkError, true},
                      FaultCase{"StalledServer", Fault::StallAfter, 70000, AssetDeliveryError::DownloadStalled, true},
                      FaultCase{"CorruptedBytes", Fault::FlipByte, 400000, AssetDeliveryError::ChecksumMismatch, false},
                      FaultCase{"Http500", Fault::Status500, 0, AssetDeliveryError::ServerError, false}),
    [](const auto& info) { return std::string(info.param.name); });

// spoil edits the finished pack in place. One case turns the low byte of the size from 10 into
// 100, the other turns "sounds/aa.wav" into "../nds/aa.wav"; neither changes any length, so the
// offsets of the other fields still hold.
struct BadIndexCase {
    const char* name;
    std::function<void(std::string&)> spoil;
};

class BadIndexDownloads : public ::testing::TestWithParam<BadIndexCase> {};

// A pack that matches its manifest but whose index is bad (as a wrongly made pack would be) is
// refused after the download and never put in place.
TEST_P(BadIndexDownloads, AreRefusedAndDeleted) {
    TestPacks packs;
    packs.add("ondemand", "on-demand", true, {{"sounds/aa.wav", "0123456789"}});
    std::string bad = packs.bytes("ondemand");
    GetParam().spoil(bad);
    // Server and manifest get the same spoiled bytes before the service opens. If they differed,
    // the download would end in ChecksumMismatch and the index check would not be what refuses it.
    packs.server.serve("ondemand.kzpack", bad);
    packs.setBytes("ondemand", bad);
    auto service = packs.open();
    auto r = service->retrieveAssetBundle("ondemand");
    ASSERT_TRUE(waitDone(*service, r));
    EXPECT_EQ(r->error(), AssetDeliveryError::InvalidPack) << r->errorMessage();
    EXPECT_FALSE(std::filesystem::exists(packs.downloaded("ondemand")));
    // Unlike a dropped connection, this failure keeps no part file: the bytes arrived in full, so
    // resuming could not help.
    EXPECT_FALSE(std::filesystem::exists(PackDownload::partFile(packs.downloaded("ondemand"))));
    EXPECT_FALSE(isAssetPackMounted("ondemand"));
}

// Header 16 bytes, then the entry: offset at 16, size at 24, name length at 32, name at 34.
INSTANTIATE_TEST_SUITE_P(Index, BadIndexDownloads,
                         ::testing::Values(BadIndexCase{"PointsOutsideTheFile", [](std::string& b) { b[24] = 100; }},
                                           BadIndexCase{"NameClimbsOut", [](std::string& b) { b.replace(34, 3, "../"); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Plants a damaged file under the final name, as if an earlier download had gone bad on disk. The
// first request finds it, fails and removes it without fetching a new copy; the second request
// downloads.
TEST(Download, APackSpoiledOnTheDeviceIsRefusedDeletedAndFetchedAgain) {
    TestPacks packs;
    packs.add("ondemand", "on-demand", true, music());
    auto service = packs.open();
    // An ofstream does not create missing folders, and nothing has been downloaded here yet.
    std::filesystem::create_directories(packs.downloaded("ondemand").parent_path());
    std::string spoiled = packs.bytes("ondemand");
    // Flips one bit near the end, in the content rather than the index, and leaves the size alone,
    // so the checksum has to catch it.
    spoiled[spoiled.size() - 5] ^= 1;
    std::ofstream(packs.downloaded("ondemand"), std::ios::binary) << spoiled;
    EXPECT_TRUE(service->isDownloaded("ondemand")) << "the right size looks downloaded";
    auto r = service->retrieveAssetBundle("ondemand");
    ASSERT_TRUE(waitDone(*service, r));
    EXPECT_EQ(r->error(), AssetDeliveryError::ChecksumMismatch);
    EXPECT_FALSE(isAssetPackMounted("ondemand"));
    EXPECT_FALSE(service->isDownloaded("ondemand"));
    auto again = service->retrieveAssetBundle("ondemand");
    ASSERT_TRUE(waitDone(*service, again));
    EXPECT_EQ(again->status(), AssetDeliveryStatus::Loaded) << again->errorMessage();
}

TEST(Download, OnACarrierNetworkItWaitsForConsent) {
    TestPacks packs;
    packs.add("ondemand", "on-demand", true, music());
    auto service = packs.open();
    // The override is static state shared by the process, not part of the service, so it is
    // cleared at the end of the test.
    Application::setInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    auto r = service->retrieveAssetBundle("ondemand");
    // Twenty polls give the service ample chance to start a transfer; it must still be waiting and
    // the server must have seen no request.
    for (int i = 0; i < 20; ++i) service->pollInput();
    EXPECT_EQ(r->status(), AssetDeliveryStatus::WaitingForWifi);
    EXPECT_TRUE(packs.server.ranges().empty()) << "nothing is fetched over cellular data without consent";
    // Consent lets the waiting request go on; the same object r then reaches Loaded, with no
    // second retrieve call.
    service->answerCellularConfirmation(true);
    ASSERT_TRUE(waitDone(*service, r));
    EXPECT_EQ(r->status(), AssetDeliveryStatus::Loaded) << r->errorMessage();
    Application::clearInternetReachability();
}

TEST(Download, SizesAnswerOnTheNextFrameAndRequestsOfTheWrongKindFail) {
    TestPacks packs;
    packs.add("ondemand", "on-demand", true, music());
    packs.add("voices", "install-time", false, {{"voices/en/a.wav", "hello"}});
    auto service = packs.open();
    auto size = service->getDownloadSize("ondemand");
    // The answer is held back until the next poll, even though the size is known from the
    // manifest, so callers must not read size() right after asking.
    EXPECT_FALSE(size->isDone());
    service->pollInput();
    ASSERT_TRUE(size->isDone());
    EXPECT_EQ(size->size(), static_cast<std::int64_t>(packs.bytes("ondemand").size()));
    // Refused requests carry their error as soon as they are returned; no poll is needed for this
    // one or the next two.
    EXPECT_EQ(service->getDownloadSize("nothing")->error(), AssetDeliveryError::PackUnavailable);
    // The two retrieve calls are not interchangeable: "voices" is refused as a bundle and
    // "ondemand" as a pack.
    EXPECT_EQ(service->retrieveAssetBundle("voices")->error(), AssetDeliveryError::InvalidRequest);
    EXPECT_EQ(service->retrieveAssetPack("ondemand")->error(), AssetDeliveryError::InvalidRequest);

    EXPECT_TRUE(service->isDownloaded("voices")) << "install-time packs ship with the game";
    auto voices = service->retrieveAssetPack("voices");
    // Nothing has to be fetched, so the request is done on return and ends as Available, not
    // Loaded. Its content is then reached through assetLocation(), which gives an empty result for
    // a name the pack lacks.
    ASSERT_TRUE(voices->isDone());
    EXPECT_EQ(voices->status(), AssetDeliveryStatus::Available);
    auto where = voices->assetLocation("voices/en/a.wav");
    ASSERT_TRUE(where);
    EXPECT_EQ(where->size, 5u);
    EXPECT_FALSE(voices->assetLocation("voices/en/missing.wav"));
}

}  // namespace
