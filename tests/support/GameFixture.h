#pragma once
// A running game in a test: the engine of EngineRun.h set up as the game program sets itself
// up (every game type linked in, the game's backends), headless, on the real content folder.
#include "GameSetUp.h"
#include "support/EngineRun.h"

namespace kz::test {

class Game : public EngineRun {
public:
    explicit Game(const std::filesystem::path& content = KOZMIK_CONTENT_DIR) : EngineRun(content, setUpGame) {}
};

}  // namespace kz::test
