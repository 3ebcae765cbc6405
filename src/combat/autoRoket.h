#pragma once
// The on-screen rocket button: pressing it sets Weapon.preshold (the launcher fires while it is
// held), releasing it clears it. It also shows the launcher's state on the ability button it
// sits on (or holds as a child): ready while rockets are left, cooling down through the 5 s
// reload of an empty one.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class Weapon;

class autoRoket : public Component {
public:
    void down();
    void up();

    void eachFrame() override;
    // A held button that is hidden gets no release: it lets go itself.
    void onDisable() override;

    static void reflect(TypeBuilder<autoRoket>& t);

private:
    Weapon* launcher() const;
    bool holding_ = false;
    bool wasReloading_ = false;
};

}  // namespace kz
