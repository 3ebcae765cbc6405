#pragma once
// A fragment of a cluster rocket: it turns to a random direction once, flies straight at
// `speed` without physics and explodes on the first thing that is not another fragment.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class ClusterFragment : public Component {
public:
    float speed = 5;
    Ref<GameObject> explosion;

    void beforeFirstFrame() override;
    void eachFrame() override;
    void onCollisionEnter(const Collision& collision) override;
    void onTriggerEnter(Collider& other) override;

    static void reflect(TypeBuilder<ClusterFragment>& t);

private:
    void burst(GameObject& other, const Vec3& at);
};

}  // namespace kz
