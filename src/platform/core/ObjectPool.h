#pragma once
// Memory for components: size-classed free lists carved from large blocks, so components made
// one after another sit next to each other. The frame loops walk components in creation
// order, and packed components keep that walk in the cache. Main thread only, like the rest
// of the world; freed memory is reused, never returned.
#include <cstddef>

namespace kz {

void* poolAllocate(std::size_t size);
void poolFree(void* p, std::size_t size) noexcept;

}  // namespace kz
