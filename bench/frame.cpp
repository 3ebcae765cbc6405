// Frame cost of 10,000 objects with one eachFrame component each, run through Engine::frame,
// against a plain loop calling the same function on 10,000 plain heap objects.
// The split lines say where the difference goes.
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

    // For the split: the same plain objects, but as far apart in memory as the components are
    // (each object allocates its GameObject, lifetime blocks, index entries, ... in between).
    const long stride = std::labs(static_cast<long>(reinterpret_cast<const char*>(tickers.back()) -
                                                    reinterpret_cast<const char*>(tickers.front()))) /
                        (kObjects - 1);
    std::vector<std::unique_ptr<PlainBase>> spread;
    std::vector<std::unique_ptr<char[]>> padding;
    for (int i = 0; i < kObjects; ++i) {
        spread.push_back(std::make_unique<PlainTicker>());
        padding.push_back(std::make_unique<char[]>(static_cast<size_t>(std::max(0L, stride - 48))));
    }

    // Warm up (starts the components, settles the allocator and caches).
    for (int f = 0; f < 20; ++f) engine.frame(kDt);
    for (int f = 0; f < 20; ++f) {
        for (auto& p : plain) p->eachFrame();
        for (auto& p : spread) p->eachFrame();
    }

    const auto& list = world.withCallback(kz::kOnFrame);
    if (list.size() != static_cast<size_t>(kObjects)) kzbench::fail("frame list has the wrong size");

    auto engineFrames = [&] {
        for (int f = 0; f < kFramesPerRep; ++f) engine.frame(kDt);
    };
    auto plainLoop = [&] {
        for (int f = 0; f < kFramesPerRep; ++f)
            for (auto& p : plain) p->eachFrame();
    };
    auto spreadLoop = [&] {
        for (int f = 0; f < kFramesPerRep; ++f)
            for (auto& p : spread) p->eachFrame();
    };
    // Splits: Engine::frame's step 3 alone (the guards of runsCallbacks in Engine.cpp), and the
    // same virtual calls on the same components with no guards at all.
    auto guardedLoop = [&] {
        for (int f = 0; f < kFramesPerRep; ++f)
            for (size_t i = 0, n = list.size(); i < n; ++i) {
                kz::Component* c = list[i];
                if (c->hasStarted() && c->enabled() && c->alive() && c->gameObject().activeInHierarchy())
                    c->eachFrame();
            }
    };
    auto bareLoop = [&] {
        for (int f = 0; f < kFramesPerRep; ++f)
            for (size_t i = 0, n = list.size(); i < n; ++i) list[i]->eachFrame();
    };

    auto med = kzbench::interleaved(reps, engineFrames, plainLoop, guardedLoop, bareLoop, spreadLoop);
    auto ms = [](double s) { return s * 1e3 / kFramesPerRep; };
    const double eng = ms(med[0]), pl = ms(med[1]), guarded = ms(med[2]), bare = ms(med[3]), spr = ms(med[4]);

    // Every component ran once per frame of every kind of pass.
    const long long expected = 20 + static_cast<long long>(reps) * kFramesPerRep * 3;
    for (Ticker* t : tickers)
        if (t->calls != expected) kzbench::fail("a component missed frames");
    float total = 0;
    for (auto& p : plain) total += static_cast<PlainTicker&>(*p).sum;
    for (auto& p : spread) total += static_cast<PlainTicker&>(*p).sum;
    kzbench::keep(total);

    const double ratio = eng / pl;
    std::printf("frame_10k_objects: engine %.3f ms/frame, plain loop %.3f ms/frame, ratio %.2fx (goal <= 2x)%s\n", eng,
                pl, ratio, ratio <= 2 ? "" : "  ABOVE GOAL");
    std::printf("  split: Engine::frame = frame-callback loop %.3f ms + other frame steps %.3f ms; callback loop = "
                "bare virtual calls on the components %.3f ms + guards %.3f ms\n",
                guarded, std::max(0.0, eng - guarded), bare, std::max(0.0, guarded - bare));
    std::printf("  layout: plain objects %ld bytes apart like the components %.3f ms/frame vs contiguous %.3f ms/frame "
                "(%d reps x %d frames, median)\n",
                stride, spr, pl, reps, kFramesPerRep);
    return 0;
}
