// Audio: clips from sound files, sources' play state through unscaled time with the silent
// backend (headless) and, where SDL's dummy audio driver is there, with the OpenAL output;
// the listener's master volume and the speaker-mode configuration.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/ContentDir.h"

#include <unistd.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace kz;
namespace fs = std::filesystem;

namespace {

// Generates short sounds of known length, rate and layout, then checks clips and sources against
// them. Tests build a source on the fixture's engine and move time on with seconds(), in frames of
// 0.01 s, so play state depends on the frames run and not on the wall clock. Expected times are
// kept at least a few frames away from the moment a sound ends. Volume, time scale and the content
// folder are static state shared by the tests, so they are put back or set afresh.
void writeTone(const fs::path& file, double seconds, int rate, int channels, int format) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(file.string().c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    const long long frames = std::llround(seconds * rate);
    // Samples are interleaved, so two channels need twice the frame count; the write call below
    // takes frames, not single values.
    std::vector<short> s(static_cast<size_t>(frames) * channels);
    for (long long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) s[i * channels + c] = static_cast<short>(8000 * std::sin(i * 0.05));
    sf_writef_short(f, s.data(), frames);
    // Closing completes the header and flushes the data; without it the clips read later could be
    // short or unreadable.
    sf_close(f);
}

class AudioTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The process id in the folder name keeps test runs that go on
    // at the same time from overwriting each other's sounds.
    static void SetUpTestSuite() {
        dir() = fs::temp_directory_path() / ("kz-audio-test-" + std::to_string(::getpid()));
        fs::create_directories(dir() / "sounds");
        writeTone(dir() / "sounds" / "half.wav", 0.5, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        writeTone(dir() / "sounds" / "two.wav", 2.0, 22050, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        writeTone(dir() / "sounds" / "quarter.ogg", 0.25, 48000, 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        std::ofstream(dir() / "sounds" / "text.wav") << "this is not a sound";
    }
    // Shared between the static setup and each fixture object; it holds an empty path until
    // SetUpTestSuite fills it.
    static fs::path& dir() {
        static fs::path d;
        return d;
    }

    Engine engine;
    // Initialized before the constructor body redirects the content folder, so it keeps the folder
    // that was set earlier.
    fs::path before = contentDir();
    AudioTest() {
        setContentDir(dir());
        // The master volume is static and one test changes it, so each test starts from full
        // volume.
        AudioListener::setVolume(1);
    }
    ~AudioTest() override { setContentDir(before); }

    AudioClipRef clip(const char* path) {
        std::string err;
        auto c = audioClipAsset(path, err);
        EXPECT_NE(c, nullptr) << err;
        return c;
    }
    // The object stays inactive while the component is added and filled in. Activation is what
    // triggers play on awake, so on an active object it would come before clip and playOnAwake
    // were set.
    AudioSource& source(AudioClipRef c, bool playOnAwake = false) {
        GameObject& go = engine.world().create("Speaker");
        go.setActive(false);
        auto* s = go.addComponent<AudioSource>();
        s->clip = std::move(c);
        s->playOnAwake = playOnAwake;
        go.setActive(true);
        return *s;
    }
    // Frames of 1/100 s.
    void seconds(double s) {
        // Rounding matters: 0.29 * 100 comes out just under 29 in a double, and plain truncation
        // would run one frame too few.
        for (int i = 0, n = static_cast<int>(std::lround(s * 100)); i < n; ++i) engine.frame(0.01);
    }
};

}  // namespace

TEST_F(AudioTest, ClipsReportTheirLengthAndLayout) {
    struct Case {
        const char* path;
        float length;
        int channels, rate;
    };
    const Case cases[] = {
        {"sounds/half.wav", 0.5f, 1, 44100},
        {"sounds/two.wav", 2.0f, 2, 22050},
        {"sounds/quarter.ogg", 0.25f, 1, 48000},
    };
    for (const Case& c : cases) {
        auto cl = clip(c.path);
        ASSERT_NE(cl, nullptr);
        EXPECT_NEAR(cl->length(), c.length, 1e-3f) << c.path;
        EXPECT_EQ(cl->channels(), c.channels) << c.path;
        EXPECT_EQ(cl->frequency(), c.rate) << c.path;
        // Asking for the same path again must give the same clip object, not an equal copy.
        EXPECT_EQ(clip(c.path), cl);  // opened once
        const std::vector<std::int16_t>* pcm = nullptr;
        int ch = 0;
        std::string err;
        ASSERT_TRUE(cl->pcm(pcm, ch, err)) << err;
        // For two.wav, 2 s at 22050 Hz is 44100 frames or 88200 interleaved values; dividing by 2
        // channels and by the rate gives 2 s again.
        EXPECT_NEAR(static_cast<double>(pcm->size()) / ch / c.rate, c.length, 1e-3) << c.path;
    }
    struct Bad {
        const char* path;
        const char* message;
    };
    const Bad bad[] = {
        {"sounds/missing.wav", "cannot find \"sounds/missing.wav\""},
        {"sounds/text.wav", "cannot read sound"},
        {"../sounds/half.wav", "leaves the content folder"},
    };
    // The three failures are told apart by message: no such file, a file that is not a sound
    // despite its extension, and a path refused even though its target name exists elsewhere.
    for (const Bad& b : bad) {
        std::string err;
        EXPECT_EQ(audioClipAsset(b.path, err), nullptr) << b.path;
        EXPECT_NE(err.find(b.message), std::string::npos) << err;
    }
    AudioClipRef v;
    std::string err;
    LoadContext ctx;
    // In JSON a clip is its asset path, so loading and saving give the same string back; a number
    // is refused with an error.
    ASSERT_TRUE(FieldTraits<AudioClipRef>::fromJson(v, Json("sounds/half.wav"), ctx, err)) << err;
    EXPECT_EQ(FieldTraits<AudioClipRef>::toJson(v), "sounds/half.wav");
    EXPECT_FALSE(FieldTraits<AudioClipRef>::fromJson(v, Json(1), ctx, err));
}

TEST_F(AudioTest, SilentSourcePlaysForTheClipLengthOverPitch) {
    auto sys = AudioSystem::open({.headless = true});
    engine.addSystem(sys.get());
    EXPECT_STREQ(sys->backendName(), "silent");
    AudioSource& s = source(clip("sounds/half.wav"));
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    seconds(0.45);
    EXPECT_TRUE(s.isPlaying());
    // The tolerance is one frame of 0.01 s plus a little for float rounding.
    EXPECT_NEAR(s.time(), 0.45f, 0.011f);
    seconds(0.1);
    EXPECT_FALSE(s.isPlaying());

    s.pitch = 2;  // twice as fast: over after 0.25 s
    s.play();
    seconds(0.2);
    EXPECT_TRUE(s.isPlaying());
    seconds(0.1);
    EXPECT_FALSE(s.isPlaying());

    // A pitch change while playing counts from the change on.
    s.pitch = 1;
    s.play();
    seconds(0.2);
    s.pitch = 0.5f;  // 0.3 s of clip left, at half speed: 0.6 s
    // Ends 0.05 s before the expected stop, and the next step goes 0.05 s beyond it. Had the new
    // pitch been applied to the whole clip, it would last 1 s and still be playing then; had it
    // been ignored, the sound would have ended already at 0.5 s.
    seconds(0.55);
    EXPECT_TRUE(s.isPlaying());
    seconds(0.1);
    EXPECT_FALSE(s.isPlaying());
    // sys is a local and is destroyed before the fixture's engine, which was given only a raw
    // pointer, so it must be taken out first.
    engine.removeSystem(sys.get());
}

TEST_F(AudioTest, LoopStopPauseAndOneShots) {
    // No AudioSystem is opened in this test: sources keep their play state and time without one.
    AudioSource& s = source(clip("sounds/half.wav"));
    s.loop = true;
    s.play();
    seconds(2.1);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.1f, 0.011f);  // four loops done, 0.1 s into the fifth
    s.stop();
    EXPECT_FALSE(s.isPlaying());

    s.loop = false;
    s.play();
    seconds(0.2);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    // The paused second must not count: 0.2 s before it and 0.25 s after it leave the 0.5 s clip
    // still playing.
    seconds(1);
    s.unPause();
    EXPECT_TRUE(s.isPlaying());
    seconds(0.25);
    EXPECT_TRUE(s.isPlaying());  // 0.45 s played in all
    seconds(0.1);
    EXPECT_FALSE(s.isPlaying());

    // One-shots play over the clip, count as playing and end with stop().
    s.playOneShot(clip("sounds/two.wav"), 0.5f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.time(), 0);  // the clip itself does not play
    // The one-shot lasts 2 s, so it is still sounding at 1.5 s and it is stop() that ends it, not
    // its own length.
    seconds(1.5);
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    s.playOneShot(clip("sounds/quarter.ogg"));
    seconds(0.3);
    EXPECT_FALSE(s.isPlaying());
    {
        // Collects log output while it is in scope; a null one-shot is a warning, not a crash.
        log::Capture logged;
        s.playOneShot(nullptr);
        EXPECT_TRUE(logged.contains(LogLevel::Warning, "playOneShot without a clip"));
    }
}

TEST_F(AudioTest, AwakeInactiveAndTimeScale) {
    AudioSource& awake = source(clip("sounds/two.wav"), true);
    EXPECT_TRUE(awake.isPlaying());
    // Audio keeps unscaled time: a paused game still hears its sounds end.
    Time::setTimeScale(0);
    seconds(1);
    EXPECT_TRUE(awake.isPlaying());
    // 2.05 s in all, just past the 2 s clip, although the time scale was 0 throughout.
    seconds(1.05);
    EXPECT_FALSE(awake.isPlaying());
    // The time scale is static, so it is restored for the rest of this test and for later ones.
    Time::setTimeScale(1);

    awake.play();
    // Deactivating the object stops the sound, and play() is refused with a warning until it is
    // active again.
    awake.gameObject().setActive(false);
    EXPECT_FALSE(awake.isPlaying());
    {
        log::Capture logged;
        awake.play();
        EXPECT_FALSE(awake.isPlaying());
        EXPECT_TRUE(logged.contains(LogLevel::Warning, "cannot play while the object is inactive"));
    }
    awake.gameObject().setActive(true);  // plays on awake again
    EXPECT_TRUE(awake.isPlaying());
    // Without a clip, neither play on awake nor an explicit play() puts the source into the
    // playing state.
    AudioSource& none = source(nullptr, true);
    EXPECT_FALSE(none.isPlaying());
    none.play();
    EXPECT_FALSE(none.isPlaying());
}

TEST_F(AudioTest, MasterVolumeAndSpeakerModes) {
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    AudioListener::setVolume(0.25f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.25f);
    AudioListener::setVolume(3);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    AudioListener::setVolume(-1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    // NaN compares false with both bounds, so an ordinary clamp would let it through; it has to
    // end as full volume instead.
    AudioListener::setVolume(NAN);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);

    struct Mode {
        SpeakerMode mode;
        int number, channels;
    };
    // Both columns are fixed expectations: the enum's numeric value, and the channels a mode
    // needs. Modes may share a count, as Raw, Stereo and Prologic do with 2.
    const Mode modes[] = {{SpeakerMode::Raw, 0, 2},       {SpeakerMode::Mono, 1, 1},        {SpeakerMode::Stereo, 2, 2},
                          {SpeakerMode::Quad, 3, 4},      {SpeakerMode::Surround, 4, 6},    {SpeakerMode::Mode5point1, 5, 6},
                          {SpeakerMode::Mode7point1, 6, 8}, {SpeakerMode::Prologic, 7, 2}};
    for (const Mode& m : modes) {
        EXPECT_EQ(static_cast<int>(m.mode), m.number);
        EXPECT_EQ(channelCount(m.mode), m.channels);
    }

    auto sys = AudioSystem::open({.headless = true});
    EXPECT_EQ(AudioSettings::speakerMode(), SpeakerMode::Stereo);
    EXPECT_EQ(AudioSettings::driverCapabilities(), SpeakerMode::Stereo);
    AudioSource& music = source(clip("sounds/two.wav"), true);
    AudioConfiguration c = AudioSettings::getConfiguration();
    c.speakerMode = SpeakerMode::Mono;
    EXPECT_TRUE(AudioSettings::reset(c));
    EXPECT_EQ(AudioSettings::speakerMode(), SpeakerMode::Mono);
    // The source was started by play on awake, so without the reset it would still be playing; no
    // frame has run in between.
    EXPECT_FALSE(music.isPlaying());  // a reset stops every source
    // The highest mode is 7, so 9 is out of range. The reset must fail and leave the earlier Mono
    // setting in force.
    c.speakerMode = static_cast<SpeakerMode>(9);
    {
        log::Capture logged;
        EXPECT_FALSE(AudioSettings::reset(c));
        EXPECT_TRUE(logged.contains(LogLevel::Warning, "speaker mode 9 does not exist"));
    }
    EXPECT_EQ(AudioSettings::speakerMode(), SpeakerMode::Mono);
}

TEST_F(AudioTest, OpenAlOutputKeepsTheSameStateWhereADeviceOpens) {
    // SDL's dummy driver consumes sound without a sound card, so the whole OpenAL path runs.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto sys = AudioSystem::open({});
    // open() still returns a system when no device is available, only a silent one, so the test is
    // skipped there instead of failing.
    if (sys->silent()) GTEST_SKIP() << "no audio output could be opened here";
    engine.addSystem(sys.get());
    EXPECT_STREQ(sys->backendName(), "openal");
    // The silent backend reports Stereo as its limit; with OpenAL the limit is the widest mode,
    // which lets the loop below ask for each layout.
    EXPECT_EQ(AudioSettings::driverCapabilities(), SpeakerMode::Mode7point1);
    GameObject& ears = engine.world().create("Ears");
    ears.addComponent<AudioListener>();
    AudioSource& s = source(clip("sounds/half.wav"));
    // Makes the source positional, so the listener on the "Ears" object comes into play.
    s.spatialBlend = 1;
    s.play();
    s.playOneShot(clip("sounds/quarter.ogg"));
    // By now the 0.25 s one-shot is over and the 0.5 s clip keeps the source playing; at 0.55 s
    // both have ended.
    seconds(0.3);
    EXPECT_TRUE(s.isPlaying());
    seconds(0.25);
    EXPECT_FALSE(s.isPlaying());
    for (SpeakerMode m : {SpeakerMode::Mode5point1, SpeakerMode::Mode7point1, SpeakerMode::Mono, SpeakerMode::Stereo}) {
        AudioConfiguration c = AudioSettings::getConfiguration();
        c.speakerMode = m;
        ASSERT_TRUE(AudioSettings::reset(c)) << toString(m);
        // A reset must not drop to the silent backend. It also stops the sources, which is why
        // play() is called anew for each mode.
        EXPECT_FALSE(sys->silent()) << toString(m);
        s.play();
        seconds(0.05);
        EXPECT_TRUE(s.isPlaying()) << toString(m);
    }
    engine.removeSystem(sys.get());
}
