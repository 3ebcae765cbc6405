#include "platform/core/ObjectPool.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

namespace kz {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 1024;  // bigger objects use the general allocator
constexpr std::size_t kBlock = 64 * 1024;
constexpr std::align_val_t kLine{64};  // blocks start on a cache line

struct BlockDelete {
    void operator()(char* p) const { ::operator delete(p, kLine); }
};

struct FreeSlot {
    FreeSlot* next;
};

struct Pool {
    std::array<FreeSlot*, kLargest / kGranule + 1> free{};
    std::array<char*, kLargest / kGranule + 1> cursor{}, end{};
    std::vector<std::unique_ptr<char, BlockDelete>> blocks;
};

Pool& pool() {
    // Never destroyed: objects may be freed during exit, by static objects destroyed after it
    // would have been (a static engine whose first component came after it was made, say).
    static Pool* p = new Pool;
    return *p;
}

std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }

}  // namespace

void* poolAllocate(std::size_t size) {
    if (size == 0 || size > kLargest) return ::operator new(size);
    Pool& p = pool();
    const std::size_t c = classOf(size);
    if (FreeSlot* slot = p.free[c]) {
        p.free[c] = slot->next;
        return slot;
    }
    const std::size_t bytes = c * kGranule;
    if (p.cursor[c] == nullptr || p.cursor[c] + bytes > p.end[c]) {
        // Each size class carves its own blocks, so objects of one type stay together.
        p.blocks.emplace_back(static_cast<char*>(::operator new(kBlock, kLine)));
        p.cursor[c] = p.blocks.back().get();
        p.end[c] = p.cursor[c] + kBlock;
    }
    void* out = p.cursor[c];
    p.cursor[c] += bytes;
    return out;
}

void poolFree(void* ptr, std::size_t size) noexcept {
    if (!ptr) return;
    if (size == 0 || size > kLargest) {
        ::operator delete(ptr);
        return;
    }
    Pool& p = pool();
    auto* slot = static_cast<FreeSlot*>(ptr);
    const std::size_t c = classOf(size);
    slot->next = p.free[c];
    p.free[c] = slot;
}

}  // namespace kz
