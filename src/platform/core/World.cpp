/*
 * Objects pass through fixed stages here: built detached, given an owner, registered in the object
 * list and look-up indices, activated, and finally destroyed in two steps. Registration must come
 * before activation, because the activation code leaves unregistered objects off. Lifecycle
 * callbacks may create, move, disable or destroy objects while a walk is running, so the walks
 * re-check state after callbacks and set their flags before them. Destroyed objects and components
 * move to a graveyard, so raw pointers still held in lists stay readable until processDestructions
 * compacts those lists and frees the memory. Copying works on detached trees in two passes, first
 * the objects and then their fields, before the result joins by the same route.
 */
#include "platform/core/World.h"

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scheduler.h"

#include <algorithm>

namespace kz {

namespace {
void eraseFrom(std::vector<GameObject*>& v, GameObject* go) { std::erase(v, go); }
// Buckets of the name and tag indices are kept in creation (id) order, whatever order the
// objects were registered or renamed in.
void insertById(std::vector<GameObject*>& bucket, GameObject* go) {
    // upper_bound puts go behind the entries with a smaller id. With ids 3 and 9 in the bucket, id
    // 5 lands between them, so a look-up that returns the first match prefers the object created
    // earliest.
    bucket.insert(std::upper_bound(bucket.begin(), bucket.end(), go,
                                   [](GameObject* a, GameObject* b) { return a->id() < b->id(); }),
                  go);
}

// Pre-order walk of a tree; the callback may not change the tree's shape.
template <typename F>
void forTree(GameObject& go, F&& f) {
    // The parent is visited before its children; comeAlive relies on this, since a child's state
    // is worked out from the flag its parent has just been given.
    f(go);
    for (size_t i = 0; i < go.transform().children().size(); ++i) forTree(go.transform().children()[i]->gameObject(), f);
}
}  // namespace

World::World()
    : activeScene_(std::make_unique<Scene>(Scene{"", false})),
      persistentScene_(std::make_unique<Scene>(Scene{"DontDestroyOnLoad", true})) {}

// Destruction callbacks run from here while the indices and lists still exist, before the members
// themselves are torn down.
World::~World() { destroyAll(); }

std::unique_ptr<GameObject> World::makeDetached(std::string name) {
    return std::make_unique<GameObject>(*this, std::move(name));
}

// Ownership and registration come first, since refreshActive keeps an unregistered object
// inactive. The scene is taken from the parent when there is one, so a child of a persistent
// object is persistent too.
GameObject& World::create(std::string name, Transform* parent) {
    auto owned = makeDetached(std::move(name));
    GameObject& go = *owned;
    owned_.emplace(go.id(), std::move(owned));
    registerTree(go, parent ? parent->gameObject().scene() : activeScene_.get());
    if (parent) go.transform().setParent(parent, false);
    refreshActive(go, parent ? parent->gameObject().activeInHierarchy() : true);
    return go;
}

// A fresh tree is still inactive at this point, so onComponentAdded indexes its components without
// running callbacks; the caller activates the tree afterwards.
void World::registerTree(GameObject& go, Scene* scene) {
    forTree(go, [&](GameObject& g) {
        g.registered_ = true;
        g.scene_ = scene;
        objects_.push_back(&g);
        insertById(byName_[g.name()], &g);
        insertById(byTag_[g.tag()], &g);
        for (size_t i = 0; i < g.components_.size(); ++i) onComponentAdded(*g.components_[i]);
    });
}

// Enters the component in the type index and in one loop list for each callback bit its type
// declares. A type without its own loop function for a callback falls back to the shared virtual
// runner.
void World::onComponentAdded(Component& c) {
    index_.add(c);
    const TypeInfo& type = c.type();
    for (size_t i = 0; i < kCallbackCount; ++i)
        if (type.callbacks & callbackBit(static_cast<Callback>(i)))
            loops_[i].add(&c, type.loops[i] ? type.loops[i] : kVirtualRunners[i]);
    // A component added to an object that is already active gets its callbacks at once; otherwise
    // they wait until the object is activated.
    if (c.gameObject().activeInHierarchy()) activateComponent(c);
}

// The list must hold whole trees, children included: registration reaches children through their
// transforms, but ownership is taken from this list alone.
void World::adopt(std::vector<std::unique_ptr<GameObject>> all) {
    std::vector<GameObject*> roots;
    for (auto& g : all) {
        if (!g->transform().parent()) roots.push_back(g.get());
        // The raw pointer is taken first because g is empty once it has been moved into owned_.
        GameObject* raw = g.get();
        owned_.emplace(raw->id(), std::move(g));
    }
    for (GameObject* r : roots) registerTree(*r, activeScene_.get());
    comeAlive(roots);
}

void World::comeAlive(const std::vector<GameObject*>& roots) {
    // First every object of the new trees becomes active, so a creation callback can find any
    // of them by name, also those later in the file; then the callbacks run in tree order.
    std::vector<GameObject*> order;
    for (GameObject* r : roots) {
        Transform* p = r->transform().parent();
        const bool parentActive = p ? p->gameObject().activeInHierarchy() : true;
        // Flags are set for all the trees before any callback runs. If A is active, its child B
        // has activeSelf_ false and B has a child C, then A is turned on, B is skipped, and C is
        // skipped because B's flag is still false.
        forTree(*r, [&](GameObject& g) {
            Transform* gp = g.transform().parent();
            const bool pa = &g == r ? parentActive : gp->gameObject().activeInHierarchy_;
            if (!g.activeInHierarchy_ && g.registered_ && !g.template_ && !g.destroying_ && g.activeSelf_ && pa) {
                g.activeInHierarchy_ = true;
                order.push_back(&g);
            }
        });
    }
    // The guard turns empty if a callback destroys g. The later pointers in order stay readable
    // because destroyed objects sit in the graveyard rather than being freed at once.
    Ref<GameObject> guard;
    for (GameObject* g : order) {
        guard = Ref<GameObject>(g);
        // A callback may have destroyed or deactivated objects that come later.
        for (size_t i = 0; guard && i < g->components_.size() && g->activeInHierarchy_; ++i)
            if (g->components_[i]->alive()) activateComponent(*g->components_[i]);
    }
}

// The flag goes on the whole tree, which makes refreshActive and comeAlive leave it dormant; the
// template name is kept on the root alone.
void World::markTemplate(GameObject& root, const std::string& templateName) {
    root.templateName_ = templateName;
    forTree(root, [](GameObject& g) { g.template_ = true; });
}

// ---------------------------------------------------------------- activation

void World::activateComponent(Component& c) {
    // onCreate runs once, even for a disabled component, as long as its object is activated. The
    // flag is set before the call so that a nested activation from inside onCreate does not call
    // it again.
    GameObject& go = c.gameObject();
    if (!c.created_) {
        c.created_ = true;
        c.onCreate();
    }
    // Checked after onCreate, which may have destroyed or disabled the component or switched its
    // object off. enabledCalled_ keeps onEnable and onDisable in pairs.
    if (c.alive() && c.enabled_ && go.activeInHierarchy() && !c.enabledCalled_) {
        c.setEnabledCalled(true);
        c.onEnable();
        // Queued for runPendingStarts. Enabling again before the first start queues it a second
        // time, and the started_ test there skips the extra entry.
        if (!c.started_) pendingStart_.push_back(&c);
    }
}

void World::deactivateComponent(Component& c) {
    // A component that never got onEnable, for instance because it was disabled from the
    // beginning, gets no onDisable either.
    if (!c.enabledCalled_) return;
    c.setEnabledCalled(false);
    c.onDisable();
}

void World::refreshActive(GameObject& go, bool parentActive) {
    // The object's own switch is not enough: an unregistered, template or dying object stays off
    // even under an active parent.
    bool now = go.registered_ && !go.template_ && !go.destroying_ && go.activeSelf_ && parentActive;
    if (now != go.activeInHierarchy_) {
        // Stored before the callbacks, so they see the new state, and a callback that switches the
        // object back makes a nested call notice the difference.
        go.activeInHierarchy_ = now;
        if (now) {
            for (size_t i = 0; i < go.components_.size() && go.activeInHierarchy_; ++i)
                if (go.components_[i]->alive()) activateComponent(*go.components_[i]);
        } else {
            for (size_t i = 0; i < go.components_.size(); ++i)
                if (go.components_[i]->alive()) deactivateComponent(*go.components_[i]);
            // Whatever the scheduler runs on this object ends with deactivation; activating it
            // again does not restart it from here.
            if (scheduler_) scheduler_->stopAllOn(go);
        }
    }
    // Children follow the state this object has now (a callback may have changed it again).
    bool childParent = go.activeInHierarchy_;
    // A copy of the list, because callbacks further down may re-parent or destroy children while
    // this loop runs.
    auto children = go.transform().children();
    for (Transform* t : children)
        if (t->gameObject().alive()) refreshActive(t->gameObject(), childParent);
}

void World::onActiveChanged(GameObject& go) {
    Transform* p = go.transform().parent();
    refreshActive(go, p ? p->gameObject().activeInHierarchy() : true);
}

void World::onParentChanged(GameObject& go) {
    Transform* p = go.transform().parent();
    // An object that becomes a root keeps the scene it had, so a child taken out of a persistent
    // tree stays persistent.
    Scene* scene = p ? p->gameObject().scene() : go.scene_;
    if (scene) forTree(go, [&](GameObject& g) { g.scene_ = scene; });
    refreshActive(go, p ? p->gameObject().activeInHierarchy() : true);
}

// On an inactive object the switch has no immediate effect; activateComponent reads enabled_ when
// the object is next activated.
void World::onEnabledChanged(Component& c) {
    if (!c.gameObject().activeInHierarchy()) return;
    if (c.enabled_)
        activateComponent(c);
    else
        deactivateComponent(c);
}

void World::runPendingStarts() {
    // Starting may queue more; those run in this same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (!c || !c->alive() || c->started_) continue;
        // A component that is inactive or disabled now is passed over but stays in the queue, so
        // its first start happens in a later pass once it is active again.
        if (!c->isActiveAndEnabled()) continue;
        // Marked before the callback, so a duplicate entry later in the queue is skipped.
        c->setStarted();
        c->beforeFirstFrame();
    }
    // Entries are removed after the loop, since erasing during it would shift the indices while
    // callbacks append.
    std::erase_if(pendingStart_, [](Component* c) { return !c->alive() || c->started_; });
}

