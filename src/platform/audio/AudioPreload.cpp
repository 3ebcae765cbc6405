/*
 * Registers WAV, OGG and FLAC paths with the preloader during static initialisation, splitting a
 * load into a decode that leaves the clip cache alone and an adopt that puts the finished clip
 * into it.
 */
#include "platform/audio/AudioPreload.h"

#include "platform/audio/AudioClip.h"
#include "platform/data/AssetPreload.h"

namespace kz {

void registerAudioPreloads() {
    PreloadKind sounds;
    sounds.name = "sound";
    sounds.claims = [](std::string_view p) { return hasExtension(p, {".wav", ".ogg", ".flac"}); };
    sounds.cached = [](const std::string& p) { return isAudioClipAssetCached(p); };
    sounds.decode = [](const std::string& p, std::string& e) -> std::shared_ptr<void> {
        AudioClipRef clip = readAudioClipAsset(p, e);
        if (!clip) return nullptr;
        const std::vector<std::int16_t>* samples = nullptr;
        int channels = 0;
        // Called for its side effect: the samples stay inside the clip, so the pointer is not
        // used. A clip that fails to decode is not handed on.
        if (!clip->pcm(samples, channels, e)) return nullptr;
        return clip;
    };
    sounds.adopt = [](const std::string&, std::shared_ptr<void> d) {
        adoptAudioClipAsset(std::static_pointer_cast<AudioClip>(d));
    };
    addPreloadKind(std::move(sounds));
}

// Known to every program that links the library, as its component types are.
[[maybe_unused]] static const bool kPreloadsRegistered = (registerAudioPreloads(), true);

}  // namespace kz
