// Kozmik: starts the game (windowed, or headless for tests and tools).
#include "GameTypes.h"
#include "platform/runner/Runner.h"

int main(int argc, char** argv) {
    kz::GameHooks hooks;
    hooks.registerTypes = kz::registerGameTypes;
    hooks.setUp = [](kz::Engine&, const kz::RunOptions&, std::vector<std::unique_ptr<kz::EngineSystem>>&,
                     std::string&) { return true; };
    return kz::runProgram(argc, argv, hooks);
}
