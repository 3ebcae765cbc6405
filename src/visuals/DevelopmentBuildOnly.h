#pragma once
// Keeps its object only in development builds (--dev-build): on creation anywhere else it
// switches the object off, so read-outs meant for the game's developers (the frame rate) never
// reach a player's screen.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class DevelopmentBuildOnly : public Component {
public:
    void onCreate() override;

    static void reflect(TypeBuilder<DevelopmentBuildOnly>&) {}
};

}  // namespace kz
