#pragma once
// The on-screen rocket button: pressing it sets Weapon.preshold (the launcher fires while it is
// held), releasing it clears it. It also shows the launcher's state on the ability button it
// sits on (or holds as a child): ready while rockets are left, cooling down through the 5 s
// reload of an empty one. `ammoText`, when set, is where the launcher shows its rockets left (the
// button lives in the mission HUD, the launcher comes with the ship).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Weapon;

class autoRoket : public Component {
public:
    Ref<GameObject> ammoText;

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
