#pragma once
// The launch site's robot hops while the "Jump" button is held: each frame it sets the "Jump"
// trigger of its animation controller, and resets it otherwise.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Animator;
class Rigidbody;

class RobotAnim : public Component {
private:
    Ref<Rigidbody> rb;     // taken before the first frame
    Ref<Animator> anim;    // taken before the first frame

public:
    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<RobotAnim>& t);
};

}  // namespace kz
