#pragma once
// A stable sort for the short lists sorted every frame (cameras by depth, canvases and windows
// by order): an insertion sort, which keeps equal elements in their order like std::stable_sort
// without the working room that one takes from the heap on each call.
#include <utility>

namespace kz {

template <typename It, typename Less>
void stableSortSmall(It first, It last, Less less) {
    if (first == last) return;
    for (It i = first + 1; i != last; ++i)
        for (It j = i; j != first && less(*j, *(j - 1)); --j) std::swap(*j, *(j - 1));
}

}  // namespace kz
