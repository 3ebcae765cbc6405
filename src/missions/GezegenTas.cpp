/*
 * Each stone watches its own distance to the player and, when reached, adds to a count shared by
 * the whole class. The counts are static because the stones vanish one by one while the total must
 * live on. The tick flags belong to the single stone, so the stones left each set the same image
 * once.
 */
#include "missions/GezegenTas.h"

#include "missions/AbsorberKickBack.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

namespace kz {

int GezegenTas::adet_ay = 0;
int GezegenTas::adet_mars = 0;

namespace {

// Writes for example "5/20" into whichever text component the counter has, plain first. An empty
// reference is passed over, so the count still rises without a display.
void showCount(const Ref<GameObject>& counter, int units) {
    if (GameObject* g = counter.get()) {
        const std::string text = std::to_string(units) + "/" + std::to_string(GezegenTas::kUnitsNeeded);
        if (auto* plain = g->getComponent<Text>()) plain->text = text;
        else if (auto* rich = g->getComponent<RichText>()) rich->text = text;
    }
}

void tick(std::string_view imageName, const TextureRef& sprite) {
    if (GameObject* g = world().find(imageName))
        if (auto* image = g->getComponent<Image>()) image->sprite = sprite;
}

}  // namespace

void GezegenTas::beforeFirstFrame() { PickSound = Ref(world().find("PickSound")); }

void GezegenTas::eachFrame() {
    World& w = world();
    if (AbsorberKickBack::taslarUIAktif) {
        // Tried again each frame until found, and only once the stone display is active.
        if (!moon_stone_ui) moon_stone_ui = Ref(w.find("moon_stone_adet"));
        if (!mars_stone_ui) mars_stone_ui = Ref(w.find("mars_stone_adet"));
    }
    if (!toplandı) {
        if (!player) player = Ref(w.findWithTag("Player"));
        if (player &&
            glm::length(player->transform().position() - transform().position()) <= kPickUpDistance)
            collect();
    }
    // Counts climb 5, 10, 15, 20, so equality is met. A stone that has just collected itself still
    // reaches this check in the same frame.
    if (adet_ay == kUnitsNeeded && !tick_ay) {
        tick_ay = true;
        tick("tick_ay", tickSpr);
    }
    if (adet_mars == kUnitsNeeded && !tick_mars) {
        tick_mars = true;
        tick("tick_mars", tickSpr);
    }
}

void GezegenTas::collect() {
    // Set first, so that a later frame cannot count this stone twice.
    toplandı = true;
    if (tastipi == TasTipi::Ay) {
        adet_ay += kUnitsPerStone;
        showCount(moon_stone_ui, adet_ay);
    } else {
        adet_mars += kUnitsPerStone;
        showCount(mars_stone_ui, adet_mars);
    }
    if (GameObject* sound = PickSound.get())
        if (auto* source = sound->getComponent<AudioSource>()) source->play();
    world().destroy(gameObject());
}

void GezegenTas::reflect(TypeBuilder<GezegenTas>& t) {
    t.field("tickSpr", &GezegenTas::tickSpr)
        .state("tick_ay", &GezegenTas::tick_ay)
        .state("tick_mars", &GezegenTas::tick_mars)
        .state("toplandı", &GezegenTas::toplandı)
        .state("PickSound", &GezegenTas::PickSound)
        .state("player", &GezegenTas::player)
        .field("tastipi", &GezegenTas::tastipi)
        .state("moon_stone_ui", &GezegenTas::moon_stone_ui)
        .state("mars_stone_ui", &GezegenTas::mars_stone_ui)
        .classWide("adet_ay", &GezegenTas::adet_ay)
        .classWide("adet_mars", &GezegenTas::adet_mars);
}

KZ_REGISTER_COMPONENT(GezegenTas);

}  // namespace kz
