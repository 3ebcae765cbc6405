// Heap allocations per frame of the real Mission 1, counted by replacing the program's operator
// new: the mission as it plays (its own spawning, 30 s in), headless and (when a display is
// there) in its window, and once more with about 200 enemies in flight. Frames in which no
// object is made or destroyed are the steady state: they should allocate nothing. Frames that
// make or destroy objects (a spawn, an explosion) are counted apart.
//
//   bench_allocations [frames = 600]
//
// With KOZMIK_ALLOC_TRACE=n it prints the call stacks of the first n allocations of steady
// frames (to find where they come from; build with frame pointers or debug info for names).
#include "GameSession.h"
#include "Harness.h"

#include "platform/core/Log.h"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <thread>

namespace {

// Only the main thread's allocations count (the sound device's thread mixes on its own).
std::thread::id mainThread;
bool counting = false;
long long allocations = 0;
int traceLeft = 0;
bool inTrace = false;

// The call stacks of a frame's first allocations, kept until the frame is known to be steady.
constexpr int kTraceDepth = 24, kTraceMax = 64;
struct Trace {
    void* frames[kTraceDepth];
    int depth;
};
Trace traces[kTraceMax];
int traceCount = 0;

void noteAllocation() {
    if (!counting || std::this_thread::get_id() != mainThread) return;
    ++allocations;
    if (traceCount < traceLeft && traceCount < kTraceMax && !inTrace) {
        inTrace = true;
        Trace& t = traces[traceCount++];
        t.depth = backtrace(t.frames, kTraceDepth);
        inTrace = false;
    }
}

void printTraces(int n, int frame) {
    for (int i = 0; i < n && i < traceCount; ++i) {
        std::fprintf(stderr, "---- allocation in steady frame %d\n", frame);
        backtrace_symbols_fd(traces[i].frames, traces[i].depth, 2);
    }
}

void* allocate(std::size_t size) {
    noteAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    noteAllocation();
    void* p = nullptr;
    if (posix_memalign(&p, std::max(sizeof(void*), static_cast<std::size_t>(align)), size ? size : 1) == 0) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

struct Count {
    long long steadyFrames = 0, steadyAllocations = 0, busyFrames = 0, busyAllocations = 0;
};

// The newest object's id: it changes whenever an object was made (ids only grow) or the newest
// one went, even when the allocator hands a new object the address of a destroyed one.
unsigned long long newestId(const std::vector<kz::GameObject*>& objects) {
    return objects.empty() ? 0 : objects.back()->id();
}

// Frames one at a time, each sorted by whether objects came or went in it.
Count countFrames(kzbench::GameSession& game, int frames, int trace) {
    Count c;
    const auto& objects = game.engine.world().objects();
    for (int f = 0; f < frames; ++f) {
        const size_t before = objects.size();
        const unsigned long long newest = newestId(objects);
        allocations = 0;
        traceCount = 0;
        traceLeft = trace;
        counting = true;
        game.frames(1);
        counting = false;
        const bool busy = objects.size() != before || newestId(objects) != newest;
        if (busy) {
            ++c.busyFrames;
            c.busyAllocations += allocations;
        } else {
            ++c.steadyFrames;
            c.steadyAllocations += allocations;
            printTraces(trace, f);
            trace -= std::min(trace, traceCount);
        }
    }
    return c;
}

void report(const char* what, const Count& c) {
    std::printf("%s: steady frames %lld, allocations in them %lld (%.2f a frame); frames making or destroying "
                "objects %lld, %.1f allocations each\n",
                what, c.steadyFrames, c.steadyAllocations,
                c.steadyFrames ? static_cast<double>(c.steadyAllocations) / c.steadyFrames : 0.0, c.busyFrames,
                c.busyFrames ? static_cast<double>(c.busyAllocations) / c.busyFrames : 0.0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    mainThread = std::this_thread::get_id();
    const int frames = kzbench::repetitions(argc, argv, 600);
    const char* traceEnv = std::getenv("KOZMIK_ALLOC_TRACE");
    const int trace = traceEnv ? std::atoi(traceEnv) : 0;
    kz::setContentDir(KOZMIK_CONTENT_DIR);
    kz::log::setStderrLevel(kz::LogLevel::Warning);
    const auto tmp = std::filesystem::temp_directory_path() / ("kozmik-bench-alloc-" + std::to_string(getpid()));
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool canWindow = (display && *display) || (driver && std::string(driver) == "offscreen");
    if (canWindow) setenv("LP_NUM_THREADS", "2", 0);

    long long steady = 0;
    for (bool windowed : {false, true}) {
        if (windowed && !canWindow) {
            std::printf("windowed: skipped (no display; run under xvfb-run)\n");
            continue;
        }
        const std::string where = windowed ? "windowed" : "headless";
        {
            kzbench::GameSession game(tmp / (where + "-played"), windowed);
            if (!game.engine.scenes().loadNow("Mission1")) kzbench::fail("Mission1 did not load");
            game.framesUndrawn(30 * 60);
            game.uncap();
            game.frames(60);  // the first drawn frames upload and lay out what they show
            const Count c = countFrames(game, frames, trace);
            report(("Mission1 as played, 30 s in, " + where).c_str(), c);
            steady += c.steadyAllocations;
        }
        {
            kzbench::GameSession game(tmp / (where + "-200"), windowed);
            kzbench::startMission1(game, 200);
            game.uncap();
            game.frames(60);
            const Count c = countFrames(game, frames, trace);
            report(("Mission1 with 200 enemies, " + where).c_str(), c);
            steady += c.steadyAllocations;
        }
    }
    std::printf("goal: no allocation in a steady frame: %s\n", steady == 0 ? "met" : "NOT met");
    std::error_code ec;
    std::filesystem::remove_all(tmp, ec);
    return 0;
}
