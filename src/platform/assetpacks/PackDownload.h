#pragma once
// One download of a pack file, on a worker thread with libcurl (http, https or file addresses):
// bytes go to "<final>.part"; a part left by an earlier try is resumed with a range request;
// when the manifest's size has arrived the part is flushed to disk (fsync), checked against the
// manifest's SHA-256 and the pack index checks, and only then renamed into place (and the folder
// flushed), so the final name never holds a partial or unchecked pack.
//
// Faults end the download with an error and a message: no connection or a dropped one
// (NetworkError; the part is kept for the resume), an HTTP error status (ServerError), no bytes
// for the stall time (DownloadStalled; part kept), more bytes than the manifest says
// (SizeMismatch), a wrong sum (ChecksumMismatch) or a bad index (InvalidPack) — those two
// delete the part, so the next try starts clean — and disk faults (StorageError).
#include "platform/assetpacks/AssetDeliveryTypes.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace kz {

struct PackDownloadJob {
    std::string url;
    std::filesystem::path finalFile;
    std::uint64_t size = 0;
    std::string sha256;
    double stallSeconds = 10;
    double connectSeconds = 10;
};

class PackDownload {
public:
    explicit PackDownload(PackDownloadJob job);  // starts at once
    ~PackDownload();                             // stops the transfer and waits for the thread
    PackDownload(const PackDownload&) = delete;
    PackDownload& operator=(const PackDownload&) = delete;

    bool finished() const { return finished_.load(); }
    std::uint64_t bytesOnDisk() const { return bytes_.load(); }
    float progress() const;
    // Valid once finished.
    AssetDeliveryError error() const;
    std::string message() const;

    static std::filesystem::path partFile(const std::filesystem::path& finalFile);

private:
    void run();
    void finish(AssetDeliveryError e, std::string message);

    PackDownloadJob job_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<std::uint64_t> bytes_{0};
    mutable std::mutex lock_;
    AssetDeliveryError error_ = AssetDeliveryError::NoError;
    std::string message_;
    std::thread thread_;
};

}  // namespace kz