// ---------------------------------------------------------------- indices

void World::onRenamed(GameObject& go, const std::string& oldName) {
    // The old name has to be passed in, because the bucket is keyed by it and the object already
    // carries the new one. Empty buckets are dropped so that discarded names do not pile up.
    auto it = byName_.find(oldName);
    if (it != byName_.end()) {
        eraseFrom(it->second, &go);
        if (it->second.empty()) byName_.erase(it);
    }
    // Keep creation order inside the bucket.
    insertById(byName_[go.name()], &go);
}

void World::onRetagged(GameObject& go, const std::string& oldTag) {
    auto it = byTag_.find(oldTag);
    if (it != byTag_.end()) {
        eraseFrom(it->second, &go);
        if (it->second.empty()) byTag_.erase(it);
    }
    insertById(byTag_[go.tag()], &go);
}

// Without a leading slash, the first name may match an object at any depth. For "/Root/Child" the
// prefix is removed, slash becomes 4, first is "Root", and "Child" is then looked up below each
// matching root.
GameObject* World::find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    std::string_view first = nameOrPath.substr(0, slash);
    bool fromRoot = false;
    if (first.empty() && slash == 0) {  // "/Root/Child": must start at a root
        fromRoot = true;
        nameOrPath.remove_prefix(1);
        slash = nameOrPath.find('/');
        first = nameOrPath.substr(0, slash);
    }
    auto it = byName_.find(first);
    if (it == byName_.end()) return nullptr;
    // Several objects can share the first name. If the rest of the path is not found or is
    // inactive under one, the next is tried.
    for (GameObject* go : it->second) {
        if (!go->alive() || !go->activeInHierarchy()) continue;
        if (fromRoot && go->transform().parent()) continue;
        if (slash == std::string_view::npos) return go;
        Transform* t = go->transform().find(nameOrPath.substr(slash + 1));
        if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (GameObject* go : it->second)
        if (go->alive() && go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    findAllWithTag(tag, out);
    return out;
}

void World::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    // Cleared before the look-up, so an unknown tag leaves an empty list rather than the previous
    // result.
    out.clear();
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return;
    for (GameObject* go : it->second)
        if (go->alive() && go->activeInHierarchy()) out.push_back(go);
}

