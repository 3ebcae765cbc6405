#pragma once
// Spoken lines with subtitles. Say("countdown_10") plays the line in the language of the texts
// (content/voices/tr/<line>.wav for Turkish, voices/en/<line>.wav otherwise) on the sound source
// of this object, replacing a line it is still speaking, and shows the line's text from
// voices/subtitles.json on `subtitle` — after the speaker's name when `speakerKey` is set — until
// `holdSeconds` after the voice ends. `subtitlePanel`, if set, is shown only while a subtitle is up.
//
// Line names come from scene data and animation events: only letters, digits and '_' are taken,
// so a name can never reach outside the voices folder.
#include "platform/core/Component.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <memory>
#include <string>
#include <string_view>

namespace kz {

class RichText;

class VoiceOver : public Component {
public:
    Ref<RichText> subtitle;
    Ref<GameObject> subtitlePanel;
    std::string speakerKey;   // localization key of the speaker's name ("" for none)
    float holdSeconds = 0.8f;
    // The line this speaker says whenever the game plays its sound (playSource): a scene's voice
    // says its line in the language of the texts, with its subtitle. "" for none.
    std::string soundLine;

    void Say(std::string line);
    // Ends the line and its subtitle at once.
    void Silence();

    // Plays an object's sound: its VoiceOver's `soundLine` when it has one, else its sound source.
    static void playSource(GameObject& speaker);

    // The subtitle's text for a line in the language in use ("" when the line has none).
    std::string subtitleText(std::string_view line);
    // Letters, digits and '_' only, not empty.
    static bool validLineName(std::string_view line);
    // "tr" or "en", from the localization instance.
    static const char* languageFolder();

    void beforeFirstFrame() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<VoiceOver>& t);

private:
    void showSubtitle(const std::string& text);
    void loadSubtitles();

    std::shared_ptr<const Json> subtitles_;  // voices/subtitles.json once read
    bool subtitlesLoaded_ = false;
    bool showing_ = false;
    double hideAt_ = 0;  // unscaled time, as the voice plays
    std::string line_;   // the line spoken last
};

}  // namespace kz
