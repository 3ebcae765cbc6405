#pragma once
// The star rating of a mission's result window: five star images, left to right. Star1 is
// always full; setStars(i) fills star i (2..5), so a caller that wants n stars calls it for
// every number from 2 to n. Mission 1 counts down instead: its window starts with five full
// stars and setStarsMission1 empties one more for every two enemies that reached the Earth.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

namespace kz {

class MissionSuccesfull : public Component {
public:
    Ref<GameObject> Star1, Star2, Star3, Star4, Star5;
    TextureRef star_empty;  // picture of an empty star
    TextureRef star_dolu;   // picture of a full star

    // Shows the full star on Star2 … Star5 for i = 2 … 5; any other number changes nothing.
    void setStars(int i);
    // Empties the star that Mission1Manager.carpanGT_adet hits have cost: Star5 at 1–2, Star4 at
    // 3–4, Star3 at 5–6, Star2 at 7–8; nothing at 0 or from 9 on (earlier stars stay empty).
    void setStarsMission1();

    static void reflect(TypeBuilder<MissionSuccesfull>& t);
};

}  // namespace kz
