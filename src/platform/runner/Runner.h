#pragma once
// The program's main loop, windowed or headless. The runner owns the engine, the settings
// store, the content library, the input system, the trace and the dump; the game plugs in the
// platform backends (physics, window, sound) through GameHooks. (Component types register
// themselves: see Reflection.h.)
#include "platform/runner/RunOptions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kz {

class Engine;
class EngineSystem;

struct GameHooks {
    // Creates the backends for this run (in frame order) and applies options such as the
    // language; false with a message when one cannot start.
    std::function<bool(Engine&, const RunOptions&, std::vector<std::unique_ptr<EngineSystem>>& systems,
                       std::string& error)>
        setUp;
};

// Exit codes: 0 success, 1 the run failed (a script event could not be applied), 2 bad
// command line, missing scene or bad input file.
int runProgram(int argc, char** argv, const GameHooks& hooks);

}  // namespace kz
