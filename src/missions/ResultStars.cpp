/*
 * Swaps the sprites of result stars, passing over a star whose object or Image is missing.
 */
#include "missions/ResultStars.h"

#include "platform/ui/Image.h"

namespace kz {

void showStar(const Ref<GameObject>& star, const TextureRef& sprite) {
    if (GameObject* go = star.get())
        if (auto* image = go->getComponent<Image>()) image->sprite = sprite;
}

void fillStar(int i, const std::array<const Ref<GameObject>*, 5>& stars, const TextureRef& full) {
    // Numbers start at 1 and the array at 0: i = 2 picks stars[1].
    if (i >= 2 && i <= 5) showStar(*stars[static_cast<size_t>(i - 1)], full);
}

}  // namespace kz
