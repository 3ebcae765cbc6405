#pragma once
// The engine's own backends of a run: the asset packs, physics, the window (or none when
// headless), sound and the UI, with the run's options that the engine reads (language, build
// flag, network). The game adds its pieces on top (GameSetUp); a program or test of the engine
// alone uses this as it is.
#include "platform/runner/RunOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace kz {

class Engine;
class EngineSystem;

bool setUpPlatform(Engine& engine, const RunOptions& options, std::vector<std::unique_ptr<EngineSystem>>& systems,
                   std::string& error);

}  // namespace kz
