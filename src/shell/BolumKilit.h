#pragma once
// A lock shown over a menu element until its progress key is set: before the first frame the
// lock image shows unless the settings key PrefString reads 1.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <string>

namespace kz {

class BolumKilit : public Component {
public:
    Ref<GameObject> locked;  // the lock image
    std::string PrefString;  // the key that unlocks it

    void beforeFirstFrame() override;

    static void reflect(TypeBuilder<BolumKilit>& t);
};

}  // namespace kz
