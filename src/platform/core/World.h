#pragma once
// Owns every game object of the running program: the active scene's, the persistent scene's
// (objects kept alive across scene loads) and the dormant templates. Keeps the look-up
// indices (name, tag, component type) up to date on create, rename, re-tag, activate and
// destroy, and runs the lifecycle callbacks (create, enable, disable, destroy).
#include "platform/core/CallbackList.h"
#include "platform/core/ComponentIndex.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kz {

struct Scene {
    std::string name;
    bool persistent = false;
};

class Scheduler;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void setScheduler(Scheduler* s) { scheduler_ = s; }
    // Game time, for delayed destruction.
    void setClock(const TimeState* t) { clock_ = t; }
    Scheduler* scheduler() const { return scheduler_; }

    // A new, active object at the root of the active scene (or under parent).
    GameObject& create(std::string name, Transform* parent = nullptr);

    // Destroy at the end of this frame (delay 0) or when a delay of game time has passed.
    void destroy(GameObject& go, float delay = 0);
    void destroy(Component& c, float delay = 0);
    // Destroy at once: callbacks run now and Refs read as none from here on.
    void destroyNow(GameObject& go);
    void destroyNow(Component& c);
    // Keeps a root object (and its tree) alive across scene loads.
    void dontDestroyOnLoad(GameObject& go);

    // Look-ups through the indices. Only active objects are found by name and tag.
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // The same into a list the caller keeps (cleared first), for code that looks every frame.
    void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    // Components by type, subclasses included (findObjectsOfType<Collider>() finds every kind
    // of collider), in the order they joined the world.
    template <typename T>
    ComponentRange<T> objectsOfType(bool includeInactive = false) const {
        return ComponentRange<T>(index_.list(typeid(T), &ComponentIndex::matches<T>).items, includeInactive);
    }
    template <typename T>
    T* findObjectOfType(bool includeInactive = false) const {
        return objectsOfType<T>(includeInactive).first();
    }
    template <typename T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    // The same walk without building a list, for code that looks every frame. f(T*) returns
    // true to stop early. f must not create or destroy components of type T.
    template <typename T, typename F>
    void forEachObjectOfType(F&& f, bool includeInactive = false) const;
    ComponentRange<Component> objectsOfType(const TypeInfo& type, bool includeInactive = false) const;
    Component* findObjectOfType(const TypeInfo& type, bool includeInactive = false) const;
    std::vector<Component*> findObjectsOfType(const TypeInfo& type, bool includeInactive = false) const;

    // Every live, registered object in creation order (templates excluded).
    const std::vector<GameObject*>& objects() const { return objects_; }
    std::vector<GameObject*> roots(const Scene* scene) const;
    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return *persistentScene_; }

    // Copies of a live object or a template tree, with references inside the copy re-pointed
    // at the copy. The copy is named "<name>(Clone)" and lives in the active scene.
    GameObject& instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
    GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);

    // ---- used by the engine, scene loading and templates ----
    // Builds an object that is not yet part of the world (a staged scene or a template).
    std::unique_ptr<GameObject> makeDetached(std::string name);
    // A copy of a tree (a template placed in a scene file) that is not yet part of the world:
    // its objects are appended to out, references inside the tree re-pointed at the copy.
    GameObject& copyDetached(const GameObject& original, std::vector<std::unique_ptr<GameObject>>& out);
    // Moves staged root objects into the active scene, then runs their creation callbacks.
    void adopt(std::vector<std::unique_ptr<GameObject>> roots);
    // Destroys every object of the active scene and renames it.
    void replaceActiveScene(std::string name);
    void markTemplate(GameObject& root, const std::string& templateName);
    // Takes ownership of a loaded template tree (all its objects, roots first).
    GameObject& keepTemplate(std::vector<std::unique_ptr<GameObject>> all, const std::string& templateName);

    // Components that want a callback, in the order they joined (destroyed ones stay until the
    // end of the frame), and the loop over them.
    const std::vector<Component*>& withCallback(Callback callback) const { return loop(callback).items(); }
    const CallbackList& loop(Callback callback) const;
    // Runs beforeFirstFrame for components that became active and enabled since the last call.
    void runPendingStarts();
    // Deferred destructions (delay 0 ones and those whose delay ran out), then compaction.
    void processDestructions(double gameTime);
    void destroyAll();

    // Called from GameObject and Component.
    void onActiveChanged(GameObject& go);
    void onEnabledChanged(Component& c);
    void onRenamed(GameObject& go, const std::string& oldName);
    void onRetagged(GameObject& go, const std::string& oldTag);
    void onParentChanged(GameObject& go);
    void onComponentAdded(Component& c);
    int rootIndex(const GameObject& go) const;

private:
    void registerTree(GameObject& go, Scene* scene);
    void refreshActive(GameObject& go, bool parentActive);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    void destroyTree(GameObject& go);
    void unindex(GameObject& go);
    void bury(GameObject& go);
    void detachComponent(Component& c);
    GameObject& copyTree(const GameObject& src, std::map<const Object*, Object*>& map,
                         std::vector<std::unique_ptr<GameObject>>* detached = nullptr);
    GameObject& copyWithFields(const GameObject& original);
    void bringToLife(GameObject& root);
    void comeAlive(const std::vector<GameObject*>& roots);
    double now() const;

    Scheduler* scheduler_ = nullptr;
    const TimeState* clock_ = nullptr;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    // Ownership of live root objects (children are owned through this list too, by id).
    std::map<unsigned long long, std::unique_ptr<GameObject>> owned_;  // by id
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::vector<std::unique_ptr<Object>> graveyard_;  // freed at the end of the frame
    std::vector<GameObject*> objects_;
    std::map<std::string, std::vector<GameObject*>, std::less<>> byName_;
    std::map<std::string, std::vector<GameObject*>, std::less<>> byTag_;
    mutable ComponentIndex index_;  // lists are made on their first query
    std::array<CallbackList, kCallbackCount> loops_;  // by Callback
    std::vector<Component*> pendingStart_;
    struct PendingDestroy {
        Ref<Object> target;
        double due;
        bool delayed;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<PendingDestroy> dueScratch_;  // kept between frames for its room
    bool compactNeeded_ = false;
};

template <typename T, typename F>
void World::forEachObjectOfType(F&& f, bool includeInactive) const {
    for (T* c : objectsOfType<T>(includeInactive))
        if (f(c)) return;
}

template <typename T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (T* c : objectsOfType<T>(includeInactive)) out.push_back(c);
    return out;
}

}  // namespace kz
