#pragma once

namespace kz {

// Mission1Manager, CountDown.
void registerMission1Types();

}  // namespace kz
