#pragma once
// The platform backends of a run, in frame order: physics, the window (or none when headless),
// sound, the scripted pilot when one is asked for, and the UI. Also applies the run's options that the game reads (language, build flag).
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