ComponentRange<Component> World::objectsOfType(const TypeInfo& type, bool includeInactive) const {
    return ComponentRange<Component>(index_.list(type.cppType, type.matches).items, includeInactive);
}

Component* World::findObjectOfType(const TypeInfo& type, bool includeInactive) const {
    return objectsOfType(type, includeInactive).first();
}

std::vector<Component*> World::findObjectsOfType(const TypeInfo& type, bool includeInactive) const {
    std::vector<Component*> out;
    for (Component* c : objectsOfType(type, includeInactive)) out.push_back(c);
    return out;
}

std::vector<GameObject*> World::roots(const Scene* scene) const {
    std::vector<GameObject*> out;
    // objects_ keeps destroyed entries until compaction, hence the alive test. A null scene
    // selects roots of all scenes.
    for (GameObject* go : objects_)
        if (go->alive() && !go->transform().parent() && (!scene || go->scene() == scene)) out.push_back(go);
    return out;
}

// Counts the live roots of the same scene that joined before go. With root A, A's child and root B
// in the list, B gets 1. An object that is not registered gets 0.
int World::rootIndex(const GameObject& go) const {
    int i = 0;
    for (GameObject* g : objects_) {
        if (g == &go) return i;
        if (g->alive() && !g->transform().parent() && g->scene() == go.scene()) ++i;
    }
    return 0;
}

