#pragma once
// A minimal mover: each frame it drives along its own forward axis by moveSpeed × "Vertical"
// and turns about its own up axis by rotationSpeed × "Horizontal" degrees, per second of game
// time.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class Player : public Component {
public:
    float moveSpeed = 20;
    float rotationSpeed = 30;

    void eachFrame() override;

    static void reflect(TypeBuilder<Player>& t);
};

}  // namespace kz
