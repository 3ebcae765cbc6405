/*
 * Turns the delivery service's status, error and confirmation values into text equal to the
 * enumerator's name, for the log and the screen. The views point at string literals, so they stay
 * valid for the whole run and nothing has to be freed.
 */
#include "platform/assetpacks/AssetDeliveryTypes.h"

namespace kz {

std::string_view toString(AssetDeliveryStatus s) {
    switch (s) {
        case AssetDeliveryStatus::Pending: return "Pending";
        case AssetDeliveryStatus::Retrieving: return "Retrieving";
        case AssetDeliveryStatus::Available: return "Available";
        case AssetDeliveryStatus::Loading: return "Loading";
        case AssetDeliveryStatus::Loaded: return "Loaded";
        case AssetDeliveryStatus::Failed: return "Failed";
        case AssetDeliveryStatus::WaitingForWifi: return "WaitingForWifi";
    }
    // Reached only by a value outside the enumerators, such as 7 cast to the type; the switch has
    // no default, so a compiler can warn when a new status lacks its case.
    return "?";
}

std::string_view toString(AssetDeliveryError e) {
    switch (e) {
        case AssetDeliveryError::NoError: return "NoError";
        case AssetDeliveryError::NetworkError: return "NetworkError";
        case AssetDeliveryError::ServerError: return "ServerError";
        case AssetDeliveryError::DownloadStalled: return "DownloadStalled";
        case AssetDeliveryError::SizeMismatch: return "SizeMismatch";
        case AssetDeliveryError::ChecksumMismatch: return "ChecksumMismatch";
        case AssetDeliveryError::InvalidPack: return "InvalidPack";
        case AssetDeliveryError::StorageError: return "StorageError";
        case AssetDeliveryError::PackUnavailable: return "PackUnavailable";
        case AssetDeliveryError::InvalidRequest: return "InvalidRequest";
    }
    return "?";
}

std::string_view toString(CellularConfirmation c) {
    switch (c) {
        case CellularConfirmation::Unknown: return "Unknown";
        case CellularConfirmation::Accepted: return "Accepted";
        case CellularConfirmation::Denied: return "Denied";
    }
    return "?";
}

}  // namespace kz
