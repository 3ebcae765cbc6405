#pragma once
namespace kz {

// The advertising layer's components (the ad overlay's player, the local service's clock).
void registerAdsTypes();

}  // namespace kz
