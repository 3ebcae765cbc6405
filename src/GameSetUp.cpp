#include "GameSetUp.h"

#include "pilot/Pilot.h"
#include "platform/core/Engine.h"
#include "platform/runner/PlatformSetUp.h"

namespace kz {

bool setUpGame(Engine& engine, const RunOptions& options, std::vector<std::unique_ptr<EngineSystem>>& systems,
               std::string& error) {
    if (!setUpPlatform(engine, options, systems, error)) return false;

    // The scripted pilot: it plays through the input devices, in its turn of the frame before
    // the UI routes the pointer.
    if (!options.pilot.empty() && options.pilot != "none") {
        auto skill = pilot::skillNamed(options.pilot);
        if (!skill) {
            error = "there is no pilot \"" + options.pilot + "\" (none, human, perfect)";
            return false;
        }
        systems.push_back(std::make_unique<pilot::Pilot>(engine, *skill, options.seed.value_or(1)));
    }
    return true;
}

}  // namespace kz
