// The asset stage and the pack screen played through the real scenes, on packs made for the
// test and served from a loopback server: the size label, the download, a failure with its
// retry, and the cellular-data consent with a refusal and a second ask.
#include "assetdelivery/AssetPackInfoController.h"
#include "platform/app/Application.h"
#include "platform/assetpacks/CellularDataDialog.h"
#include "support/GameFixture.h"
#include "support/TestPacks.h"

#include <gtest/gtest.h>

using namespace kz;
using kz::test::Game;
using kz::test::LoopbackHttpServer;
using kz::test::TestPacks;

namespace {

class PackScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // 5 MiB exactly: header 16 bytes, the index entry 18 + 26, the music the rest.
        packs.add("ondemand", "on-demand", true, {{"sounds/music_menu_loop.wav", std::string(5242880 - 60, 'm')}});
        ASSERT_EQ(packs.bytes("ondemand").size(), 5242880u);
        service = packs.open();
        // In place of the game's own service (on the content's packs), one on the test's packs.
        if (EngineSystem* own = game.engine.system(SystemKind::AssetDelivery)) game.engine.removeSystem(own);
        game.engine.addSystem(service.get());
    }
    void TearDown() override {
        game.engine.world().destroyAll();
        game.engine.removeSystem(service.get());
        Application::clearInternetReachability();
    }
    // Steps frames (with a little real time for the download thread) until the test holds.
    template <typename F>
    bool stepUntil(F done, int frames = 600) {
        for (int i = 0; i < frames && !done(); ++i) {
            game.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    AssetPackInfoController* entry() {
        auto all = game.engine.world().findObjectsOfType<AssetPackInfoController>();
        return all.size() == 1 ? all.front() : nullptr;
    }
    std::string text(const char* child) {
        GameObject* o = entry()->gameObject().transform().find(child) ? &entry()->gameObject().transform().find(child)->gameObject() : nullptr;
        return o && o->getComponent<RichText>() ? o->getComponent<RichText>()->getText() : "<none>";
    }
    bool retryShown() { return entry()->retryButton && entry()->retryButton->activeSelf(); }

    Game game;
    TestPacks packs;
    std::unique_ptr<LocalAssetPackService> service;
};

TEST_F(PackScreen, SizesTheOnDemandPackDownloadsItAndOpensTheSplash) {
    ASSERT_TRUE(game.load("AssetLoading"));
    ASSERT_TRUE(stepUntil([&] { return game.scene() == "Download" && entry() && entry()->pack()->IsAssetPackSizeValid(); }));
    EXPECT_EQ(text("Name"), "ONDEMAND Assets");
    ASSERT_TRUE(stepUntil([&] { return text("Size") != ""; }));
    EXPECT_EQ(text("Size"), "Download 5 MB");
    EXPECT_EQ(entry()->assetPackProgressBar->TotalDownloadSizeInMB(), 5);
    ASSERT_TRUE(stepUntil([&] { return game.scene() == "Splash"; }));
    EXPECT_TRUE(service->isDownloaded("ondemand"));
    EXPECT_TRUE(isAssetPackMounted("ondemand"));
}

TEST_F(PackScreen, AFailedDownloadShowsItsErrorAndTheRetryFetchesIt) {
    packs.server.setFault(LoopbackHttpServer::Fault::Status500);
    ASSERT_TRUE(game.load("AssetLoading"));
    ASSERT_TRUE(stepUntil([&] { return game.scene() == "Download" && entry() && text("Status") == "Error : ServerError"; }));
    EXPECT_TRUE(retryShown());
    game.frames(30);
    EXPECT_EQ(game.scene(), "Download") << "a failed pack does not open the game";

    packs.server.setFault(LoopbackHttpServer::Fault::None);
    entry()->StartDownload();  // the retry button's operation
    EXPECT_FALSE(retryShown());
    ASSERT_TRUE(stepUntil([&] { return game.scene() == "Splash"; }));
}

TEST_F(PackScreen, OnCellularDataARefusalWaitsAndTheRetryAsksAgain) {
    Application::setInternetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    ASSERT_TRUE(game.load("AssetLoading"));
    auto dialog = [&] {
        auto d = game.engine.world().findObjectsOfType<CellularDataDialog>();
        return d.empty() ? nullptr : d.front();
    };
    ASSERT_TRUE(stepUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(entry()->status(), AssetPackInfoStatus::PACKSTATUS_NEEDS_PERMISSION);
    dialog()->Deny();
    ASSERT_TRUE(stepUntil([&] { return retryShown(); }));
    EXPECT_EQ(text("Status"), "Waiting for Wi-Fi");
    game.frames(30);
    EXPECT_TRUE(packs.server.ranges().empty()) << "nothing downloads without consent";
    EXPECT_EQ(dialog(), nullptr);

    entry()->StartDownload();
    ASSERT_TRUE(stepUntil([&] { return dialog() != nullptr; })) << "the retry asks again";
    dialog()->Accept();
    ASSERT_TRUE(stepUntil([&] { return game.scene() == "Splash"; }));
    EXPECT_EQ(packs.server.ranges().size(), 1u);
}

}  // namespace
