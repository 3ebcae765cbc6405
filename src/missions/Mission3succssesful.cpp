/*
 * Forwards a star number to the shared fillStar together with the five star objects and the full
 * picture.
 */
#include "missions/Mission3succssesful.h"

#include "missions/ResultStars.h"

namespace kz {

void Mission3succssesful::setStars(int i) { fillStar(i, {&Star1, &Star2, &Star3, &Star4, &Star5}, star_dolu); }

// The stars are passed to fillStar in order, so Star1 to Star5 must keep their places; the name
// given to op is the one bindings use.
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

KZ_REGISTER_COMPONENT(Mission3succssesful);

}  // namespace kz
