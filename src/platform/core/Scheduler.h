#pragma once
// Delayed and repeating calls of named operations, and timed routines. Everything runs on the
// main thread in the routine step of the frame; order is by due time, then by scheduling order.
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

class Component;
class GameObject;
struct OpInfo;
struct TimeState;

class Scheduler {
public:
    explicit Scheduler(const TimeState& time) : time_(time) {}
    ~Scheduler();

    // Returns false (and logs) when the component has no such operation without arguments.
    bool invoke(Component& target, std::string_view operation, float delay, float repeatRate = -1);
    void cancel(const Component& target);
    void cancel(const Component& target, std::string_view operation);
    bool isInvoking(const Component& target, std::string_view operation) const;
    size_t pendingCalls() const;

    RoutineId start(Component& owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Component& owner);
    void stopAllOn(const GameObject& go);
    size_t runningRoutines() const { return routines_.size(); }

    // Frame step 4: due delayed calls, then routines waiting on time or a frame.
    void runDue();
    // Frame step 6: routines waiting for the end of the frame.
    void runEndOfFrame();

    // Told of every delayed call as it runs (the runner's trace).
    std::function<void(const Component&, const std::string&)> onCallRun;

    // The routine being resumed records its wait here (set by the awaitables).
    static Routine::promise_type* current();

private:
    struct Call {
        double due;
        unsigned long long seq;
        Ref<Component> target;
        const Component* key;  // identity for cancel, valid even after destruction
        const OpInfo* op;
        float repeat;
        bool cancelled = false;
    };
    struct Running {
        unsigned long long id;
        Ref<Component> owner;
        const Component* key;
        Routine::Handle handle;
        bool stopped = false;
    };
    static bool later(const Call& a, const Call& b);
    void resume(Running& r);
    void sweepRoutines();

    const TimeState& time_;
    std::vector<Call> heap_;  // min-heap on (due, seq)
    std::vector<Call> batch_;  // the calls being run this step
    unsigned long long seq_ = 0;
    std::vector<Running> routines_;
    unsigned long long nextRoutine_ = 1;
    int resuming_ = 0;
};

}  // namespace kz
