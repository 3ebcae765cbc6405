/*
 * Gives each asset an id from an atomic counter and, while tracking is on, queues the ids of
 * destroyed assets under a mutex until takeReleased() collects them.
 */
#include "platform/render/RenderAsset.h"

#include <atomic>
#include <mutex>

namespace kz {

namespace {
// Assets are also made (and may be dropped) on loading threads.
std::atomic<std::uint64_t> nextId{1};
std::atomic<bool> tracking{false};
std::mutex releasedLock;
std::vector<std::uint64_t>& released() {
    static std::vector<std::uint64_t> r;
    return r;
}
}  // namespace

RenderAsset::RenderAsset() : id_(nextId++) {}
RenderAsset::RenderAsset(const RenderAsset&) : id_(nextId++) {}
// The target stays the same asset, so it keeps its id and only its version moves.
RenderAsset& RenderAsset::operator=(const RenderAsset&) {
    ++version_;
    return *this;
}
RenderAsset::~RenderAsset() {
    if (!tracking) return;
    std::lock_guard lock(releasedLock);
    released().push_back(id_);
}

void RenderAsset::setReleaseTracking(bool on) {
    tracking = on;
    std::lock_guard lock(releasedLock);
    if (!on) released().clear();
}

void RenderAsset::takeReleased(std::vector<std::uint64_t>& out) {
    std::lock_guard lock(releasedLock);
    // After the swap the queue holds the caller's old contents, which the clear drops.
    out.swap(released());
    released().clear();
}

}  // namespace kz
