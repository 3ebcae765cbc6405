#pragma once
// What the two result windows share: a star is shown full or empty by its image's sprite, and
// setStars(i) fills star i (2..5; star 1 is always full).
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"

#include <array>

namespace kz {

void showStar(const Ref<GameObject>& star, const TextureRef& sprite);

// stars[0..4] are Star1..Star5; numbers outside 2..5 change nothing.
void fillStar(int i, const std::array<const Ref<GameObject>*, 5>& stars, const TextureRef& full);

}  // namespace kz
