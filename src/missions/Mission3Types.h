#pragma once
namespace kz {
// Mission 3: the mission manager.
void registerMission3Types();
}  // namespace kz
