// Kozmik: starts the game (windowed, or headless for tests and tools).
#include "GameTypes.h"
#include "platform/app/SystemLanguage.h"
#include "platform/runner/Runner.h"

int main(int argc, char** argv) {
    kz::GameHooks hooks;
    hooks.registerTypes = kz::registerGameTypes;
    hooks.setUp = [](kz::Engine&, const kz::RunOptions& options, std::vector<std::unique_ptr<kz::EngineSystem>>&,
                     std::string&) {
        if (!options.lang.empty()) kz::app::setSystemLanguageOverride(options.lang);
        return true;
    };
    return kz::runProgram(argc, argv, hooks);
}
