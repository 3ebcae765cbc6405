#include "platform/audio/AudioClip.h"

#include "platform/data/AssetFile.h"
#include "platform/data/ContentDir.h"

#include <sndfile.h>
#include <unistd.h>

#include <map>

namespace kz {

namespace {
std::uint64_t nextClipId = 1;
std::map<std::string, AudioClipRef, std::less<>>& cache() {
    static std::map<std::string, AudioClipRef, std::less<>> c;
    return c;
}
constexpr long long kMaxFrames = 48000LL * 60 * 30;  // half an hour at 48 kHz

// A sound file open for reading, through the asset-file checks (a regular file below the size
// limit); closes itself.
struct SoundFile {
    SNDFILE* sf = nullptr;
    int fd = -1;
    SF_INFO info{};

    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile() {
        if (sf) sf_close(sf);
        if (fd >= 0) ::close(fd);
    }

    bool open(const std::filesystem::path& file, std::string& error) {
        std::string why;
        fd = openAssetFile(file, why);
        if (fd < 0) return error = "cannot read sound " + file.string() + ": " + why, false;
        sf = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);  // the descriptor stays ours to close
        if (!sf) return error = "cannot read sound " + file.string() + ": " + sf_strerror(nullptr), false;
        return true;
    }
};
}  // namespace

AudioClip::AudioClip() : id_(nextClipId++) {}

std::shared_ptr<AudioClip> AudioClip::open(const std::filesystem::path& file, std::string& error) {
    SF_INFO info{};
    {
        SoundFile f;
        if (!f.open(file, error)) return nullptr;
        info = f.info;
    }
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000 ||
        info.frames < 0 || info.frames > kMaxFrames) {
        error = "sound " + file.string() + " has an unsupported layout (" + std::to_string(info.channels) +
                " channels, " + std::to_string(info.samplerate) + " Hz, " + std::to_string(info.frames) + " frames)";
        return nullptr;
    }
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->name_ = file.stem().string();
    c->file_ = file;
    c->channels_ = info.channels;
    c->rate_ = info.samplerate;
    c->frames_ = info.frames;
    return c;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, int channels, int rate,
                                                  std::vector<std::int16_t> samples) {
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->name_ = std::move(name);
    c->channels_ = channels < 1 ? 1 : channels;
    c->rate_ = rate < 1 ? 44100 : rate;
    c->frames_ = static_cast<long long>(samples.size()) / c->channels_;
    if (c->channels_ <= 2) {
        c->pcm_ = std::move(samples);
        c->outChannels_ = c->channels_;
        c->decoded_ = true;
    }
    return c;
}

bool AudioClip::pcm(const std::vector<std::int16_t>*& out, int& channelsOut, std::string& error) const {
    if (!decoded_) {
        if (file_.empty()) return error = "clip " + name_ + " has no samples", false;
        SoundFile f;
        if (!f.open(file_, error)) return false;
        const SF_INFO info = f.info;
        // The file may have changed since it was first opened: the same limits again.
        if (info.channels < 1 || info.channels > 8 || info.frames < 0 || info.frames > kMaxFrames)
            return error = "sound " + file_.string() + " has an unsupported layout", false;
        std::vector<std::int16_t> all(static_cast<size_t>(info.frames) * info.channels);
        const sf_count_t got = sf_readf_short(f.sf, all.data(), info.frames);
        all.resize(static_cast<size_t>(got) * info.channels);
        if (info.channels <= 2) {
            pcm_ = std::move(all);
            outChannels_ = info.channels;
        } else {
            pcm_.resize(static_cast<size_t>(got) * 2);
            for (sf_count_t i = 0; i < got; ++i) {
                pcm_[i * 2] = all[i * info.channels];
                pcm_[i * 2 + 1] = all[i * info.channels + 1];
            }
            outChannels_ = 2;
        }
        decoded_ = true;
    }
    out = &pcm_;
    channelsOut = outChannels_;
    return true;
}

AudioClipRef audioClipAsset(std::string_view path, std::string& error) {
    if (auto it = cache().find(path); it != cache().end()) return it->second;
    auto file = contentPath(path, error);
    if (!file) return nullptr;
    auto c = AudioClip::open(*file, error);
    if (!c) return nullptr;
    c->path_ = std::string(path);
    cache().emplace(std::string(path), c);
    return c;
}

bool FieldTraits<AudioClipRef>::fromJson(AudioClipRef& v, const Json& j, LoadContext&, std::string& e) {
    if (j.is_null()) {
        v.reset();
        return true;
    }
    if (!j.is_string()) return fieldio::fail(e, "a sound path", j);
    auto c = audioClipAsset(j.get<std::string>(), e);
    if (!c) return false;
    v = c;
    return true;
}

Json FieldTraits<AudioClipRef>::toJson(const AudioClipRef& v) {
    if (!v) return nullptr;
    return v->assetPath().empty() ? v->name() : v->assetPath();
}

}  // namespace kz
