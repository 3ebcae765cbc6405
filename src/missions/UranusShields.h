#pragma once
// One of the four shields round Uranus' moons in Mission 4. The ship flying into it ticks its
// moon on the objective list (the check mark `tickSpr` on the moon's mark image "mark_Ariel",
// "mark_Miranda", "mark_Oberon" or "mark_Titania"), the pick sound plays at once and the moon's
// own line ("ariel_sound" … "titania_sound") 2 s later; the shield vanishes at once and its
// object goes 4 s later. Ticks are never taken back: Mission4Manager watches the four marks.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/NamedEnum.h"
#include "platform/render/Texture.h"

namespace kz {

class UranusShields : public Component {
public:
    enum class ShieldTipi { Ariel = 0, Miranda = 1, Oberon = 2, Titania = 3 };

    TextureRef tickSpr;  // the check mark; Mission4Manager's checkMark must be the same picture

private:
    Ref<GameObject> pickSound;  // "pickSound"
    Ref<GameObject> ariel_sound;
    Ref<GameObject> miranda_sound;
    Ref<GameObject> oberon_sound;
    Ref<GameObject> titania_sound;

public:
    ShieldTipi shieldtipi = ShieldTipi::Ariel;

    static constexpr double kMoonSoundDelay = 2;
    static constexpr float kDestroyAfter = 4;

    void beforeFirstFrame() override;
    void onTriggerEnter(Collider& other) override;

    static void reflect(TypeBuilder<UranusShields>& t);

private:
    Routine PlayShieldSound(Ref<GameObject> sound);
};

inline std::span<const EnumName<UranusShields::ShieldTipi>> enumNames(UranusShields::ShieldTipi) {
    using T = UranusShields::ShieldTipi;
    static constexpr EnumName<T> names[] = {
        {T::Ariel, "Ariel"}, {T::Miranda, "Miranda"}, {T::Oberon, "Oberon"}, {T::Titania, "Titania"}};
    return names;
}

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::UranusShields::ShieldTipi);
