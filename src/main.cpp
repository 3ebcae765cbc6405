// Kozmik: starts the game (windowed, or headless for tests and tools).
#include "GameSetUp.h"
#include "platform/runner/Runner.h"

int main(int argc, char** argv) {
    kz::GameHooks hooks;
    hooks.setUp = kz::setUpGame;
    return kz::runProgram(argc, argv, hooks);
}
