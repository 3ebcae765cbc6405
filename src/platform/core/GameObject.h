#pragma once
// A scene object: name, tag, layer, active flag, transform and components.
// Objects are created and destroyed through the World, which keeps the look-up indices.
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

class Component;
class World;
struct TypeInfo;
struct Scene;

class GameObject : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;
    std::string describe() const override { return "object \"" + name_ + "\""; }

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);
    // Bumped whenever any object's layer changes: unchanged means every layer is as it was.
    static unsigned long long layerStamp();

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every parent active (and not a template).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Creation order, unique for the whole run: iteration in this order keeps runs deterministic.
    unsigned long long id() const { return id_; }
    World& world() const { return *world_; }
    Scene* scene() const { return scene_; }
    // Templates are dormant trees that are only copied, never run.
    bool isTemplate() const { return template_; }
    const std::string& templateName() const { return templateName_; }
    // Marked for destruction (at the end of this frame or after a delay has come due).
    bool destroying() const { return destroying_; }

    template <typename T>
    T* addComponent();
    Component* addComponent(const TypeInfo& type);

    template <typename T>
    T* getComponent() const;
    template <typename T>
    std::vector<T*> getComponents() const;
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // "Root/Child/Leaf" from the scene root down; templates start with "@Name".
    std::string path() const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    void parentChanged();
    int rootIndex() const;
    Component* attach(std::unique_ptr<Component> c, const TypeInfo& type);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool registered_ = false;  // in the world's lists (false while staged or for templates)
    bool template_ = false;
    bool destroying_ = false;
    std::string templateName_;
    unsigned long long id_;
    Scene* scene_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace kz

#include "platform/core/Component.h"
#include "platform/core/ComponentIndex.h"

namespace kz {

template <typename T>
void ComponentRange<T>::iterator::skip() {
    while (!atEnd()) {
        const Component* c = (*items_)[i_];
        if (c->alive() && (inactive_ || c->gameObject().activeInHierarchy())) return;
        ++i_;
    }
}


template <typename T>
T* GameObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) out.push_back(t);
    return out;
}

template <typename T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Transform* c : transform_.children()) {
        GameObject& go = c->gameObject();
        if (!includeInactive && !go.activeSelf()) continue;
        if (auto* t = go.getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeSelf_) return out;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (Transform* c : transform_.children())
        for (T* t : c->gameObject().getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <typename T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

}  // namespace kz
