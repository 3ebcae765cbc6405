#pragma once
// Our own asset-pack delivery service (the app store's does not exist on the desktop). Packs and
// their checks come from the catalog (AssetPackCatalog.h):
//  - install-time packs are files of the installation's packs folder ("install/");
//  - fast-follow and on-demand packs are downloaded (PackDownload) from the base address into
//    "<data folder>/assetpacks/" and are on the device once a checked file is in place there.
// Every pack is checked against the manifest (size) and its index before it is mounted into the
// asset paths, and a downloaded one against the manifest's SHA-256 too (files of the
// installation are trusted as the program is); a downloaded pack that fails is deleted so it is
// fetched again.
// On a carrier data network a download waits (WaitingForWifi) until the player accepts
// cellular data in the confirmation dialog (the content template "CellularDataDialog") or the
// device is on a local network again.
#include "platform/assetpacks/AssetPackCatalog.h"
#include "platform/assetpacks/AssetPackService.h"
#include "platform/assetpacks/PackDownload.h"
#include "platform/core/Engine.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kz {

struct AssetPackServiceOptions {
    std::filesystem::path settingsFile;  // content/assetpacks.json
    std::filesystem::path packsDir;      // manifest.json, install/, server/
    std::filesystem::path dataDir;       // downloads go to <dataDir>/assetpacks/
    std::string baseUrlOverride;         // replaces the settings' base address when not empty
    std::string dialogTemplate = "CellularDataDialog";
};

class LocalAssetPackService : public AssetPackService, public EngineSystem {
public:
    SystemKind kind() const override { return SystemKind::AssetDelivery; }
    // Reads the settings and the manifest and claims the packs' content paths; null with a message.
    static std::unique_ptr<LocalAssetPackService> open(const AssetPackServiceOptions& options, std::string& error);
    ~LocalAssetPackService() override;
    LocalAssetPackService(const LocalAssetPackService&) = delete;
    LocalAssetPackService& operator=(const LocalAssetPackService&) = delete;

    static LocalAssetPackService* current();

    bool isDownloaded(std::string_view pack) override;
    std::shared_ptr<AssetPackSizeRequest> getDownloadSize(std::string_view pack) override;
    std::shared_ptr<AssetBundleRequest> retrieveAssetBundle(std::string_view pack) override;
    std::shared_ptr<AssetPackRequest> retrieveAssetPack(std::string_view pack) override;
    std::shared_ptr<CellularConfirmationRequest> showCellularDataConfirmation() override;

    // Frame step 1: advances sizes, downloads and retrievals.
    void pollInput() override;

    // For a start straight into a scene (development jumps, tests): mounts every pack on the
    // device and, when the base address is a local file:// folder, the downloadable packs in
    // that folder too (checked the same way), so every scene finds its content.
    void mountForDirectStart();

    // Headless runs step a fixed frame time as fast as they can, but a download takes real
    // time: with pacing on, a frame with a transfer under way lasts at least this many real
    // seconds, so game time and download time keep step as in a window.
    void setRealTimePacing(double seconds) { pacing_ = seconds; }

    // The confirmation dialog's answer.
    void answerCellularConfirmation(bool accepted);
    bool cellularDataApproved() const { return cellularApproved_; }

    const AssetPackSettings& settings() const { return settings_; }
    const std::string& baseUrl() const { return baseUrl_; }
    // Where a pack's file lives on the device.
    std::filesystem::path devicePath(const AssetPackInfo& pack) const;

private:
    LocalAssetPackService() = default;
    struct Retrieval {
        const AssetPackInfo* pack = nullptr;
        std::shared_ptr<AssetDeliveryRequest> request;
        std::shared_ptr<AssetBundleRequest> bundle;  // one of these two
        std::shared_ptr<AssetPackRequest> files;
    };
    template <typename R>
    std::shared_ptr<R> failed(std::string_view pack, AssetDeliveryError e, std::string message);
    bool advance(Retrieval& r);  // true when the retrieval is over
    // Checks a pack file (size, index, and the SHA-256 when checkSum) and mounts it; false with
    // the error code and message.
    bool checkAndMount(const AssetPackInfo& pack, const std::filesystem::path& file, bool checkSum,
                       AssetDeliveryError& code, std::string& message, std::vector<MountedEntry>& entries);
    void finishRetrieval(Retrieval& r, AssetDeliveryError e, const std::string& message,
                         const std::filesystem::path& file, std::vector<MountedEntry> entries);

    AssetPackServiceOptions options_;
    AssetPackSettings settings_;
    std::string baseUrl_;
    std::vector<std::shared_ptr<AssetPackSizeRequest>> sizeQueries_;
    std::vector<Retrieval> retrievals_;
    std::map<std::string, std::unique_ptr<PackDownload>, std::less<>> downloads_;
    std::shared_ptr<CellularConfirmationRequest> confirmation_;
    Ref<GameObject> dialog_;
    bool cellularApproved_ = false;
    double pacing_ = 0;
    LocalAssetPackService* previous_ = nullptr;
};

}  // namespace kz
