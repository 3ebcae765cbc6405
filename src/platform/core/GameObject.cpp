/*
 * Applies changes to a scene object and reports them to its World, but only while the object is
 * registered. The name, tag and active setters return early on an equal value, and store the new
 * one before the World is told; renames and retags also pass the old string. Layer changes are not
 * reported: they bump a counter shared by all objects, which callers compare through layerStamp.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace kz {

namespace {
unsigned long long nextObjectId = 1;
unsigned long long layerChanges = 0;
}  // namespace

void GameObject::setLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    ++layerChanges;
}

unsigned long long GameObject::layerStamp() { return layerChanges; }

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), id_(nextObjectId++), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setName(std::string name) {
    if (name == name_) return;
    std::string old = std::move(name_);
    name_ = std::move(name);
    if (registered_) world_->onRenamed(*this, old);
}

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    if (registered_) world_->onRetagged(*this, old);
}

void GameObject::setActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    if (registered_) world_->onActiveChanged(*this);
}

void GameObject::parentChanged() {
    if (registered_) world_->onParentChanged(*this);
}

int GameObject::rootIndex() const { return world_->rootIndex(*this); }

Component* GameObject::addComponent(const TypeInfo& type) { return attach(type.create(), type); }

Component* GameObject::attach(std::unique_ptr<Component> c, const TypeInfo& type) {
    // Owner and type id are set before the World hears of the component, so its callback sees
    // both.
    c->owner_ = this;
    KZ_CHECK(type.id < 0xFFFF && registry().types()[type.id].get() == &type, "a component of an unregistered type info");
    c->typeId_ = static_cast<unsigned short>(type.id);
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (registered_) world_->onComponentAdded(*raw);
    return raw;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    // In a tree copied from a template only the root gets the "@" form; inside a template every
    // object does. The root's own name is replaced by its template name: "Crate/Lid" under
    // template "Box" becomes "@Box/Lid".
    if (template_ || (transform_.parent() == nullptr && !templateName_.empty())) {
        const Transform& r = const_cast<Transform&>(transform_).root();
        return "@" + r.gameObject().templateName_ + (p.find('/') != std::string::npos ? p.substr(p.find('/')) : "");
    }
    return p;
}

}  // namespace kz
