// Delayed-call throughput: 100,000 calls scheduled by name (Component::invoke) with delays
// spread over 10 s, frames run until all have run; against calling the operation's registered
// caller (OpInfo::call, what the scheduler ends up calling) 100,000 times directly.
#include "Harness.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

#include <string>
#include <vector>

namespace {

constexpr int kCalls = 100000;
constexpr int kTargets = 1000;
constexpr float kSpread = 10.f;  // seconds
constexpr double kDt = 1.0 / 60.0;

long long totalCalls = 0;

class Caller : public kz::Component {
public:
    void tick() {
        ++calls;
        ++totalCalls;
    }
    long long calls = 0;
    static void reflect(kz::TypeBuilder<Caller>& t) { t.op("tick", &Caller::tick); }
};

}  // namespace

KZ_REGISTER_COMPONENT_AS(Caller, "BenchCaller");

int main(int argc, char** argv) {
    const int reps = kzbench::repetitions(argc, argv, 9);

    kz::Engine engine;
    std::vector<Caller*> targets;
    for (int i = 0; i < kTargets; ++i)
        targets.push_back(engine.world().create("caller_" + std::to_string(i)).addComponent<Caller>());
    engine.frame(kDt);

    // Delays spread evenly over [0, kSpread) in a scrambled order (7919 is prime to 100000).
    std::vector<float> delays(kCalls);
    for (int i = 0; i < kCalls; ++i) delays[i] = static_cast<float>((static_cast<long long>(i) * 7919) % kCalls) * kSpread / kCalls;

    // The frames' own cost with nothing due (part of the engine number, shown in the split).
    const double emptyFrames = kzbench::seconds([&] {
        for (int f = 0; f < kSpread / kDt + 1; ++f) engine.frame(kDt);
    });

    std::vector<double> schedule, run, direct;
    long long frames = 0;
    const kz::OpInfo* op = targets[0]->type().op("tick");
    for (int r = 0; r < reps; ++r) {
        const long long before = totalCalls;
        schedule.push_back(kzbench::seconds([&] {
            for (int i = 0; i < kCalls; ++i) targets[i % kTargets]->invoke("tick", delays[i]);
        }));
        long long f0 = engine.time().frameCount;
        run.push_back(kzbench::seconds([&] {
            while (totalCalls - before < kCalls) engine.frame(kDt);
        }));
        frames = engine.time().frameCount - f0;
        if (totalCalls - before != kCalls || engine.scheduler().pendingCalls() != 0) kzbench::fail("calls went missing");

        direct.push_back(kzbench::seconds([&] {
            std::string err;
            for (int i = 0; i < kCalls; ++i) op->call(*targets[i % kTargets], {}, err);
        }));
    }
    for (Caller* c : targets)
        if (c->calls != 2LL * reps * (kCalls / kTargets)) kzbench::fail("a target got the wrong number of calls");

    std::vector<double> total;
    for (int r = 0; r < reps; ++r) total.push_back(schedule[r] + run[r]);
    const double eng = kzbench::median(total), dir = kzbench::median(direct);
    std::printf(
        "invoke_100k: engine %.2f ms (%.2f M calls/s), direct call %.3f ms (%.1f M calls/s), ratio %.1fx\n",
        eng * 1e3, kCalls / eng / 1e6, dir * 1e3, kCalls / dir / 1e6, eng / dir);
    std::printf(
        "  split: invoke by name %.2f ms (%.0f ns/call), %lld frames running them %.2f ms (%.0f ns/call; the same "
        "frames with nothing due %.3f ms) (%d targets, %d reps, median)\n",
        kzbench::median(schedule) * 1e3, kzbench::median(schedule) * 1e9 / kCalls, frames,
        kzbench::median(run) * 1e3, kzbench::median(run) * 1e9 / kCalls, emptyFrames * 1e3, kTargets, reps);
    return 0;
}
