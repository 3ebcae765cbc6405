/*
 * Sorts the draws of one view and cuts them into batches, each a range of the item vector. add()
 * collects items and stamps their order, build() sorts them, regroups the opaque part and leaves
 * items and batches matching, and clear() empties both for another view. Items added after build()
 * belong to no batch until it runs again.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace kz {

namespace {

bool transparent(const DrawItem& i) { return i.queue >= DrawList::kTransparentQueue; }

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Holds what must match within a queue for a shared draw, so equal keys sort side by side.
// Addresses are compared as integers because < on pointers to unrelated objects has no guaranteed
// order.
auto key(const DrawItem& i) {
    return std::make_tuple(i.kind, address(i.program), address(i.material), address(i.geometry), i.mirrored, i.lights,
                           i.blend);
}

}  // namespace

bool DrawList::shareDraw(const DrawItem& a, const DrawItem& b) { return a.queue == b.queue && key(a) == key(b); }

void DrawList::clear() {
    items_.clear();
    batches_.clear();
}

void DrawList::add(const DrawItem& item) {
    items_.push_back(item);
    items_.back().order = static_cast<std::uint32_t>(items_.size() - 1);
}

void DrawList::build() {
    batches_.clear();
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (transparent(a)) {
            if (a.distance != b.distance) return a.distance > b.distance;
            // At one spot (a fire and its smoke) the blended one goes under the glowing one.
            if (a.blend != b.blend) return a.blend < b.blend;
            return a.order < b.order;
        }
        const auto ka = key(a), kb = key(b);
        if (ka != kb) return ka < kb;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.order < b.order;
    });

    // Opaque runs of one key are the batches; within each queue they go nearest member first.
    const std::uint32_t n = static_cast<std::uint32_t>(items_.size());
    sorted_.clear();
    std::uint32_t i = 0;
    while (i < n && !transparent(items_[i])) {
        const int queue = items_[i].queue;
        groups_.clear();
        while (i < n && items_[i].queue == queue) {
            std::uint32_t j = i + 1;
            while (j < n && shareDraw(items_[i], items_[j])) ++j;
            groups_.push_back({i, j - i});
            i = j;
        }
        // The key sort left the groups in address order; their first member is their nearest. With
        // A at 5 and 9 and B at 2, groups {0, 2} and {2, 1} become batches {0, 1} for B and {1, 2}
        // for A.
        std::sort(groups_.begin(), groups_.end(), [this](const DrawBatch& x, const DrawBatch& y) {
            const DrawItem &a = items_[x.first], &b = items_[y.first];
            if (a.distance != b.distance) return a.distance < b.distance;
            return a.order < b.order;
        });
        for (const DrawBatch& g : groups_) {
            batches_.push_back({static_cast<std::uint32_t>(sorted_.size()), g.count});
            sorted_.insert(sorted_.end(), items_.begin() + g.first, items_.begin() + g.first + g.count);
        }
    }
    // Transparent: the sorted order as it is, neighbours that can share a draw merged.
    for (; i < n; ++i) {
        // Merging looks no further back than the previous item, which keeps the blending order: A,
        // A, B, A gives batches of 2, 1 and 1.
        if (!batches_.empty() && i > 0 && transparent(items_[i - 1]) && shareDraw(items_[i - 1], items_[i]))
            ++batches_.back().count;
        else
            batches_.push_back({static_cast<std::uint32_t>(sorted_.size()), 1});
        sorted_.push_back(items_[i]);
    }
    // The batches index sorted_, so it has to become items_ before anyone walks them.
    items_.swap(sorted_);
}

}  // namespace kz
