#pragma once
// The pause of a mission: the back key (or the pause window's controls) stops game time and the
// background music, hides the ship HUD and brings the pause window on screen; resuming undoes
// all of it and gives the music back the volume it had. The back key does nothing while the
// mission's success or failed window is on screen. When the window loses focus or is
// minimized, the mission pauses the same way and stays paused until the player resumes.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class AudioSource;

class PauseManager : public Component {
public:
    Ref<GameObject> succssesful_window;
    Ref<GameObject> failed_window;
    Ref<GameObject> pause_window;

    // Where the pause window waits while the game runs.
    static constexpr Vec3 kHidden{0, 330, 0};

private:
    Ref<GameObject> backgroundmusic;  // "BackgroundMusic", found before the first frame
    bool pencere = false;             // the back key's pause flag
    Ref<GameObject> GemiCanvas;       // the ship HUD, looked up at the first pause
    float brm_volume = 0;             // the music volume saved at the last pause
    // A pause is in effect whose music volume is saved; a second pause keeps that volume
    // instead of saving the silenced one, and a resume without a pause leaves the music alone.
    bool volumeSaved_ = false;
    unsigned focusLossesSeen_ = 0;  // the window's focus losses already answered

public:
    void beforeFirstFrame() override;
    void eachFrame() override;

    void PauseGame();
    void ResumeGame();

    static void reflect(TypeBuilder<PauseManager>& t);

private:
    AudioSource* music() const;
};

}  // namespace kz
