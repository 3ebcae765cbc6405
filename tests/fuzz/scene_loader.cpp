// Fuzz target: the scene and template loader with every component type of the game, on the
// game's content folder (so "@Template" references and asset paths resolve). The input is read
// as a scene file and as a template file. Either it fails whole, with a message and no object
// left, or it builds.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/ContentDir.h"
#include "platform/data/SceneFiles.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct Setup {
    kz::Engine engine;
    kz::ContentLibrary library{KOZMIK_CONTENT_DIR};

    Setup() {
        kz::log::setStderrLevel(kz::LogLevel::Error);
        kz::setContentDir(KOZMIK_CONTENT_DIR);
        std::string error;
        if (!library.loadLayerNames(error)) std::abort();
        kz::setContent(&library);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Lives for the whole run (templates read once stay read) and is never torn down: static
    // objects of the engine may be gone by then.
    static Setup* setup = new Setup();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kz::World& world = setup->engine.world();

    kz::StagedScene staged;
    std::string error;
    const bool ok = setup->library.stageText("fuzz.json", text, world, staged, error);
    if (ok != error.empty() || (!ok && !staged.objects.empty())) std::abort();
    staged.objects.clear();

    error.clear();
    kz::GameObject* kept = setup->library.templateText("fuzz.json", text, world, error);
    if ((kept == nullptr) == error.empty()) std::abort();
    if (kept) world.destroy(*kept);
    world.processDestructions(0);
    return 0;
}
