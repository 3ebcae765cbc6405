#pragma once
// A marker component of the asteroid scenes: no fields and no behaviour of its own.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class SendAstreoids : public Component {
public:
    static void reflect(TypeBuilder<SendAstreoids>&) {}
};

}  // namespace kz
