#pragma once
// The energy shield round the Earth, up while its technology is on: every enemy rushes at it at
// speed 800 trailing its shield smoke, and is destroyed the moment it touches the shield.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <vector>

namespace kz {

class EnergyShield : public Component {
public:
    static constexpr float kRushSpeed = 800;

    void eachPhysicsStep() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& collision) override;

    static void reflect(TypeBuilder<EnergyShield>& t);

private:
    void touched(GameObject& other);
    std::vector<Ref<GameObject>> enemies_;
};

}  // namespace kz
