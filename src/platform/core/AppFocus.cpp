#include "platform/core/AppFocus.h"

#include <atomic>

namespace kz::appfocus {

namespace {
std::atomic<bool> hasFocus{true};
std::atomic<unsigned> lossCount{0};
}  // namespace

void setFocused(bool focused) {
    if (hasFocus.exchange(focused) && !focused) ++lossCount;
}

bool focused() { return hasFocus.load(); }

unsigned losses() { return lossCount.load(); }

}  // namespace kz::appfocus
