/*
 * Keeps its state in atomics, so threads may report and read focus without a lock.
 */
#include "platform/core/AppFocus.h"

#include <atomic>

namespace kz::appfocus {

namespace {
std::atomic<bool> hasFocus{true};
std::atomic<unsigned> lossCount{0};
std::atomic<bool> windowReports{true};
}  // namespace

void setFocused(bool focused) {
    // exchange() yields the old state, so repeated reports of false count one loss.
    if (hasFocus.exchange(focused) && !focused) ++lossCount;
}

void windowReported(bool focused) {
    if (windowReports.load()) setFocused(focused);
}

void setWindowReports(bool on) { windowReports = on; }

bool focused() { return hasFocus.load(); }

unsigned losses() { return lossCount.load(); }

}  // namespace kz::appfocus
