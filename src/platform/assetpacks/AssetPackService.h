#pragma once
// The asset-pack delivery service as game code sees it: whether a pack is on the device, its
// download size, retrieval of a pack as one asset bundle or as discrete files (downloading it
// when needed) with status and progress, and the cellular-data confirmation. Answers arrive
// over later frames: callers keep the request and look at it each frame.
//
// A pack handed out by a finished request has passed every check (manifest size and SHA-256,
// index bounds and names) and is mounted into the asset paths (AssetFiles.h), so the loaders
// find its files from then on.
#include "platform/assetpacks/AssetDeliveryTypes.h"
#include "platform/data/AssetFiles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

// What every request reports.
class AssetDeliveryRequest {
public:
    virtual ~AssetDeliveryRequest() = default;
    bool isDone() const { return done_; }
    AssetDeliveryStatus status() const { return status_; }
    float downloadProgress() const { return progress_; }
    AssetDeliveryError error() const { return error_; }
    const std::string& errorMessage() const { return message_; }
    const std::string& packName() const { return pack_; }

protected:
    friend class LocalAssetPackService;
    std::string pack_;
    bool done_ = false;
    AssetDeliveryStatus status_ = AssetDeliveryStatus::Pending;
    float progress_ = 0;
    AssetDeliveryError error_ = AssetDeliveryError::NoError;
    std::string message_;
};

// The answer to a download-size question.
class AssetPackSizeRequest : public AssetDeliveryRequest {
public:
    std::int64_t size() const { return size_; }

private:
    friend class LocalAssetPackService;
    std::int64_t size_ = 0;
};

// Loading one asset of a bundle: done with its bytes, or with an error.
class AssetLoadRequest {
public:
    bool isDone() const { return done_; }
    const std::string& name() const { return name_; }
    const std::string& bytes() const { return bytes_; }
    const std::string& error() const { return error_; }

private:
    friend class AssetBundle;
    bool done_ = false;
    std::string name_, bytes_, error_;
};

// A loaded pack that holds one asset bundle: its assets by name.
class AssetBundle {
public:
    AssetBundle(std::string name, AssetLocation file, std::vector<MountedEntry> entries)
        : name_(std::move(name)), file_(std::move(file)), entries_(std::move(entries)) {}
    const std::string& name() const { return name_; }
    std::vector<std::string> allAssetNames() const;
    std::shared_ptr<AssetLoadRequest> loadAssetAsync(std::string_view assetName) const;

private:
    std::string name_;
    AssetLocation file_;
    std::vector<MountedEntry> entries_;
};

class AssetBundleRequest : public AssetDeliveryRequest {
public:
    std::shared_ptr<AssetBundle> bundle() const { return bundle_; }

private:
    friend class LocalAssetPackService;
    std::shared_ptr<AssetBundle> bundle_;
};

class AssetPackRequest : public AssetDeliveryRequest {
public:
    // Where a discrete file of the pack is on disk (file, offset, size), once it is available.
    std::optional<AssetLocation> assetLocation(std::string_view assetPath) const;

private:
    friend class LocalAssetPackService;
    AssetLocation file_;
    std::vector<MountedEntry> entries_;
};

class CellularConfirmationRequest {
public:
    bool isDone() const { return done_; }
    CellularConfirmation result() const { return result_; }
    AssetDeliveryError error() const { return error_; }

private:
    friend class LocalAssetPackService;
    bool done_ = false;
    CellularConfirmation result_ = CellularConfirmation::Unknown;
    AssetDeliveryError error_ = AssetDeliveryError::NoError;
};

class AssetPackService {
public:
    virtual ~AssetPackService() = default;
    virtual bool isDownloaded(std::string_view pack) = 0;
    virtual std::shared_ptr<AssetPackSizeRequest> getDownloadSize(std::string_view pack) = 0;
    virtual std::shared_ptr<AssetBundleRequest> retrieveAssetBundle(std::string_view pack) = 0;
    virtual std::shared_ptr<AssetPackRequest> retrieveAssetPack(std::string_view pack) = 0;
    virtual std::shared_ptr<CellularConfirmationRequest> showCellularDataConfirmation() = 0;
};

// The service of the running program; false/none when no service was started.
bool hasAssetPackService();
AssetPackService& assetPackService();

}  // namespace kz
