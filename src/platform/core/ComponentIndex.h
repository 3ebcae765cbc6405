#pragma once
// The world's one index of components by type. A query for a type finds the components of
// that type and of every type derived from it (findObjectsOfType<Collider>() finds the box and
// sphere colliders), in the order they joined the world. Each queried type gets its list on
// the first query and keeps it up to date from then on, so later queries walk a ready list.
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace kz {

class Component;

// The live components of a type (and of its subclasses) in the order they joined the world,
// walked without building a list: for (Camera* c : world.objectsOfType<Camera>(true)) ...
// Destroyed components are skipped, and inactive ones unless asked for. Components that join
// while a walk runs are met by it; the walk must not destroy components of the type.
template <typename T>
class ComponentRange {
public:
    class iterator {
    public:
        iterator(const std::vector<Component*>* items, size_t i, bool inactive) : items_(items), i_(i), inactive_(inactive) {
            skip();
        }
        T* operator*() const { return static_cast<T*>((*items_)[i_]); }
        iterator& operator++() {
            ++i_;
            skip();
            return *this;
        }
        bool operator==(const iterator& o) const { return atEnd() == o.atEnd(); }

    private:
        bool atEnd() const { return !items_ || i_ >= items_->size(); }
        void skip();
        const std::vector<Component*>* items_;
        size_t i_;
        bool inactive_;
    };

    ComponentRange() = default;
    ComponentRange(const std::vector<Component*>& items, bool includeInactive)
        : items_(&items), includeInactive_(includeInactive) {}
    iterator begin() const { return iterator(items_, 0, includeInactive_); }
    iterator end() const { return iterator(nullptr, 0, includeInactive_); }
    bool empty() const { return begin() == end(); }
    T* first() const { return empty() ? nullptr : *begin(); }
    size_t count() const {
        size_t n = 0;
        for (auto it = begin(); it != end(); ++it) ++n;
        return n;
    }

private:
    const std::vector<Component*>* items_ = nullptr;
    bool includeInactive_ = false;
};

class ComponentIndex {
public:
    // Whether a component is of the queried type (or derived from it).
    using Matches = bool (*)(const Component&);

    // Components of one queried type in the order they joined; destroyed ones stay until the
    // next compaction (readers skip them).
    struct List {
        std::vector<Component*> items;
        Matches matches = nullptr;
        bool dirty = false;
    };

    ComponentIndex();
    ~ComponentIndex();
    ComponentIndex(const ComponentIndex&) = delete;
    ComponentIndex& operator=(const ComponentIndex&) = delete;

    // A component joined the world (its object was registered, or it was added to one).
    void add(Component& c);
    // A component left the world; its lists drop it at the next compaction.
    void remove(const Component& c);
    // Drops destroyed components from the lists that held them.
    void compact();

    // The list of a type and its subclasses; on the first query it is filled from the list of
    // every component (which keeps the order they joined in).
    const List& list(std::type_index type, Matches matches);
    const List& all() const { return *lists_.front(); }

    template <typename T>
    static bool matches(const Component& c) {
        return dynamic_cast<const T*>(&c) != nullptr;
    }

private:
    // What the index knows of one registered component type: the lists its components belong
    // to, decided for the first `decided` lists (the rest when the next one joins).
    struct TypeSlot {
        std::vector<List*> memberOf;
        size_t decided = 0;
    };
    TypeSlot& slot(const Component& c);

    std::unordered_map<std::type_index, std::unique_ptr<List>> byType_;
    std::vector<List*> lists_;   // in the order they were first asked for
    std::vector<TypeSlot> slots_;  // by TypeInfo::id
    bool dirty_ = false;
};

}  // namespace kz
