// Fuzz target: the runner's input-script reader (--input FILE), and running what it accepts on
// an empty world: every event is applied (clicks and calls on objects that do not exist must
// fail with a message, never crash).
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/runner/InputScript.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static kz::Engine* engine = new kz::Engine();  // one for the whole run; the world stays empty
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kz::InputScript script;
    std::string error;
    if (!script.parse("fuzz.json", text, error)) {
        if (error.find("fuzz.json") == std::string::npos) std::abort();
        return 0;
    }
    kz::Input::reset();
    // Every event is due at the end of time: applied in file order until one fails.
    for (int frame = 0; frame < 3 && !script.finished(); ++frame)
        if (!script.apply(1e300, 1LL << 62, engine->world(), error)) {
            if (error.empty()) std::abort();
            break;
        }
    kz::Input::reset();
    return 0;
}
