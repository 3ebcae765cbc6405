#include "combat/MayinAttack.h"

namespace kz {

KZ_REGISTER_COMPONENT(MayınAttack);

}  // namespace kz
