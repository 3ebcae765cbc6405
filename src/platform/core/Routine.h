#pragma once
// Timed routines as C++20 coroutines. A component member returning Routine can
//   co_await waitSeconds(2);   // seconds of game time (frozen at time scale 0)
//   co_await nextFrame();      // resumes in the next frame's routine step
//   co_await endOfFrame();     // resumes after this frame's render
// Start one with Component::startRoutine; it ends with its object (destroyed or deactivated).
#include <coroutine>
#include <exception>
#include <utility>

namespace kz {

enum class WaitKind { None, Seconds, Frame, EndOfFrame, Done };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double untilTime = 0;          // game time, for Seconds
    long long afterFrame = 0;      // frame count, for Frame
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            wait.kind = WaitKind::Done;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// Awaitables. They record what the routine waits for; the scheduler resumes it.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double s) { return {s}; }
inline WaitNextFrame nextFrame() { return {}; }
inline WaitEndOfFrame endOfFrame() { return {}; }

// Identifies a started routine, for stopRoutine.
struct RoutineId {
    unsigned long long value = 0;
    explicit operator bool() const { return value != 0; }
};

}  // namespace kz
