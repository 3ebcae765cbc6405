#pragma once

namespace kz {

// PlayerShooting, autoLazer, bullet.
void registerGunTypes();

}  // namespace kz
