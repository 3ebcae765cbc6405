#pragma once
// The Mission 1 countdown: five minutes shown as "m:ss" on the plain text label of its own
// object. When the time runs out it plays the victory sound, and 0.8 s later ("winner") the
// mission is won: "Mission1Passed" is stored, the music falls silent, the fireworks start, the
// result window comes into view, the HUD goes and the game stands still.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <string>

namespace kz {

class AudioSource;
class Text;

class CountDown : public Component {
private:
    Ref<AudioSource> victoryAudio;  // the sound source on this object

public:
    float timeLeft = 300;
    bool stop = true;
    Ref<GameObject> Basarılı_Window;  // the result window

private:
    Ref<GameObject> GemiCanvas;  // looked up by name at victory
    float minutes = 0;
    float seconds = 0;

public:
    Ref<GameObject> Fisek1Obj;
    Ref<GameObject> Fisek2Obj;
    Ref<GameObject> Gizlenecekler;
    Ref<GameObject> bacroundmusic;  // the background music's sound source
    Ref<GameObject> tech1;
    Ref<GameObject> tech2;
    Ref<GameObject> tech3;

    // Seconds between the victory sound and the victory.
    static constexpr float kVictoryDelay = 0.8f;

    void beforeFirstFrame() override;
    void eachFrame() override;

    // Starts the count: one step at once, and the label's routine.
    void startTimer();
    void winner();

    static void reflect(TypeBuilder<CountDown>& t);

private:
    void step();
    Routine display();

    Ref<Text> label_;
    std::string labelText_;
};

}  // namespace kz
