// Frame cost of 10,000 objects with one eachFrame component each, run through Engine::frame,
// against a plain loop calling the same function through a virtual call on 10,000 plain heap
// objects. This file is built without devirtualization (bench/CMakeLists.txt): the compiler
// sees every class of the plain loop here and would otherwise turn its virtual calls into an
// inlined loop. The engine's loops may inline a component's function all the same: each
// registered type brings its own loop over its runs of neighbours in a callback list, made
// where the type is registered (here, in this file, for the ticker). The split lines say where
// the time goes and what the components cost through the virtual table.
#include "Harness.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 10000;
constexpr int kFramesPerRep = 200;
constexpr double kDt = 1.0 / 60.0;

// The small amount of work both sides do: accumulate into members.
inline void work(float& value, float& sum, long long& calls) {
    sum += value;
    value = value * 0.999f + 0.5f;
    ++calls;
}

class Ticker : public kz::Component {
public:
    void eachFrame() override { work(value, sum, calls); }
    float value = 1, sum = 0;
    long long calls = 0;
};

// The plain baseline: heap objects called through a virtual function, as hand-written code
// would do it, so the ratio measures the engine's bookkeeping, not virtual dispatch.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void eachFrame() = 0;
};
struct PlainTicker final : PlainBase {
    void eachFrame() override { work(value, sum, calls); }
    float value = 1, sum = 0;
    long long calls = 0;
};

}  // namespace

KZ_REGISTER_COMPONENT_AS(Ticker, "BenchTicker");

int main(int argc, char** argv) {
    const int reps = kzbench::repetitions(argc, argv, 15);

    kz::Engine engine;
    kz::World& world = engine.world();
    std::vector<Ticker*> tickers;
    tickers.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i)
        tickers.push_back(world.create("obj_" + std::to_string(i)).addComponent<Ticker>());

    std::vector<std::unique_ptr<PlainBase>> plain;
    plain.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) plain.push_back(std::make_unique<PlainTicker>());

    // Warm up (starts the components, settles the allocator and caches).
    for (int f = 0; f < 20; ++f) engine.frame(kDt);
    for (int f = 0; f < 20; ++f)
        for (auto& p : plain) p->eachFrame();

    const auto& list = world.withCallback(kz::Callback::Frame);
    if (list.size() != static_cast<size_t>(kObjects)) kzbench::fail("frame list has the wrong size");

    auto engineFrames = [&] {
        for (int f = 0; f < kFramesPerRep; ++f) engine.frame(kDt);
    };
    auto plainLoop = [&] {
        for (int f = 0; f < kFramesPerRep; ++f)
            for (auto& p : plain) p->eachFrame();
    };
    // Splits: Engine::frame's step 3 alone, as Engine.cpp runs it (the frame list's loop); the
    // same components through the virtual table, each one's runsCallbacks flag first (what
    // that loop did before each type brought its own); and bare virtual calls, no flag.
    const kz::CallbackList& loop = world.loop(kz::Callback::Frame);
    auto callbackLoop = [&] {
        for (int f = 0; f < kFramesPerRep; ++f) loop.run();
    };
    auto guardedLoop = [&] {
        for (int f = 0; f < kFramesPerRep; ++f)
            for (size_t i = 0, n = list.size(); i < n; ++i) {
                kz::Component* c = list[i];
                if (c->runsCallbacks()) c->eachFrame();
            }
    };
    auto bareLoop = [&] {
        for (int f = 0; f < kFramesPerRep; ++f)
            for (size_t i = 0, n = list.size(); i < n; ++i) list[i]->eachFrame();
    };
    // The plain objects' function called directly (no virtual call), so it inlines.
    auto inlinedLoop = [&] {
        for (int f = 0; f < kFramesPerRep; ++f)
            for (auto& p : plain) static_cast<PlainTicker&>(*p).PlainTicker::eachFrame();
    };

    auto med =
        kzbench::interleaved(reps, engineFrames, plainLoop, callbackLoop, guardedLoop, bareLoop, inlinedLoop);
    auto ms = [](double s) { return s * 1e3 / kFramesPerRep; };
    const double eng = ms(med[0]), pl = ms(med[1]), cb = ms(med[2]), guarded = ms(med[3]), bare = ms(med[4]),
                 inl = ms(med[5]);

    // Every component ran once per frame of every kind of pass on them.
    const long long expected = 20 + static_cast<long long>(reps) * kFramesPerRep * 4;  // engine, loop, guarded, bare
    for (Ticker* t : tickers)
        if (t->calls != expected) kzbench::fail("a component missed frames");
    float total = 0;
    for (auto& p : plain) total += static_cast<PlainTicker&>(*p).sum;
    kzbench::keep(total);

    const double ratio = eng / pl;
    std::printf("frame_10k_objects: engine %.3f ms/frame, plain loop %.3f ms/frame, ratio %.2fx (goal <= 2x)%s\n", eng,
                pl, ratio, ratio <= 2 ? "" : "  ABOVE GOAL");
    std::printf("  split: Engine::frame = frame-callback loop %.3f ms + other frame steps %.3f ms; the same "
                "components through the virtual table %.3f ms (bare virtual calls %.3f ms + guards %.3f ms)\n",
                cb, std::max(0.0, eng - cb), guarded, bare, std::max(0.0, guarded - bare));
    std::printf("  layout: the bare virtual calls on the components %.3f ms/frame vs on the plain objects %.3f "
                "ms/frame (components %zu bytes each, from the component pool; %d reps x %d frames, median)\n",
                bare, pl, sizeof(Ticker), reps, kFramesPerRep);
    std::printf("  for the record: the plain objects' function inlined into the loop (no call) %.3f ms/frame, "
                "engine %.2fx of that\n",
                inl, eng / inl);
    return 0;
}
