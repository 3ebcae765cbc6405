/*
 * Publishes one current store through a file-local pointer that each StoreSystem replaces on
 * construction and puts back on destruction.
 */
#include "platform/store/StoreSystem.h"

#include "platform/core/Log.h"

#include <cstdlib>

namespace kz {

namespace {
SettingsStore* currentStore = nullptr;
}

SettingsStore& store() {
    if (!currentStore) {
        log::error("The settings store is used before it was opened");
        std::abort();
    }
    return *currentStore;
}

bool hasStore() { return currentStore != nullptr; }

StoreSystem::StoreSystem(SettingsStore& store) : store_(store), previous_(currentStore) { currentStore = &store_; }

StoreSystem::~StoreSystem() {
    store_.commit();
    // Nested systems must be destroyed in reverse order of creation, or this reinstates the wrong
    // store.
    currentStore = previous_;
}

}  // namespace kz
