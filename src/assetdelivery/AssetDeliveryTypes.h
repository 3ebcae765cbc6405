#pragma once
namespace kz {
// Registers the asset stage's and the pack screen's component types.
void registerAssetDeliveryTypes();
}  // namespace kz
