/*
 * Speaks a line by its name and shows the matching subtitle for as long as the voice lasts and a
 * little longer. Say starts the sound, works out when the subtitle must go and stores that in
 * hideAt_; eachFrame compares it with the unscaled clock and clears the label. Sound and subtitle
 * do not depend on each other, so a line with no clip can still be read and one with no text can
 * still be heard. The subtitle file is read when a text is first needed.
 */
#include "localization/VoiceOver.h"

#include "localization/LocalizationManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/ContentDir.h"
#include "platform/data/JsonText.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace kz {

bool VoiceOver::validLineName(std::string_view line) {
    if (line.empty()) return false;
    for (char c : line) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

const char* VoiceOver::languageFolder() {
    // An ID other than 1 falls to "en", so a third language would need its own case here.
    return LocalizationManager::instance.currentLanguageID() == 1 ? "tr" : "en";
}

void VoiceOver::playSource(GameObject& speaker) {
    if (auto* voice = speaker.getComponent<VoiceOver>(); voice && !voice->soundLine.empty()) {
        voice->Say(voice->soundLine);
        return;
    }
    if (auto* source = speaker.getComponent<AudioSource>()) source->play();
}

// A line may have been said before this runs; its subtitle is then left up.
void VoiceOver::beforeFirstFrame() {
    // A scene shows no subtitle before the first line.
    if (!showing_) {
        if (GameObject* panel = subtitlePanel.get()) panel->setActive(false);
    }
}

void VoiceOver::loadSubtitles() {
    if (subtitlesLoaded_) return;
    // Set before reading, so a failed read is not tried again and warns only once per component.
    subtitlesLoaded_ = true;
    JsonDocument doc;
    std::string error;
    if (!readJsonFile(contentDir() / "voices" / "subtitles.json", doc, error)) {
        log::warning("VoiceOver: no subtitles ({})", error);
        return;
    }
    subtitles_ = std::make_shared<const Json>(std::move(doc.value));
}

std::string VoiceOver::subtitleText(std::string_view line) {
    loadSubtitles();
    // A missing file, line or language ends in an empty text, which Say takes as nothing to show.
    if (!subtitles_ || !subtitles_->is_object()) return {};
    auto entry = subtitles_->find(std::string(line));
    if (entry == subtitles_->end() || !entry->is_object()) return {};
    auto text = entry->find(languageFolder());
    return text != entry->end() && text->is_string() ? text->get<std::string>() : std::string();
}

void VoiceOver::Say(std::string line) {
    // Must come first, because the name becomes part of a file path below.
    if (!validLineName(line)) {
        log::warning("VoiceOver on \"{}\": \"{}\" is not a line name", gameObject().name(), line);
        return;
    }
    line_ = line;
    // Stays 0 when nothing is played; the subtitle then lasts holdSeconds alone.
    float seconds = 0;
    std::string error;
    AudioClipRef clip = audioClipAsset(std::string("voices/") + languageFolder() + "/" + line + ".wav", error);
    if (!clip) log::warning("VoiceOver: {}", error);
    if (AudioSource* source = getComponent<AudioSource>(); source && clip) {
        source->clip = clip;
        source->loop = false;
        source->play();
        // Pitch changes the playing time: a 3 second clip at pitch 1.5 lasts 2 seconds. The lower
        // bound prevents a division by zero or a negative time.
        seconds = clip->length() / std::max(source->pitch, 0.01f);
    }
    if (!subtitle) return;
    std::string text = subtitleText(line);
    if (text.empty()) return;
    if (!speakerKey.empty()) {
        text = "<b><color=#FFD36B>" + LocalizationManager::instance.GetText(speakerKey) + ":</color></b> " + text;
    }
    showSubtitle(text);
    // A 2 second voice begun at 10 with the default hold goes at the first frame from about 12.8
    // on.
    hideAt_ = Time::unscaledTime() + seconds + holdSeconds;
}

void VoiceOver::showSubtitle(const std::string& text) {
    if (RichText* label = subtitle.get()) label->text = text;
    if (GameObject* panel = subtitlePanel.get()) panel->setActive(true);
    showing_ = true;
}

void VoiceOver::Silence() {
    if (AudioSource* source = getComponent<AudioSource>()) source->stop();
    // A time of 0 has already passed, so the direct call to eachFrame hides the subtitle now
    // instead of at the next frame.
    hideAt_ = 0;
    eachFrame();
}

void VoiceOver::eachFrame() {
    // Once hidden, later frames stop here until Say shows another subtitle.
    if (!showing_ || Time::unscaledTime() < hideAt_) return;
    showing_ = false;
    if (RichText* label = subtitle.get()) label->text.clear();
    if (GameObject* panel = subtitlePanel.get()) panel->setActive(false);
}

void VoiceOver::reflect(TypeBuilder<VoiceOver>& t) {
    t.field("subtitle", &VoiceOver::subtitle)
        .field("subtitlePanel", &VoiceOver::subtitlePanel)
        .field("speakerKey", &VoiceOver::speakerKey)
        .field("holdSeconds", &VoiceOver::holdSeconds)
        .field("soundLine", &VoiceOver::soundLine)
        .state("line", &VoiceOver::line_)
        .state("showing", &VoiceOver::showing_)
        .op("Say", &VoiceOver::Say)
        .op("Silence", &VoiceOver::Silence);
}

KZ_REGISTER_COMPONENT(VoiceOver);

}  // namespace kz
