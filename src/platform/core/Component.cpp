/*
 * Passes a component's requests on to its owner, the world, the world's scheduler or the message
 * functions. Delayed calls and routines reach the scheduler through the owner, so the component
 * must be attached; in a world without a scheduler, invoking and cancelling do nothing and
 * isInvoking() is false.
 */
#include "platform/core/Component.h"

#include "platform/core/Messages.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scheduler.h"
#include "platform/core/World.h"

namespace kz {

Transform& Component::transform() const { return owner_->transform(); }

// Indexes the registry directly, so typeId_ must be set; describe() tests that first.
const TypeInfo& Component::type() const { return *registry().types()[typeId_]; }

std::string Component::describe() const {
    // Copes with a missing type and a missing owner, so a message can be built for a component in
    // either state.
    return (typeId_ != kNoType ? type().name : std::string("a component")) + " on \"" +
           (owner_ ? owner_->name() : std::string()) + "\"";
}

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // The world hears only of real changes, and only for a live component on a registered object;
    // otherwise just the flag changes.
    if (alive() && owner_->registered_) owner_->world().onEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && alive() && owner_->activeInHierarchy(); }

namespace {
Scheduler* schedulerOf(const Component& c) { return c.gameObject().world().scheduler(); }
}  // namespace

void Component::invoke(std::string_view operation, float delay) {
    if (auto* s = schedulerOf(*this)) s->invoke(*this, operation, delay);
}

void Component::invokeRepeating(std::string_view operation, float delay, float repeatRate) {
    if (auto* s = schedulerOf(*this)) s->invoke(*this, operation, delay, repeatRate);
}

void Component::cancelInvoke() {
    if (auto* s = schedulerOf(*this)) s->cancel(*this);
}

void Component::cancelInvoke(std::string_view operation) {
    if (auto* s = schedulerOf(*this)) s->cancel(*this, operation);
}

bool Component::isInvoking(std::string_view operation) const {
    auto* s = schedulerOf(*this);
    return s && s->isInvoking(*this, operation);
}

RoutineId Component::startRoutine(Routine routine) {
    auto* s = schedulerOf(*this);
    // The component's own enabled flag is not tested, so a disabled one on an active object can
    // start a routine. A refused routine yields a default id.
    if (!s || !owner_->activeInHierarchy()) {
        log::warning("Routine on \"{}\" not started: the object is inactive", owner_->name());
        return {};
    }
    return s->start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
    if (auto* s = schedulerOf(*this)) s->stop(id);
}

void Component::stopAllRoutines() {
    if (auto* s = schedulerOf(*this)) s->stopAll(*this);
}

void Component::sendMessage(std::string_view operation, const Arg& arg) const {
    // Needs the kz:: prefix, as the member of the same name hides the free function.
    kz::sendMessage(*owner_, operation, arg);
}

void Component::sendMessageUpwards(std::string_view operation, const Arg& arg) const {
    kz::sendMessageUpwards(*owner_, operation, arg);
}

}  // namespace kz
