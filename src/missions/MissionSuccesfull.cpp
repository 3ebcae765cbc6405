/*
 * Sets the star pictures in two ways: setStars fills the star of a given number, while
 * setStarsMission1 reads Mission 1's static hit count and empties one.
 */
#include "missions/MissionSuccesfull.h"

#include "missions/Mission1Manager.h"
#include "missions/ResultStars.h"

namespace kz {

void MissionSuccesfull::setStars(int i) { fillStar(i, {&Star1, &Star2, &Star3, &Star4, &Star5}, star_dolu); }

// A call touches one star only, so the window is right when this runs as the count rises: 1, 3, 5
// and 7 empty Star5, Star4, Star3 and Star2 in turn. A single call at 5 would empty Star3 alone.
void MissionSuccesfull::setStarsMission1() {
    switch (Mission1Manager::carpanGT_adet) {
        case 1: case 2: showStar(Star5, star_empty); break;
        case 3: case 4: showStar(Star4, star_empty); break;
        case 5: case 6: showStar(Star3, star_empty); break;
        case 7: case 8: showStar(Star2, star_empty); break;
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

KZ_REGISTER_COMPONENT(MissionSuccesfull);

}  // namespace kz
