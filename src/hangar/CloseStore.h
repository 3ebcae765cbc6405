#pragma once
// The showroom's close button: empties the price label, hides the select button and the skills
// panel and takes the model off the turntable.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Text;

class CloseStore : public Component {
public:
    Ref<GameObject> store_rotate;  // the turntable
    Ref<GameObject> sks;           // the select button
    Ref<Text> price_tv;
    Ref<GameObject> Skills_RL;

    void del_child();

    static void reflect(TypeBuilder<CloseStore>& t);
};

}  // namespace kz
