#include "combat/SendAstreoids.h"

namespace kz {

KZ_REGISTER_COMPONENT(SendAstreoids);

}  // namespace kz
