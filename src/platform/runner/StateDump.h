#pragma once
// The state dump written at the end of a run: the active scene, time scale and game time, the
// whole settings store, every object with its transform and components (registered fields
// with their values, references as object paths) and every type's class-wide values.
#include "platform/core/Json.h"

namespace kz {

class Engine;
class SettingsStore;

Json stateDump(Engine& engine, const SettingsStore* store);

}  // namespace kz
