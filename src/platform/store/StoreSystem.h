#pragma once
// Makes the settings store part of the running engine: game code reaches it through
// kz::store(), and every frame's writes are committed at the end of that frame.
#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

namespace kz {

// The store of the running program. Aborts with a log line if none is open (a programming
// error: the runner and the test fixtures always open one).
SettingsStore& store();
bool hasStore();

class StoreSystem : public EngineSystem {
public:
    SystemKind kind() const override { return SystemKind::Store; }
    explicit StoreSystem(SettingsStore& store);
    ~StoreSystem() override;
    StoreSystem(const StoreSystem&) = delete;
    StoreSystem& operator=(const StoreSystem&) = delete;

    void endOfFrame() override { store_.commit(); }

private:
    SettingsStore& store_;
    SettingsStore* previous_;
};

}  // namespace kz
