#pragma once
// The commander's briefing at the launch site: one fixed script from scene entry. The speech
// bubble appears after 3.5 s and the commander types "speech1" (7 s), "speech2" (20.5 s),
// "speech3" (35 s) and "speech4" (42.5 s, when the president's call ends and he starts to run);
// at 47.8 s the start panel and the bubble go, the commander and the player run along their
// paths, the vehicles appear and the ambient sound stops. Every frame the bubble is kept beside
// the commander's head as the main camera sees it.
//
// `voice`, when set, speaks each speech as it is typed (the same line names as the text keys).
// A speech that is still being typed when the next one begins is cut off: the bubble shows the
// new speech alone.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <string_view>

namespace kz {

class TextTyper;
class VoiceOver;

class CommanderSpeaker : public Component {
public:
    Ref<GameObject> speechBox;
    Ref<TextTyper> textTyper;
    Ref<GameObject> presidentCalling;
    Ref<GameObject> head;
    Ref<GameObject> startPanel;
    Ref<GameObject> player;  // the player's figure: a path follower and an animator
    Ref<GameObject> vehicles;
    Ref<GameObject> ambientSound;
    Ref<VoiceOver> voice;

    // The bubble's place on screen relative to the head, in pixels.
    static constexpr float kBubbleOffsetX = -30;
    static constexpr float kBubbleOffsetY = 100;

    void beforeFirstFrame() override;
    void eachFrame() override;

    void activateSpeechBox();
    void speech1();
    void speech2();
    void speech3();
    void speech4();
    void runEvents();
    void deactivateSpeechBox();

    static void reflect(TypeBuilder<CommanderSpeaker>& t);

private:
    void type(std::string_view key);
};

}  // namespace kz
