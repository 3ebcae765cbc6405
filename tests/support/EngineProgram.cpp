// The engine without the game: the same runner and command line as the game program, the
// engine's own backends, and only the engine's component types.
#include "platform/runner/PlatformSetUp.h"
#include "platform/runner/Runner.h"

int main(int argc, char** argv) {
    kz::GameHooks hooks;
    hooks.setUp = kz::setUpPlatform;
    return kz::runProgram(argc, argv, hooks);
}
