#pragma once
// One asset waiting to be loaded by the loading transition: from a bundle, from a discrete
// file on disk (a run of bytes of a pack file), or by name from the build's own files.
#include "platform/assetpacks/AssetPackService.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kz {

struct GameAssetReference {
    std::string assetName;
    std::optional<std::string> assetLocation;   // file path, or none
    std::shared_ptr<AssetBundle> assetBundle;   // the bundle that holds the asset, or none
    std::int64_t assetSize = 0;
    std::int64_t assetOffset = 0;               // bytes from the start of the file
};

}  // namespace kz
