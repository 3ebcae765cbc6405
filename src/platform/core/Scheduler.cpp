/*
 * Runs delayed operation calls and resumes coroutines when their waits are over. invoke puts a
 * call on a heap, and runDue moves the due ones to batch_ and runs them, then resumes routines
 * waiting on time or a frame; runEndOfFrame resumes the rest. An awaitable writes its wait into
 * the routine's promise, which those passes read. Cancelling and stopping only mark entries, which
 * are dropped later.
 */
#include "platform/core/Scheduler.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"

#include <algorithm>

namespace kz {

namespace {
// The clock of the scheduler that is resuming a routine; awaitables read it.
const TimeState* resumingClock = nullptr;
// Due times are compared with a little slack so a delay of 4 s at 60 frames a second comes due
// on frame 240, not 241, whatever the rounding of the summed frame times.
constexpr double kSlack = 1e-7;
}  // namespace

// Turns the delay into a due time on the resuming scheduler's clock: waitSeconds(2) reached at
// time 10 stores 12. Outside resume() there is no clock and now is 0.
void WaitSeconds::await_suspend(Routine::Handle h) const {
    double now = resumingClock ? resumingClock->time : 0;
    h.promise().wait = {WaitKind::Seconds, now + seconds, 0};
}

// Stores the current frame; runDue wants a greater one, so a wait begun in frame 7 ends in frame 8
// at the earliest.
void WaitNextFrame::await_suspend(Routine::Handle h) const {
    long long frame = resumingClock ? resumingClock->frameCount : 0;
    h.promise().wait = {WaitKind::Frame, 0, frame};
}

void WaitEndOfFrame::await_suspend(Routine::Handle h) const { h.promise().wait = {WaitKind::EndOfFrame, 0, 0}; }

Scheduler::~Scheduler() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
}

// The comparison is reversed because the standard heap functions keep the greatest element in
// front. This way the earliest due call is there, and of two due at 5.0 the one with the lower
// seq.
bool Scheduler::later(const Call& a, const Call& b) {
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
}

bool Scheduler::invoke(Component& target, std::string_view operation, float delay, float repeatRate) {
    const OpInfo* op = target.type().op(operation);
    if (!op || op->arity != 0) {
        log::error("Trying to Invoke method: {}.{} couldn't be called.", target.type().name, operation);
        return false;
    }
    Call c{time_.time + std::max(0.f, delay), ++seq_, Ref<Component>(&target), &target, op, repeatRate};
    heap_.push_back(std::move(c));
    std::push_heap(heap_.begin(), heap_.end(), later);
    return true;
}

// Marks instead of erasing, which keeps the heap order intact and lets an operation cancel calls
// while runDue is walking batch_.
void Scheduler::cancel(const Component& target) {
    for (auto* list : {&heap_, &batch_})
        for (auto& c : *list)
            if (c.key == &target) c.cancelled = true;
}

void Scheduler::cancel(const Component& target, std::string_view operation) {
    for (auto* list : {&heap_, &batch_})
        for (auto& c : *list)
            if (c.key == &target && c.op->name == operation) c.cancelled = true;
}

// Looks at heap_ only, so a one-time call no longer counts while it runs, but a repeating one
// does, its next run being queued already.
bool Scheduler::isInvoking(const Component& target, std::string_view operation) const {
    for (auto& c : heap_)
        if (!c.cancelled && c.key == &target && c.op->name == operation && c.target) return true;
    return false;
}

size_t Scheduler::pendingCalls() const {
    return static_cast<size_t>(std::count_if(heap_.begin(), heap_.end(), [](const Call& c) { return !c.cancelled && c.target; }));
}

RoutineId Scheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    routines_.push_back({nextRoutine_++, Ref<Component>(&owner), &owner, h});
    // Copied before resuming: the routine may start another one, and the growing vector would
    // leave r dangling.
    RoutineId id{routines_.back().id};
    // Runs at once up to its first wait.
    Running& r = routines_.back();
    resume(r);
    return id;
}

void Scheduler::resume(Running& r) {
    // Resumes can nest when a routine starts another, so the outer clock is put back afterwards.
    const TimeState* saved = resumingClock;
    resumingClock = &time_;
    Routine::Handle h = r.handle;
    h.promise().wait = {};
    // While this is above zero sweepRoutines does nothing, so no coroutine is destroyed while it
    // is still running.
    ++resuming_;
    h.resume();
    --resuming_;
    resumingClock = saved;
}

// Only marks, since a routine may stop itself. Ids start at 1, so an empty RoutineId matches
// nothing.
void Scheduler::stop(RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id.value) r.stopped = true;
}

void Scheduler::stopAll(const Component& owner) {
    for (auto& r : routines_)
        if (r.key == &owner) r.stopped = true;
}

void Scheduler::stopAllOn(const GameObject& go) {
    for (auto& r : routines_)
        if (Component* c = r.owner.get(); c && &c->gameObject() == &go) r.stopped = true;
}

void Scheduler::runDue() {
    // Delayed calls due by now, taken out first: a call scheduled while these run (even with
    // delay 0) waits for the next frame, and a cancel reaches calls of this batch too.
    batch_.clear();
    while (!heap_.empty() && heap_.front().due <= time_.time + kSlack) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        batch_.push_back(std::move(heap_.back()));
        heap_.pop_back();
    }
    for (size_t i = 0; i < batch_.size(); ++i) {
        if (batch_[i].cancelled) continue;
        Component* target = batch_[i].target.get();
        if (!target) continue;
        const OpInfo* op = batch_[i].op;
        if (batch_[i].repeat > 0) {
            // The next run is queued before this one is made, so the operation can cancel its own
            // repetition. It counts from the due time, not the current time, to avoid drift: due
            // at 1.0 with rate 0.5 and run at 1.01, it comes due again at 1.5.
            Call again = batch_[i];
            again.due = batch_[i].due + batch_[i].repeat;
            again.seq = ++seq_;
            heap_.push_back(std::move(again));
            std::push_heap(heap_.begin(), heap_.end(), later);
        }
        if (onCallRun) onCallRun(*target, op->name);
        std::string err;
        if (!op->call(*target, {}, err)) log::error("Delayed call {}.{} failed: {}", target->type().name, op->name, err);
    }
    batch_.clear();

    // Routines waiting on time or a frame; ones started during this pass wait for their turn.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        Running& r = routines_[i];
        if (r.stopped || !r.owner || !r.handle) continue;
        const RoutineWait w = r.handle.promise().wait;
        bool due = (w.kind == WaitKind::Seconds && time_.time + kSlack >= w.untilTime) ||
                   (w.kind == WaitKind::Frame && time_.frameCount > w.afterFrame) || w.kind == WaitKind::None;
        if (due) resume(routines_[i]);
    }
    sweepRoutines();
}

void Scheduler::runEndOfFrame() {
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        Running& r = routines_[i];
        if (r.stopped || !r.owner || !r.handle) continue;
        // Each routine is visited once per pass, so one that waits for the end of frame again
        // resumes in the next pass.
        if (r.handle.promise().wait.kind == WaitKind::EndOfFrame) resume(routines_[i]);
    }
    sweepRoutines();
}

void Scheduler::sweepRoutines() {
    if (resuming_) return;
    std::erase_if(routines_, [](Running& r) {
        bool finished = !r.handle || r.stopped || !r.owner || r.handle.promise().wait.kind == WaitKind::Done;
        if (finished && r.handle) r.handle.destroy();
        return finished;
    });
}

}  // namespace kz
