#pragma once
// A second star component with the same fields and filling operation as MissionSuccesfull, on its
// own fields. No code calls it; it is there for scene bindings (a result window's events).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

namespace kz {

class Mission3succssesful : public Component {
public:
    Ref<GameObject> Star1, Star2, Star3, Star4, Star5;
    TextureRef star_empty;  // picture of an empty star
    TextureRef star_dolu;   // picture of a full star

    // Shows the full star on Star2 … Star5 for i = 2 … 5; any other number changes nothing.
    void setStars(int i);

    static void reflect(TypeBuilder<Mission3succssesful>& t);
};

}  // namespace kz
