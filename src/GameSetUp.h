#pragma once
// The backends of a run of the game: the engine's own (setUpPlatform: asset packs, physics, the
// window or none when headless, sound, the UI, with the options the engine reads) and the
// scripted pilot when one is asked for.
#include "platform/runner/RunOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace kz {

class Engine;
class EngineSystem;

bool setUpGame(Engine& engine, const RunOptions& options, std::vector<std::unique_ptr<EngineSystem>>& systems,
               std::string& error);

}  // namespace kz