const CallbackList& World::loop(Callback callback) const {
    const auto i = static_cast<size_t>(callback);
    // An out-of-range number gets a shared empty list, so the returned reference is still valid.
    if (!KZ_CHECK(i < kCallbackCount, "no loop callback number " + std::to_string(i))) {
        static const CallbackList none;
        return none;
    }
    return loops_[i];
}

// ---------------------------------------------------------------- destruction

void World::destroy(GameObject& go, float delay) {
    // At game time 10 a delay of 2 gives due 12. The flag for delays above 0 is kept separately,
    // so undelayed requests are carried out whatever time processDestructions is given. The Ref
    // lets a target that dies earlier drop out.
    pendingDestroy_.push_back({Ref<Object>(&go), now() + delay, delay > 0});
    // Marked at once so that refreshActive cannot switch the object on while it waits; its
    // callbacks run later, in destroyNow.
    if (delay <= 0) go.destroying_ = true;
}

void World::destroy(Component& c, float delay) {
    pendingDestroy_.push_back({Ref<Object>(&c), now() + delay, delay > 0});
}

double World::now() const { return clock_ ? clock_->time : 0; }

// Must run while the object still has the name and tag it is filed under, since these are the
// bucket keys.
void World::unindex(GameObject& go) {
    if (auto it = byName_.find(go.name()); it != byName_.end()) {
        eraseFrom(it->second, &go);
        if (it->second.empty()) byName_.erase(it);
    }
    if (auto it = byTag_.find(go.tag()); it != byTag_.end()) {
        eraseFrom(it->second, &go);
        if (it->second.empty()) byTag_.erase(it);
    }
}

// The loop lists and the start queue still hold the pointer afterwards. Marking the component
// destroyed is what lets the next compaction find it there.
void World::detachComponent(Component& c) {
    index_.remove(c);
    if (scheduler_) {
        scheduler_->cancel(c);
        scheduler_->stopAll(c);
    }
    c.markDestroyed();
    compactNeeded_ = true;
}

void World::destroyNow(Component& c) {
    if (!c.alive()) return;
    GameObject& go = c.gameObject();
    deactivateComponent(c);
    if (c.created_) c.onDestroy();
    // onDestroy may itself have destroyed this component, in which case the nested call has
    // finished the work.
    if (!c.alive()) return;
    if (go.registered_) detachComponent(c);
    c.markDestroyed();
    auto& comps = go.components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == &c) {
            // Moved rather than freed, as lists and running loops may still point at it until the
            // next compaction.
            graveyard_.push_back(std::move(*it));
            comps.erase(it);
            break;
        }
}

void World::destroyNow(GameObject& go) {
    if (!go.alive()) return;
    go.destroying_ = true;
    // Disable the tree first (parents before children), then destroy callbacks.
    std::vector<GameObject*> tree;
    // The tree is flattened once, so all passes below cover the same objects even if callbacks
    // change the hierarchy.
    forTree(go, [&](GameObject& g) { tree.push_back(&g); });
    for (GameObject* g : tree) {
        g->destroying_ = true;
        if (g->activeInHierarchy_) {
            // Cleared before onDisable, so the callbacks see their object as inactive.
            g->activeInHierarchy_ = false;
            for (size_t i = 0; i < g->components_.size(); ++i)
                if (g->components_[i]->alive()) deactivateComponent(*g->components_[i]);
        }
        if (scheduler_) scheduler_->stopAllOn(*g);
    }
    // Starts after the whole tree has been disabled, so no onDestroy runs ahead of an onDisable
    // from that pass. Components that never had onCreate get no onDestroy.
    for (GameObject* g : tree)
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            if (c.alive() && c.created_) c.onDestroy();
        }
    if (!go.alive()) return;  // a destroy callback destroyed it already
    // Unlinks the root from its parent, so the surviving parent does not keep a pointer to a dead
    // child.
    go.transform().setParent(nullptr, false);
    for (GameObject* g : tree) {
        for (auto& c : g->components_)
            if (c->alive() && g->registered_) detachComponent(*c);
        // Covers components of unregistered objects, which detachComponent did not mark in the
        // loop above.
        for (auto& c : g->components_) c->markDestroyed();
        if (g->registered_) unindex(*g);
        g->markDestroyed();
    }
    for (GameObject* g : tree) bury(*g);
    compactNeeded_ = true;
}

