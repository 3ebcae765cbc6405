#include "missions/Mission3succssesful.h"

#include "platform/ui/Image.h"

namespace kz {

namespace {
void show(const Ref<GameObject>& star, const TextureRef& sprite) {
    if (GameObject* go = star.get())
        if (auto* image = go->getComponent<Image>()) image->sprite = sprite;
}
}  // namespace

void Mission3succssesful::setStars(int i) {
    switch (i) {
        case 2: show(Star2, star_dolu); break;
        case 3: show(Star3, star_dolu); break;
        case 4: show(Star4, star_dolu); break;
        case 5: show(Star5, star_dolu); break;
        default: break;
    }
}

void Mission3succssesful::reflect(TypeBuilder<Mission3succssesful>& t) {
    t.field("Star1", &Mission3succssesful::Star1)
        .field("Star2", &Mission3succssesful::Star2)
        .field("Star3", &Mission3succssesful::Star3)
        .field("Star4", &Mission3succssesful::Star4)
        .field("Star5", &Mission3succssesful::Star5)
        .field("star_empty", &Mission3succssesful::star_empty)
        .field("star_dolu", &Mission3succssesful::star_dolu)
        .op("setStars", &Mission3succssesful::setStars);
}

}  // namespace kz
