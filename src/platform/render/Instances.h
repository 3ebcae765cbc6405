#pragma once
// Every live instance of a render component type, in creation order, without a world search:
// the renderer walks these lists each frame without allocating. Entries join in the
// constructor and leave in the destructor; readers skip those not active and enabled.
#include <algorithm>
#include <vector>

namespace kz {

template <typename T>
class Instances {
public:
    static std::vector<T*>& list() {
        static std::vector<T*> l;
        return l;
    }
    static void add(T* t) { list().push_back(t); }
    static void remove(T* t) {
        auto& l = list();
        if (auto it = std::find(l.begin(), l.end(), t); it != l.end()) l.erase(it);
    }
};

}  // namespace kz
