#pragma once
// The pointer-driven test world with the package types registered and a fixed random seed.
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/PointerWorld.h"

namespace kz::test {

class PackagesWorld : public PointerWorld {
protected:
    PackagesWorld() {
        Random::shared().setSeed(7);
    }
};

}  // namespace kz::test