// Hands ownership to the graveyard, whether the object was a world object, found by id, or a
// template, found by a linear search.
void World::bury(GameObject& go) {
    auto it = owned_.find(go.id());
    if (it != owned_.end()) {
        graveyard_.push_back(std::move(it->second));
        owned_.erase(it);
        return;
    }
    for (auto t = templates_.begin(); t != templates_.end(); ++t)
        if (t->get() == &go) {
            graveyard_.push_back(std::move(*t));
            templates_.erase(t);
            return;
        }
}

void World::processDestructions(double gameTime) {
    // The due ones move to a kept list (a destruction may ask for more destructions), the rest
    // close up in place: no list is made while things wait for their time.
    std::vector<PendingDestroy> due;
    // Borrows the buffer kept from earlier frames. A nested call would find dueScratch_ empty and
    // work on its own list.
    due.swap(dueScratch_);
    due.clear();
    size_t kept = 0;
    for (auto& p : pendingDestroy_) {
        if (!p.target) continue;
        // At time 11, with an undelayed A and delayed B and C due at 12 and 15, A goes to due, B
        // moves to slot 0, C to slot 1, and kept is 2. An entry due exactly now is destroyed.
        if (p.delayed && p.due > gameTime) {
            if (&p != &pendingDestroy_[kept]) pendingDestroy_[kept] = std::move(p);
            ++kept;
        } else {
            due.push_back(std::move(p));
        }
    }
    // Shrunk before any callback runs, so requests made during the destructions are appended
    // behind the kept ones and wait for the next call, even with no delay.
    pendingDestroy_.resize(kept);
    for (auto& p : due) {
        Object* o = p.target.get();
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o))
            destroyNow(*go);
        else if (auto* c = dynamic_cast<Component*>(o))
            destroyNow(*c);
    }
    due.clear();
    // Returns the buffer for the next frame if it has more room than the one held now.
    if (dueScratch_.capacity() < due.capacity()) dueScratch_.swap(due);
    if (compactNeeded_) {
        compactNeeded_ = false;
        auto dead = [](Object* o) { return !o->alive(); };
        std::erase_if(objects_, dead);
        for (auto& loop : loops_) loop.eraseIf(dead);
        std::erase_if(pendingStart_, dead);
    }
    index_.compact();  // before the graveyard goes: compaction reads the dead components
    // Must stay last: the compaction above calls alive() on the dead objects, which needs their
    // memory.
    graveyard_.clear();
}

void World::dontDestroyOnLoad(GameObject& go) {
    GameObject& root = go.transform().root().gameObject();
    if (&root != &go) log::warning("DontDestroyOnLoad only works for root objects; keeping \"{}\"", root.name());
    // Changing the scene pointer is enough, because replaceActiveScene destroys just the roots
    // that belong to the active scene.
    forTree(root, [&](GameObject& g) { g.scene_ = persistentScene_.get(); });
}

void World::replaceActiveScene(std::string name) {
    // The roots come as a separate list, so destroying them does not disturb the loop. The alive
    // test skips those that an earlier root's callbacks destroyed.
    for (GameObject* r : roots(activeScene_.get()))
        if (r->alive()) destroyNow(*r);
    // The old scene leaves the object list at once (the other lists are compacted at the end
    // of the frame), so objects() holds only live objects right after a load.
    std::erase_if(objects_, [](GameObject* g) { return !g->alive(); });
    // The Scene object is reused under its new name, so pointers to it remain valid.
    activeScene_->name = std::move(name);
}

void World::destroyAll() {
    for (GameObject* r : roots(nullptr))
        if (r->alive()) destroyNow(*r);
    // Templates are marked and freed directly, without lifecycle callbacks from here. The final
    // processDestructions then empties the graveyard.
    for (auto& t : templates_) t->markDestroyed();
    templates_.clear();
    processDestructions(0);
}

