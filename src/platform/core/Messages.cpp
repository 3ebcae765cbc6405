/*
 * Calls operations on components by name. callOperation checks that the argument fits the
 * operation before running it, sendMessage offers the message to each component of one active
 * object, and sendMessageUpwards repeats that for each parent. The counts returned cover
 * successful calls only; failures are logged and do not stop the rest.
 */
#include "platform/core/Messages.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace kz {

bool callOperation(Component& target, std::string_view operation, const Arg& arg, std::string& error) {
    const OpInfo* op = target.type().op(operation);
    if (!op) {
        error = target.type().name + " has no operation \"" + std::string(operation) + "\"";
        return false;
    }
    if (op->arity == 0 && hasArg(arg)) {
        error = "operation \"" + op->name + "\" takes no argument";
        return false;
    }
    if (op->arity == 1 && !hasArg(arg)) {
        error = "operation \"" + op->name + "\" needs a " + op->argKind + " argument";
        return false;
    }
    return op->call(target, arg, error);
}

int sendMessage(GameObject& go, std::string_view operation, const Arg& arg) {
    if (!go.alive() || !go.activeInHierarchy()) return 0;
    int received = 0;
    // Copy: a receiver may add or destroy components.
    std::vector<Ref<Component>> comps;
    for (auto& c : go.components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        // Empty if an earlier receiver destroyed this component.
        if (!c) continue;
        const OpInfo* op = c->type().op(operation);
        // Lacking the operation is no error here, unlike in callOperation.
        if (!op) continue;
        std::string err;
        // A receiver whose operation takes no argument still receives a message with one.
        bool ok = op->arity == 0 ? op->call(*c, {}, err) : callOperation(*c, operation, arg, err);
        if (!ok)
            log::error("Message {} to {} on \"{}\" failed: {}", operation, c->type().name, go.name(), err);
        else
            ++received;
    }
    return received;
}

int sendMessageUpwards(GameObject& go, std::string_view operation, const Arg& arg) {
    int received = 0;
    Ref<GameObject> cur(&go);
    while (cur) {
        // The parent is fetched before sending, because a receiver may destroy or move the current
        // object. An inactive object receives nothing, but the walk goes on past it.
        Transform* parent = cur->transform().parent();
        Ref<GameObject> next(parent ? &parent->gameObject() : nullptr);
        received += sendMessage(*cur, operation, arg);
        cur = next;
    }
    return received;
}

}  // namespace kz
