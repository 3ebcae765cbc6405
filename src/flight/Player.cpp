/*
 * Moves and turns the object directly through its transform, without a physics body.
 */
#include "flight/Player.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace kz {

void Player::eachFrame() {
    const float dt = Time::deltaTime();
    Transform& t = transform();
    // Moves before turning, so this frame's step still follows the old heading.
    t.translate(Vec3(0, 0, 1) * (moveSpeed * Input::getAxis("Vertical") * dt), Space::Self);
    t.rotate(Vec3(0, 1, 0), rotationSpeed * Input::getAxis("Horizontal") * dt, Space::Self);
}

void Player::reflect(TypeBuilder<Player>& t) {
    t.field("moveSpeed", &Player::moveSpeed).field("rotationSpeed", &Player::rotationSpeed);
}

KZ_REGISTER_COMPONENT(Player);

}  // namespace kz
