/*
 * Runs a single step after a delay: it loads a scene or calls a named operation on a component of
 * the same object. The scene wins when both are set, and with neither set the step does nothing.
 */
#include "shell/PlaceholderStep.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Messages.h"

namespace kz {

void PlaceholderStep::beforeFirstFrame() {
    if (!note.empty()) log::info("{}: {}", scenes().activeSceneName(), note);
    invoke("Step", delay);
}

void PlaceholderStep::Step() {
    if (!loadScene.empty()) {
        scenes().loadScene(loadScene);
        return;
    }
    if (operation.empty()) return;
    for (const auto& c : gameObject().components()) {
        // Takes the first live component that has the operation. The return below ends the search
        // even if the call failed, so a second component with the same operation is not called.
        if (!c->alive() || !c->type().op(operation)) continue;
        std::string error;
        if (!callOperation(*c, operation, {}, error)) log::error("PlaceholderStep: {}", error);
        return;
    }
    log::error("PlaceholderStep: no component of \"{}\" has the operation \"{}\"", gameObject().name(), operation);
}

void PlaceholderStep::reflect(TypeBuilder<PlaceholderStep>& t) {
    t.field("delay", &PlaceholderStep::delay)
        .field("loadScene", &PlaceholderStep::loadScene)
        .field("operation", &PlaceholderStep::operation)
        .field("note", &PlaceholderStep::note)
        .op("Step", &PlaceholderStep::Step);
}

KZ_REGISTER_COMPONENT(PlaceholderStep);

}  // namespace kz
