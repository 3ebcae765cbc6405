#pragma once
// The components of one loop callback (each frame, each physics step, ...) in the order they
// joined the world, and the loop that calls them.
//
// The list is cut into runs of neighbours of one registered type. Each type comes with a loop
// of its own per callback (made where the type is registered, so it sees the type's own
// function): that loop calls the function directly, not through the virtual table, and the
// compiler can inline it. A run of many components of one type (a swarm of enemies) is then a
// tight loop; a run of one costs what a virtual call did. The order of the calls is the order
// of the list, whatever the runs.
#include "platform/core/Component.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace kz {

// Calls the callback on items[begin, end) that run callbacks now (one flag per component).
// The items are read through the list each time: a callback may add components, and the list
// may then move in memory.
using LoopRunner = void (*)(const std::vector<Component*>& items, std::size_t begin, std::size_t end);

namespace detail {

template <Callback C>
struct LoopCall;
// The call of a loop callback on a component whose exact type is T: qualified, so direct.
#define KZ_LOOP_CALL(name, function)              \
    template <>                                   \
    struct LoopCall<Callback::name> {             \
        template <typename T>                     \
        static void on(T& c) {                    \
            c.T::function();                      \
        }                                         \
    };
KZ_LOOP_CALLBACKS(KZ_LOOP_CALL)
#undef KZ_LOOP_CALL

template <typename T, Callback C>
void runSpan(const std::vector<Component*>& items, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
        Component* c = items[i];
        if (c->runsCallbacks()) LoopCall<C>::template on<T>(*static_cast<T*>(c));
    }
}

// Through the virtual table, for a component whose type brought no loop of its own.
template <Callback C>
void runSpanVirtual(const std::vector<Component*>& items, std::size_t begin, std::size_t end);
#define KZ_LOOP_VIRTUAL(name, function)                                                                      \
    template <>                                                                                              \
    inline void runSpanVirtual<Callback::name>(const std::vector<Component*>& items, std::size_t begin,      \
                                               std::size_t end) {                                            \
        for (std::size_t i = begin; i < end; ++i) {                                                          \
            Component* c = items[i];                                                                         \
            if (c->runsCallbacks()) c->function();                                                           \
        }                                                                                                    \
    }
KZ_LOOP_CALLBACKS(KZ_LOOP_VIRTUAL)
#undef KZ_LOOP_VIRTUAL

template <typename T, std::size_t... I>
constexpr std::array<LoopRunner, kCallbackCount> loopRunnersOf(unsigned overridden, std::index_sequence<I...>) {
    return {((overridden & callbackBit(static_cast<Callback>(I))) ? &runSpan<T, static_cast<Callback>(I)>
                                                                    : LoopRunner(nullptr))...};
}
template <std::size_t... I>
constexpr std::array<LoopRunner, kCallbackCount> virtualRunners(std::index_sequence<I...>) {
    return {&runSpanVirtual<static_cast<Callback>(I)>...};
}

}  // namespace detail

// The loop through the virtual table, per callback.
inline constexpr std::array<LoopRunner, kCallbackCount> kVirtualRunners =
    detail::virtualRunners(std::make_index_sequence<kCallbackCount>{});

// T's own loop for each callback it overrides (null for the others). T must be the exact type
// of the components it is used on: the registry makes every component of a type as that type.
template <typename T>
constexpr std::array<LoopRunner, kCallbackCount> loopRunnersOf(unsigned overridden) {
    return detail::loopRunnersOf<T>(overridden, std::make_index_sequence<kCallbackCount>{});
}

class CallbackList {
public:
    // Joins at the end of the list; runner is its type's loop for this list's callback.
    void add(Component* c, LoopRunner runner) {
        items_.push_back(c);
        if (!runs_.empty() && runs_.back().runner == runner && runs_.back().end + 1 == items_.size())
            ++runs_.back().end;
        else
            runs_.push_back({runner, items_.size() - 1, items_.size()});
    }

    // Drops the entries for which gone(c) is true; the runs are cut anew.
    template <typename Gone>
    void eraseIf(Gone gone) {
        std::size_t kept = 0;
        std::vector<Run> runs;
        runs.swap(scratch_);
        runs.clear();
        for (const Run& r : runs_)
            for (std::size_t i = r.begin; i < r.end; ++i) {
                Component* c = items_[i];
                if (gone(c)) continue;
                items_[kept] = c;
                if (!runs.empty() && runs.back().runner == r.runner && runs.back().end == kept)
                    ++runs.back().end;
                else
                    runs.push_back({r.runner, kept, kept + 1});
                ++kept;
            }
        items_.resize(kept);
        runs_.swap(runs);
        scratch_.swap(runs);  // the old runs' room, for the next time
    }

    // Calls the callback on every entry that runs callbacks, in list order. Entries that join
    // during the loop wait for the next one; one disabled or destroyed during it is skipped
    // from then on (its flag says so; its memory lives until the end of the frame).
    void run() const {
        const std::size_t n = items_.size(), runs = runs_.size();
        for (std::size_t k = 0; k < runs && k < runs_.size(); ++k) {
            const Run r = runs_[k];
            const std::size_t end = std::min({r.end, n, items_.size()});
            if (r.begin < end) r.runner(items_, r.begin, end);
        }
    }

    const std::vector<Component*>& items() const { return items_; }

private:
    struct Run {
        LoopRunner runner;
        std::size_t begin, end;
    };
    std::vector<Component*> items_;
    std::vector<Run> runs_;
    std::vector<Run> scratch_;
};

}  // namespace kz
