#pragma once
// Sounds: WAV and OGG files of the asset paths (the content folder or a mounted asset pack, see
// AssetFiles.h), read with libsndfile. Loading reads the
// header only (length, channels, rate — what game code and headless runs need); the samples
// are decoded when a sound device first plays the clip.
#include "platform/core/Reflection.h"
#include "platform/data/AssetFiles.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

class AudioClip {
public:
    // Reads a sound file's header; null with a message when it is missing or not a sound.
    static std::shared_ptr<AudioClip> open(const std::filesystem::path& file, std::string& error);
    static std::shared_ptr<AudioClip> open(const AssetLocation& where, std::string& error);
    // A clip made in code from interleaved 16-bit samples.
    static std::shared_ptr<AudioClip> fromSamples(std::string name, int channels, int sampleRate,
                                                  std::vector<std::int16_t> samples);

    const std::string& name() const { return name_; }
    const std::string& assetPath() const { return path_; }
    int channels() const { return channels_; }
    int frequency() const { return rate_; }
    long long samples() const { return frames_; }  // per channel
    float length() const { return rate_ > 0 ? static_cast<float>(static_cast<double>(frames_) / rate_) : 0.f; }
    std::uint64_t id() const { return id_; }

    // Interleaved 16-bit samples (at most two channels: more are folded into the first two),
    // decoded on first use. False with a message if the file no longer reads.
    bool pcm(const std::vector<std::int16_t>*& out, int& channelsOut, std::string& error) const;

private:
    friend std::shared_ptr<AudioClip> readAudioClipAsset(std::string_view, std::string&);
    AudioClip();
    std::string name_, path_;
    AssetLocation where_;
    int channels_ = 0, rate_ = 0;
    long long frames_ = 0;
    std::uint64_t id_;
    mutable bool decoded_ = false;
    mutable int outChannels_ = 0;
    mutable std::vector<std::int16_t> pcm_;
};

using AudioClipRef = std::shared_ptr<AudioClip>;

// A clip by asset path, opened once and shared.
AudioClipRef audioClipAsset(std::string_view contentPath, std::string& error);
// The pieces of audioClipAsset for loads off the main thread: opening a clip of the content
// folder without the cache (any thread; pcm() may be called there too, before the clip is
// handed over), and the cache (main thread; adopted unless already held).
AudioClipRef readAudioClipAsset(std::string_view contentPath, std::string& error);
bool isAudioClipAssetCached(std::string_view contentPath);
void adoptAudioClipAsset(AudioClipRef clip);

template <>
struct FieldTraits<AudioClipRef> {
    static const char* kind() { return "sound"; }
    static bool fromJson(AudioClipRef& v, const Json& j, LoadContext&, std::string& e);
    static Json toJson(const AudioClipRef& v);
    static void copy(AudioClipRef& d, const AudioClipRef& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(AudioClipRef);

}  // namespace kz
