#pragma once
// A tiny timing harness shared by the benchmarks: steady_clock, median of several
// repetitions, candidates measured interleaved (A B A B ...) so drift of the machine (clock
// boost, other processes) hits the engine and its baseline alike.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

namespace kzbench {

using Clock = std::chrono::steady_clock;

// Keeps the compiler from dropping a computed value.
template <typename T>
inline void keep(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

template <typename F>
double seconds(F&& f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// CPU time of the whole process (every thread: a software rasteriser's too). On a machine that
// others load, it moves far less than the time on the clock, which counts the waits for a core.
inline double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Wraps a candidate of interleaved(): each run's process CPU time is kept as well.
template <typename F>
struct CpuTimed {
    F& run;
    std::vector<double> samples;
    void operator()() {
        const double c0 = cpuSeconds();
        run();
        samples.push_back(cpuSeconds() - c0);
    }
    double medianSeconds() const { return median(samples); }
};
template <typename F>
CpuTimed(F&) -> CpuTimed<F>;

// Repetitions: first argument of the program, default given by the benchmark.
inline int repetitions(int argc, char** argv, int fallback) {
    if (argc > 1) {
        int r = std::atoi(argv[1]);
        if (r > 0) return r;
    }
    return fallback;
}

// Runs every candidate `reps` times, interleaved; returns the median seconds of each.
template <typename... F>
std::vector<double> interleaved(int reps, F&... candidates) {
    std::vector<std::vector<double>> samples(sizeof...(F));
    for (int r = 0; r < reps; ++r) {
        size_t i = 0;
        ((samples[i++].push_back(seconds(candidates))), ...);
    }
    std::vector<double> out;
    for (auto& s : samples) out.push_back(median(s));
    return out;
}

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "benchmark check failed: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace kzbench
