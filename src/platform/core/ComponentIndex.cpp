#include "platform/core/ComponentIndex.h"

#include "platform/core/Check.h"
#include "platform/core/Reflection.h"

#include <algorithm>
#include <typeinfo>

namespace kz {

ComponentIndex::ComponentIndex() {
    list(std::type_index(typeid(Component)), [](const Component&) { return true; });
}
ComponentIndex::~ComponentIndex() = default;

ComponentIndex::TypeSlot& ComponentIndex::slot(const Component& c) {
    const unsigned id = c.type().id;
    if (id >= slots_.size()) slots_.resize(id + 1);
    return slots_[id];
}

void ComponentIndex::add(Component& c) {
    TypeSlot& s = slot(c);
    // Lists asked for since the last component of this type joined: does the type belong?
    for (; s.decided < lists_.size(); ++s.decided)
        if (lists_[s.decided]->matches(c)) s.memberOf.push_back(lists_[s.decided]);
    for (List* l : s.memberOf) l->items.push_back(&c);
}

void ComponentIndex::remove(const Component& c) {
    TypeSlot& s = slot(c);
    for (List* l : s.memberOf) l->dirty = true;
    dirty_ = dirty_ || !s.memberOf.empty();
}

void ComponentIndex::compact() {
    if (!dirty_) return;
    dirty_ = false;
    for (List* l : lists_)
        if (l->dirty) {
            l->dirty = false;
            std::erase_if(l->items, [](const Component* c) { return !c->alive(); });
        }
}

const ComponentIndex::List& ComponentIndex::list(std::type_index type, Matches matches) {
    auto it = byType_.find(type);
    if (it != byType_.end()) return *it->second;
    auto owned = std::make_unique<List>();
    List& l = *owned;
    l.matches = matches;
    const size_t index = lists_.size();
    byType_.emplace(type, std::move(owned));
    lists_.push_back(&l);
    if (index == 0) return l;  // the list of every component, made first
    // Every type with a component in the world has decided every earlier list (when that
    // component joined); decide this one at its first component, and gather the members.
    for (Component* c : lists_.front()->items) {
        if (!c->alive()) continue;
        TypeSlot& s = slot(*c);
        KZ_CHECK(s.decided >= index, "the component index lost track of " + c->describe());
        if (s.decided == index) {
            if (matches(*c)) s.memberOf.push_back(&l);
            s.decided = index + 1;
        }
        if (!s.memberOf.empty() && s.memberOf.back() == &l) l.items.push_back(c);
    }
    return l;
}

}  // namespace kz
