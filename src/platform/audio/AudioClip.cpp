/*
 * Opens sounds through libsndfile in two stages: open() reads and checks the header and closes the
 * file again, and pcm() reopens the same location when the samples are first wanted. Both go
 * through SoundReader, whose callbacks confine libsndfile to one byte range of a file. Asset paths
 * add a shared cache without a lock, and reading is kept apart from it so that a worker can read
 * and decode a clip before the main thread adopts it.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/FieldTraits.h"
#include "platform/data/AssetFiles.h"
#include "platform/data/DataFile.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace kz {

namespace {
// An id is not handed out twice in a run, so AudioOutput can key its mixer buffers by it without a
// new clip finding an old clip's samples.
std::atomic<std::uint64_t> nextClipId{1};  // clips are also opened on loading threads
std::map<std::string, AudioClipRef, std::less<>>& cache() {
    static std::map<std::string, AudioClipRef, std::less<>> c;
    return c;
}
// The limit counts frames, not time: 86,400,000 frames last 30 minutes at 48 kHz but 15 at 96 kHz.
constexpr long long kMaxFrames = 48000LL * 60 * 30;  // half an hour at 48 kHz

// libsndfile reads a sound through these calls from a run of bytes in a file, so a sound can be
// a whole file of the content folder or one entry of an asset pack.
struct SoundSlice {
    std::FILE* file = nullptr;
    sf_count_t offset = 0, size = 0, pos = 0;
};
sf_count_t sliceLength(void* u) { return static_cast<SoundSlice*>(u)->size; }
// Positions are relative to the slice, and its end is a valid one: in a slice of 500 bytes,
// SEEK_END with -44 gives 456. Only pos moves here; sliceRead() positions the file itself.
sf_count_t sliceSeek(sf_count_t off, int whence, void* u) {
    auto* s = static_cast<SoundSlice*>(u);
    sf_count_t to = whence == SEEK_SET ? off : whence == SEEK_CUR ? s->pos + off : s->size + off;
    if (to < 0 || to > s->size) return -1;
    s->pos = to;
    return to;
}
sf_count_t sliceRead(void* out, sf_count_t n, void* u) {
    auto* s = static_cast<SoundSlice*>(u);
    // Cut at the slice's end so that a read cannot run into the next entry of a pack: at pos 480
    // of 500, a request for 100 bytes gets 20.
    if (n > s->size - s->pos) n = s->size - s->pos;
    if (n <= 0) return 0;
    if (std::fseek(s->file, static_cast<long>(s->offset + s->pos), SEEK_SET) != 0) return 0;
    const size_t got = std::fread(out, 1, static_cast<size_t>(n), s->file);
    s->pos += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
}
sf_count_t sliceWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t sliceTell(void* u) { return static_cast<SoundSlice*>(u)->pos; }

// An open sound: the slice's file and libsndfile's handle, closed together.
class SoundReader {
public:
    SoundReader(const AssetLocation& where, SF_INFO& info) {
        // Through the regular-file check: a pipe or a device in place of a sound is refused.
        const int fd = openRegularFile(where.file, why_);
        if (fd < 0) return;
        slice_.file = ::fdopen(fd, "rb");
        if (!slice_.file) {
            // errno is read before close(), which may overwrite it. With no FILE to own the
            // descriptor, it has to be closed by hand.
            why_ = std::strerror(errno);
            ::close(fd);
            return;
        }
        slice_.offset = static_cast<sf_count_t>(where.offset);
        slice_.size = static_cast<sf_count_t>(where.size);
        static SF_VIRTUAL_IO io{sliceLength, sliceSeek, sliceRead, sliceWrite, sliceTell};
        sf_ = sf_open_virtual(&io, SFM_READ, &info, &slice_);
    }
    ~SoundReader() {
        // The handle reads through slice_, so it is closed before the file under it.
        if (sf_) sf_close(sf_);
        if (slice_.file) std::fclose(slice_.file);
    }
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;
    SNDFILE* get() const { return sf_; }
    // With a file open, the failure came from sf_open_virtual(), whose reason libsndfile reports
    // for a null handle; otherwise it came from opening the file.
    std::string why() const { return slice_.file ? sf_strerror(nullptr) : why_; }

private:
    SoundSlice slice_;
    std::string why_;
    SNDFILE* sf_ = nullptr;
};

std::string describe(const AssetLocation& where) {
    return where.pack.empty() ? where.file.string() : where.file.string() + " (pack \"" + where.pack + "\")";
}
}  // namespace

AudioClip::AudioClip() : id_(nextClipId++) {}

std::shared_ptr<AudioClip> AudioClip::open(const std::filesystem::path& file, std::string& error) {
    std::uint64_t size = 0;
    std::string why;
    // Opened here just to refuse anything but a regular file and to learn its size; the other
    // overload opens it again as a slice from offset 0.
    const int fd = openRegularFile(file, why, &size);
    if (fd < 0) {
        error = "cannot read sound " + file.string() + ": " + why;
        return nullptr;
    }
    ::close(fd);
    return open(AssetLocation{file, 0, size, {}}, error);
}

std::shared_ptr<AudioClip> AudioClip::open(const AssetLocation& where, std::string& error) {
    const std::filesystem::path& file = where.file;
    if (where.size > kMaxDataFileBytes) {
        error = fmt::format("cannot read sound {}: it is {} bytes, more than the limit of {}", describe(where), where.size,
                            kMaxDataFileBytes);
        return nullptr;
    }
    SF_INFO info{};
    {
        SoundReader reader(where, info);
        if (!reader.get()) {
            error = "cannot read sound " + describe(where) + ": " + reader.why();
            return nullptr;
        }
    }
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 || info.samplerate > 384000 ||
        info.frames < 0 || info.frames > kMaxFrames) {
        error = "sound " + describe(where) + " has an unsupported layout (" + std::to_string(info.channels) +
                " channels, " + std::to_string(info.samplerate) + " Hz, " + std::to_string(info.frames) + " frames)";
        return nullptr;
    }
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->name_ = file.stem().string();
    c->where_ = where;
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
    // Whole frames only: 5 samples in 2 channels count as 2 frames. channels_ is at least 1 by
    // now, so the division is defined.
    c->frames_ = static_cast<long long>(samples.size()) / c->channels_;
    if (c->channels_ <= 2) {
        c->pcm_ = std::move(samples);
        c->outChannels_ = c->channels_;
        c->decoded_ = true;
    }
    return c;
}

bool AudioClip::pcm(const std::vector<std::int16_t>*& out, int& channelsOut, std::string& error) const {
    // A failed decode leaves decoded_ false, so the next call tries again. After a success the
    // vector is not changed any more, and the pointer handed out is valid as long as the clip
    // lives. No lock guards the first decode, so it must not run on two threads at once.
    if (!decoded_) {
        if (where_.file.empty()) return error = "clip " + name_ + " has no samples", false;
        SF_INFO info{};
        std::vector<std::int16_t> all;
        sf_count_t got = 0;
        {
            SoundReader reader(where_, info);
            if (!reader.get()) return error = "cannot read sound " + describe(where_) + ": " + reader.why(), false;
            all.resize(static_cast<size_t>(info.frames) * info.channels);
            got = sf_readf_short(reader.get(), all.data(), info.frames);
        }
        // The read may deliver fewer frames than the header promised; without this cut the rest
        // would play as silence.
        all.resize(static_cast<size_t>(got) * info.channels);
        if (info.channels <= 2) {
            pcm_ = std::move(all);
            outChannels_ = info.channels;
        } else {
            // Channels past the second are dropped, not mixed in: with 6 channels, frame 2 copies
            // all[12] and all[13] to pcm_[4] and pcm_[5].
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

AudioClipRef readAudioClipAsset(std::string_view path, std::string& error) {
    auto where = locateAsset(path, error);
    if (!where) return nullptr;
    auto c = AudioClip::open(*where, error);
    if (!c) return nullptr;
    // adoptAudioClipAsset() uses this path as its key and ignores a clip without one.
    c->path_ = std::string(path);
    return c;
}

bool isAudioClipAssetCached(std::string_view path) { return cache().find(path) != cache().end(); }

void adoptAudioClipAsset(AudioClipRef clip) {
    // emplace() keeps an entry that is already there, so holders of the earlier clip and later
    // callers go on sharing one object.
    if (clip && !clip->assetPath().empty()) cache().emplace(clip->assetPath(), std::move(clip));
}

AudioClipRef audioClipAsset(std::string_view path, std::string& error) {
    if (auto it = cache().find(path); it != cache().end()) return it->second;
    auto c = readAudioClipAsset(path, error);
    if (!c) return nullptr;
    cache().emplace(std::string(path), c);
    return c;
}

KZ_FIELD_TYPE_FROM_TRAITS(AudioClipRef)

bool FieldTraits<AudioClipRef>::fromJson(AudioClipRef& v, const Json& j, LoadContext&, std::string& e) {
    // A JSON null clears the field, while a failed load leaves its old value in place.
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
