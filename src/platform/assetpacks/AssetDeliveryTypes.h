#pragma once
// The values the asset-pack delivery service reports: request status, error codes (by name:
// the pack screen shows "Error : <name>") and the cellular-data confirmation's result.
#include <string_view>

namespace kz {

enum class AssetDeliveryStatus { Pending = 0, Retrieving = 1, Available = 2, Loading = 3, Loaded = 4, Failed = 5, WaitingForWifi = 6 };

enum class AssetDeliveryError {
    NoError = 0,
    NetworkError,       // no connection, or it dropped mid-file
    ServerError,        // the server answered with an HTTP error status
    DownloadStalled,    // no bytes arrived for the stall time
    SizeMismatch,       // the file is not the size the manifest gives
    ChecksumMismatch,   // the file's SHA-256 is not the manifest's
    InvalidPack,        // the pack's index fails its checks
    StorageError,       // the pack could not be written or read on this device
    PackUnavailable,    // no such pack, or it is not on the device
    InvalidRequest,     // asked the wrong way (a bundle of a discrete pack, no dialog to ask with)
};

enum class CellularConfirmation { Unknown = 0, Accepted = 1, Denied = 2 };

std::string_view toString(AssetDeliveryStatus s);
std::string_view toString(AssetDeliveryError e);
std::string_view toString(CellularConfirmation c);

}  // namespace kz