// ---------------------------------------------------------------- copies

GameObject& World::copyTree(const GameObject& src, std::map<const Object*, Object*>& map,
                            std::vector<std::unique_ptr<GameObject>>* detached) {
    // The copy is neither registered nor active yet. The template flag is not carried over, so a
    // copy of a template can be activated.
    auto owned = makeDetached(src.name());
    GameObject& dst = *owned;
    dst.tag_ = src.tag_;
    dst.layer_ = src.layer_;
    dst.activeSelf_ = src.activeSelf_;
    dst.transform().setLocalPosition(src.transform().localPosition());
    dst.transform().setLocalRotation(src.transform().localRotation());
    dst.transform().setLocalScale(src.transform().localScale());
    if (detached) detached->push_back(std::move(owned));
    else owned_.emplace(dst.id(), std::move(owned));
    // Records original to copy for objects and components alike; copyFields needs both to redirect
    // references.
    map[&src] = &dst;
    for (auto& c : src.components_) {
        if (!c->alive()) continue;
        Component* copy = dst.addComponent(c->type());
        copy->enabled_ = c->enabled_;
        map[c.get()] = copy;
    }
    for (Transform* t : src.transform().children()) {
        GameObject& child = copyTree(t->gameObject(), map, detached);
        // false keeps the local values just copied, so the child sits under the new parent as the
        // original does under its own.
        child.transform().setParent(&dst.transform(), false);
    }
    return dst;
}

namespace {
// Runs after the whole tree has been copied, because a field may refer to an object that comes
// later in it. References to something outside the tree are not in the map and keep pointing at
// the original target.
void copyFields(const std::map<const Object*, Object*>& map) {
    CopyContext ctx;
    ctx.remap = [&](Object* o) -> Object* {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    };
    for (auto& [src, dst] : map) {
        auto* sc = dynamic_cast<const Component*>(src);
        if (!sc) continue;
        for (auto& f : sc->type().fields)
            if (f.configured) f.copy(*static_cast<Component*>(dst), *sc, ctx);
    }
}
}  // namespace

GameObject& World::copyDetached(const GameObject& original, std::vector<std::unique_ptr<GameObject>>& out) {
    std::map<const Object*, Object*> map;
    GameObject& root = copyTree(original, map, &out);
    copyFields(map);
    return root;
}

// The result is owned by the world but not registered, so it appears in no look-up until
// bringToLife is called.
GameObject& World::copyWithFields(const GameObject& original) {
    std::map<const Object*, Object*> map;
    GameObject& root = copyTree(original, map);
    copyFields(map);
    root.setName(original.name() + "(Clone)");
    return root;
}

void World::bringToLife(GameObject& root) {
    Transform* parent = root.transform().parent();
    registerTree(root, parent ? parent->gameObject().scene() : activeScene_.get());
    comeAlive({&root});
}

GameObject& World::instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    GameObject& root = copyWithFields(original);
    // A copy keeps the original's world placement unless it goes under a parent, where it
    // keeps the local one (so a template lands at its own local offset).
    if (parent) root.transform().setParent(parent, false);
    // Take an unrotated, unscaled case: an original at local (1,0,0) and world (11,0,0), copied
    // under a parent at (5,0,0). It lands at world (6,0,0), or at (11,0,0) with
    // worldPositionStays. Scale keeps its local value either way.
    if (!parent || worldPositionStays) {
        root.transform().setPosition(original.transform().position());
        root.transform().setRotation(original.transform().rotation());
    }
    bringToLife(root);
    return root;
}

GameObject& World::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    GameObject& root = copyWithFields(original);
    // Placed before activation so creation callbacks see the final placement.
    if (parent) root.transform().setParent(parent, false);
    // Set after parenting because these are world values; parenting afterwards with false would
    // have treated them as local ones.
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    bringToLife(root);
    return root;
}

}  // namespace kz

namespace kz {

// The list must contain an object without a parent; the first such one becomes the template root.
// Templates are never registered here, so look-ups and loops do not see them.
GameObject& World::keepTemplate(std::vector<std::unique_ptr<GameObject>> all, const std::string& templateName) {
    GameObject* root = nullptr;
    for (auto& g : all)
        if (!g->transform().parent()) {
            root = g.get();
            break;
        }
    // Moving the owners leaves the objects where they are, so root still points at the right one.
    for (auto& g : all) templates_.push_back(std::move(g));
    markTemplate(*root, templateName);
    return *root;
}

}  // namespace kz
