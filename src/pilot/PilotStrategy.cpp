/*
 * Looks up a scene's name in a fixed table and builds a new strategy on each call, so no memory
 * carries over between loads.
 */
#include "pilot/PilotStrategy.h"

#include "pilot/Mission1Strategy.h"
#include "pilot/Mission2Strategy.h"
#include "pilot/Mission3Strategy.h"
#include "pilot/Mission4Strategy.h"

#include <functional>

namespace kz::pilot {

namespace {

struct Entry {
    std::string_view scene;
    std::function<std::unique_ptr<PilotStrategy>()> make;
};

// One line per mission the pilot can play.
const Entry kStrategies[] = {
    {"Mission1", [] { return std::make_unique<Mission1Strategy>(); }},
    {"Mission2", [] { return std::make_unique<Mission2Strategy>(); }},
    {"Mission3", [] { return std::make_unique<Mission3Strategy>(); }},
    {"Mission4", [] { return std::make_unique<Mission4Strategy>(); }},
};

}  // namespace

std::unique_ptr<PilotStrategy> strategyFor(std::string_view scene) {
    // The name must match exactly; for a null result the pilot lets go of its keys and leaves the
    // mouse alone.
    for (const Entry& e : kStrategies)
        if (e.scene == scene) return e.make();
    return nullptr;
}

}  // namespace kz::pilot
