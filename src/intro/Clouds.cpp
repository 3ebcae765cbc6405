/*
 * Sets one float on the material at the start and skips an unset material.
 */
#include "intro/Clouds.h"

namespace kz {

void Clouds::beforeFirstFrame() {
    if (mat) mat->setFloat("_ZWrite", 1);
}

void Clouds::reflect(TypeBuilder<Clouds>& t) { t.field("mat", &Clouds::mat); }

KZ_REGISTER_COMPONENT(Clouds);

}  // namespace kz
