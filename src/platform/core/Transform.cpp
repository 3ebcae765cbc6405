/*
 * Stores position, rotation and scale relative to the parent and works out world values by walking
 * up the parent chain on each call. World setters convert to local values and go through the local
 * setters, which refuse non-finite input and stamp the change. Parent and child links are plain
 * pointers kept on both sides, so setParent and detachFromParent have to update both together.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace kz {

namespace {
// Shared by all transforms and only counting up, so a caller can keep an old value and compare it
// to learn whether something has changed since.
unsigned long long globalStamp = 0;
unsigned long long parentingStamp = 0;
}

void Transform::changed() { stamp_ = ++globalStamp; }

unsigned long long Transform::latestChangeStamp() { return globalStamp; }
unsigned long long Transform::hierarchyStamp() { return parentingStamp; }

// A world matrix also depends on the ancestors, so the newest stamp of the chain counts: with 5
// here and 9 on the parent the result is 9.
unsigned long long Transform::chainStamp() const {
    unsigned long long s = stamp_;
    for (Transform* p = parent_; p; p = p->parent_) s = std::max(s, p->stamp_);
    return s;
}

void Transform::setLocalPosition(const Vec3& p) {
    if (!isFinite(p)) {
        log::warning("Transform of \"{}\": position is not a number; kept the old one", owner_->name());
        return;
    }
    localPosition_ = p;
    changed();
}

// A quaternion of almost no length cannot be normalized and is refused too. Others are brought to
// unit length, which the matrix conversion relies on.
void Transform::setLocalRotation(const Quat& q) {
    if (!isFinite(q) || glm::length(q) < 1e-6f) {
        log::warning("Transform of \"{}\": rotation is not a number; kept the old one", owner_->name());
        return;
    }
    localRotation_ = glm::normalize(q);
    changed();
}

void Transform::setLocalScale(const Vec3& s) {
    if (!isFinite(s)) {
        log::warning("Transform of \"{}\": scale is not a number; kept the old one", owner_->name());
        return;
    }
    localScale_ = s;
    changed();
}

// Applied right to left: scale, rotation, translation, then the parent's matrix. With scale 2, no
// rotation and position (3,0,0), the local point (1,0,0) lands at (5,0,0) under the parent.
Mat4 Transform::localToWorldMatrix() const {
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// Needs a parent; parent_ is not checked here.
Vec3 Transform::positionUnderParent() const { return Vec3(parent_->localToWorldMatrix() * Vec4(localPosition_, 1)); }


void Transform::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1)) : p);
}

// World rotation is the parent's times the local one, so the parent's inverse goes on the left.
void Transform::setRotation(const Quat& q) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }

// Self turns delta by the world rotation but does not scale it, so its length stays in world
// units.
void Transform::translate(const Vec3& delta, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
    Quat r = quatFromEuler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
    if (glm::length(axis) < 1e-9f) return;
    Quat r = angleAxis(degrees, axis);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

// Turns the offset from point as well as the object itself: half a turn about y around the origin
// takes (1,0,0) to (-1,0,0).
void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    if (glm::length(axis) < 1e-9f) return;
    const Quat q = angleAxis(degrees, axis);
    setPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    if (glm::length(dir) < 1e-9f) return;
    dir = glm::normalize(dir);
    Vec3 up = worldUp;
    // Looking almost straight along up, within about 0.8 degrees, would make the cross product
    // below nearly zero and leave right without a direction.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vec3(0, 0, 1);
    // Left-handed basis: right = up x forward.
    Vec3 right = glm::normalize(glm::cross(up, dir));
    Vec3 realUp = glm::cross(dir, right);
    glm::mat3 m(right, realUp, dir);
    setRotation(glm::quat_cast(m));
}

void Transform::detachFromParent() {
    if (!parent_) return;
    ++parentingStamp;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A cycle would make every walk up the parent chain endless.
    if (parent && (parent == this || parent->isChildOf(*this))) {
        log::warning("Cannot make \"{}\" a child of its own descendant", owner_->name());
        return;
    }
    // Read while the old parent is still linked, since these values depend on it.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    detachFromParent();
    parent_ = parent;
    ++parentingStamp;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        // World scale 6 under a parent scale of 2 gives local 3. Where the parent's scale is 0 the
        // division is skipped and the world value is used.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        setLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z});
    }
    // Needed even when the local values are kept, because the new parent moves the object in the
    // world.
    changed();
    owner_->parentChanged();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Follows names separated by slashes, one level of children for each: "Arm/Hand" looks for Arm
// here, then Hand below it. Among children of the same name the first is taken, with no return to
// try the others. An empty path gives null.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

bool Transform::isChildOf(const Transform& other) const {
    for (Transform* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return owner_->rootIndex();
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, so the index refers to the list without this transform: among
    // three siblings, asking for 5 gives 2, the last place.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::setAsLastSibling() {
    if (parent_) setSiblingIndex(parent_->childCount());
}

}  // namespace kz
