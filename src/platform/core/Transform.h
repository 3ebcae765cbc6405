#pragma once
// Position, rotation and scale of a game object, local to its parent, and the tree of parents
// and children. World values are computed from the chain of parents on demand.
#include "platform/core/Math.h"

#include <string_view>
#include <vector>

namespace kz {

class GameObject;

enum class Space { World, Self };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local values (relative to the parent).
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

    // World values.
    Vec3 position() const { return parent_ ? positionUnderParent() : localPosition_; }
    Quat rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
    Vec3 lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void lookAt(const Vec3& target, const Vec3& worldUp = {0, 1, 0});
    // Turns about a world axis through a world point: position and rotation both follow.
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);

    // Hierarchy. setParent keeps the world placement unless worldPositionStays is false.
    Transform* parent() const { return parent_; }
    void setParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'.
    Transform* find(std::string_view nameOrPath) const;
    bool isChildOf(const Transform& other) const;

    // Order among siblings (UI draws later siblings on top).
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling();
    void setAsFirstSibling() { setSiblingIndex(0); }

    // Bumped on every change of this transform or of any parent; physics uses it to notice moves.
    unsigned long long changeStamp() const { return parent_ ? chainStamp() : stamp_; }
    // The stamp of the latest change of any transform: unchanged means nothing moved anywhere.
    static unsigned long long latestChangeStamp();
    // Bumped whenever any transform gets a new parent: unchanged means the tree kept its shape.
    static unsigned long long hierarchyStamp();

private:
    void changed();
    unsigned long long chainStamp() const;
    Vec3 positionUnderParent() const;  // the latest stamp of this transform and its parents
    void detachFromParent();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    unsigned long long stamp_ = 0;
};

}  // namespace kz
