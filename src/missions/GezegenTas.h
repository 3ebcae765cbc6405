#pragma once
// A planet stone of Mission 2. The ship collects it by coming within 50 units: 5 units of its
// kind are added to the class-wide count, the HUD counter reads the new count out of 20 (for
// example "5/20"), the pick-up sound plays and the stone goes. Every stone still in the scene
// puts the check mark on its kind's tick image once that kind reaches 20.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/NamedEnum.h"
#include "platform/render/Texture.h"

namespace kz {

class GezegenTas : public Component {
public:
    enum class TasTipi { Mars = 0, Ay = 1 };

    TextureRef tickSpr;  // the check mark put on the kind's tick image when it is complete
    bool tick_ay = false;
    bool tick_mars = false;
    bool toplandı = false;     // collected
    Ref<GameObject> PickSound; // "PickSound"
    Ref<GameObject> player;    // tagged "Player"
    TasTipi tastipi = TasTipi::Mars;
    Ref<GameObject> moon_stone_ui;  // "moon_stone_adet"
    Ref<GameObject> mars_stone_ui;  // "mars_stone_adet"

    // Units collected of each kind (class-wide; 0 at scene entry, AbsorberKickBack resets them).
    static int adet_ay;
    static int adet_mars;

    static constexpr float kPickUpDistance = 50;
    static constexpr int kUnitsPerStone = 5;
    static constexpr int kUnitsNeeded = 20;

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<GezegenTas>& t);

private:
    void collect();
};

inline std::span<const EnumName<GezegenTas::TasTipi>> enumNames(GezegenTas::TasTipi) {
    static constexpr EnumName<GezegenTas::TasTipi> names[] = {{GezegenTas::TasTipi::Mars, "Mars"},
                                                              {GezegenTas::TasTipi::Ay, "Ay"}};
    return names;
}

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::GezegenTas::TasTipi);
