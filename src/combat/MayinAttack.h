#pragma once
// A marker component for space mines: no fields and no behaviour of its own.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class MayınAttack : public Component {
public:
    static void reflect(TypeBuilder<MayınAttack>&) {}
};

}  // namespace kz
