#include "missions/MissionSuccesfull.h"

#include "missions/Mission1Manager.h"
#include "platform/ui/Image.h"

namespace kz {

namespace {
void show(const Ref<GameObject>& star, const TextureRef& sprite) {
    if (GameObject* go = star.get())
        if (auto* image = go->getComponent<Image>()) image->sprite = sprite;
}
}  // namespace

void MissionSuccesfull::setStars(int i) {
    switch (i) {
        case 2: show(Star2, star_dolu); break;
        case 3: show(Star3, star_dolu); break;
        case 4: show(Star4, star_dolu); break;
        case 5: show(Star5, star_dolu); break;
        default: break;
    }
}

void MissionSuccesfull::setStarsMission1() {
    switch (Mission1Manager::carpanGT_adet) {
        case 1: case 2: show(Star5, star_empty); break;
        case 3: case 4: show(Star4, star_empty); break;
        case 5: case 6: show(Star3, star_empty); break;
        case 7: case 8: show(Star2, star_empty); break;
        default: break;
    }
}

void MissionSuccesfull::reflect(TypeBuilder<MissionSuccesfull>& t) {
    t.field("Star1", &MissionSuccesfull::Star1)
        .field("Star2", &MissionSuccesfull::Star2)
        .field("Star3", &MissionSuccesfull::Star3)
        .field("Star4", &MissionSuccesfull::Star4)
        .field("Star5", &MissionSuccesfull::Star5)
        .field("star_empty", &MissionSuccesfull::star_empty)
        .field("star_dolu", &MissionSuccesfull::star_dolu)
        .op("setStars", &MissionSuccesfull::setStars)
        .op("setStarsMission1", &MissionSuccesfull::setStarsMission1);
}

}  // namespace kz
