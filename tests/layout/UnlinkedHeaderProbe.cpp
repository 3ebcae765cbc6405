// Built only by the include-path test, which expects this file to fail: its target links the
// engine core alone, so the core's header is found and the combat subsystem's header is not.
#include "platform/core/Log.h"
#include "combat/Weapon.h"
