// The committed sounds: 44.1 kHz mono 16-bit, of the expected length, at a sensible level;
// one-shots start and end in silence, loops run from their last sample into their first
// without a click and music loops last a whole number of beats.
#include "ContentFiles.h"
#include "core/WavIO.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace {

using artkit_test::contentDir;
using artkit_test::dbfs;

struct SoundCase {
    const char* name;
    double minSeconds, maxSeconds;
};

// The name decides the rules: one ending in _loop gets the quieter levels and also joins the
// CommittedLoop tests, any other is checked as a one-shot.
const SoundCase kSounds[] = {
    {"thruster_loop", 1, 4},        {"helicopter_loop", 1, 4},     {"rocket_rumble_loop", 1, 6},
    {"music_menu_loop", 15, 40},    {"music_mission_loop", 15, 40}, {"laser", 0.1, 0.6},
    {"explosion", 1.5, 4},          {"ignition", 2, 6},            {"planet_explosion", 4, 7},            {"hit", 0.1, 0.5},
    {"damage_blocked", 0.3, 1.2},   {"lock_beep", 0.08, 0.4},      {"refusal_beep", 0.2, 0.8},
    {"overheat_warning", 0.5, 2},   {"earth_alarm", 0.5, 2},       {"nitro", 0.8, 2.5},
    {"countdown_beep", 0.1, 0.5},
    {"countdown_beep_final", 0.3, 1.2}, {"jet_flyby", 2, 5},       {"pick", 0.2, 0.8},
    {"teleport", 1.5, 4},           {"announcement_chime", 1, 3},  {"victory_jingle", 2, 5},
    {"siren_loop", 2, 6},           {"ambient_loop", 4, 12},       {"engine_loop", 1, 4},
    {"launch_klaxon", 1.5, 4},      {"destroyer_turn", 2, 5},      {"beam_blast", 1.5, 4},
};

bool isLoop(const std::string& name) { return name.ends_with("_loop"); }

// Takes the samples from `from` up to but not including `to`. An empty range gives 0, because the
// divisor is at least 1.
double rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / std::max<size_t>(1, to - from));
}

nlohmann::json description(const std::string& name) {
    std::ifstream in(artkit_test::toolsDir() / "sounds" / "sounds.json");
    // The last two arguments let parse errors throw and allow comments in the JSON.
    const auto all = nlohmann::json::parse(in, nullptr, true, true);
    return all.at(name);
}

class CommittedSound : public testing::TestWithParam<SoundCase> {};

TEST_P(CommittedSound, HasTheGameFormatLengthAndLevel) {
    const SoundCase c = GetParam();
    artkit::Wav w;
    std::string error;
    ASSERT_TRUE(artkit::readWav(contentDir() / "sounds" / (std::string(c.name) + ".wav"), w, error)) << error;
    EXPECT_EQ(w.sampleRate, 44100);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bitsPerSample, 16);
    // With one channel a sample is a moment in time, so 88200 samples are 2 seconds.
    const double seconds = w.samples.size() / 44100.0;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);

    float peak = 0;
    for (float s : w.samples) peak = std::max(peak, std::fabs(s));
    // The level is taken over the whole file, so a long quiet tail lowers it while the peak stays
    // the same; that is why both are limited.
    const double level = dbfs(rms(w.samples, 0, w.samples.size()));
    // As fractions of full scale, a loop must peak between about 0.25 and 0.53 and a one-shot
    // between about 0.35 and 0.90.
    if (isLoop(c.name)) {
        EXPECT_LE(dbfs(peak), -5.5) << "loops play for long: keep them quieter";
        EXPECT_GE(dbfs(peak), -12.0);
        EXPECT_LE(level, -14.0);
        EXPECT_GE(level, -35.0);
    } else {
        EXPECT_LE(dbfs(peak), -0.9) << "head room below full scale";
        EXPECT_GE(dbfs(peak), -9.0);
        EXPECT_LE(level, -11.5) << "not louder than the other one-shots";
        EXPECT_GE(level, -35.0);
        // 0.003 is about 98 of the 32768 steps of a 16-bit sample. Loops are spared this test
        // because they may begin and end in mid-wave.
        EXPECT_LT(std::fabs(w.samples.front()), 0.003f) << "a click at the start";
        EXPECT_LT(std::fabs(w.samples.back()), 0.003f) << "a click at the end";
    }
}

std::vector<SoundCase> loops() {
    std::vector<SoundCase> out;
    for (const auto& c : kSounds)
        if (isLoop(c.name)) out.push_back(c);
    return out;
}

class CommittedLoop : public testing::TestWithParam<SoundCase> {};

TEST_P(CommittedLoop, JoinsWithoutAClick) {
    const SoundCase c = GetParam();
    artkit::Wav w;
    std::string error;
    ASSERT_TRUE(artkit::readWav(contentDir() / "sounds" / (std::string(c.name) + ".wav"), w, error)) << error;
    const auto& s = w.samples;
    const size_t n = s.size();
    // Typical step between neighbouring samples, against the step from the last to the first.
    std::vector<float> steps(n);
    for (size_t i = 0; i + 1 < n; ++i) steps[i] = s[i + 1] - s[i];
    // The last slot holds the step a player makes on looping, from the final sample back to the
    // first.
    steps[n - 1] = s[0] - s[n - 1];
    // The range stops before that slot, so a jump at the join cannot raise the limit it is
    // measured against.
    const double typical = rms(steps, 0, n - 1);
    // The limit grows with the sound's own movement: a typical step of 0.01 allows a little over
    // 0.04. The two 16-bit steps added keep rounding from failing a very quiet loop.
    EXPECT_LE(std::fabs(steps[n - 1]), 4 * typical + 2.0 / 32768) << "the loop point jumps";
    // The curve goes on, too: the first sample is where the last two were heading.
    std::vector<float> bends(n - 2);
    for (size_t i = 0; i + 2 < n; ++i) bends[i] = s[i + 2] - 2 * s[i + 1] + s[i];
    // A join can have a small step and still turn sharply. This is zero when the three samples lie
    // on a line: 0.1, 0.2 and then 0.3 give 0.3 - 0.4 + 0.1 = 0.
    const double bend = s[0] - 2 * s[n - 1] + s[n - 2];
    EXPECT_LE(std::fabs(bend), 4 * rms(bends, 0, bends.size()) + 2.0 / 32768) << "the loop point bends";

    // The length comes from the description the generator reads, so changing it there without
    // making the sound again fails here.
    const auto d = description(c.name);
    if (d.at("kind") == "music") {
        // A whole number of beats at the tempo of its description.
        const double beats = d.at("chords").size() * d.value("beats_per_bar", 4);
        // Each chord lasts one bar. 8 chords of 4 beats at 96 bpm make 32 * 60 / 96 = 20 seconds,
        // or 882000 samples. The comparison is exact, so a tempo that gives a fraction of a sample
        // fails.
        EXPECT_EQ(static_cast<double>(n), beats * 60.0 / d.at("bpm").get<double>() * 44100.0);
    } else {
        EXPECT_EQ(n, static_cast<size_t>(std::lround(d.at("seconds").get<double>() * 44100)));
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, CommittedSound, testing::ValuesIn(kSounds),
                         [](const auto& info) { return std::string(info.param.name); });
// The list is filtered from kSounds, so a new loop needs only its row there.
INSTANTIATE_TEST_SUITE_P(Loops, CommittedLoop, testing::ValuesIn(loops()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommittedSounds, EveryFileIsChecked) {
    std::set<std::string> expected;
    for (const auto& c : kSounds) expected.insert(c.name);
    // Fails for a sound without a row as well as for a row without a sound.
    EXPECT_EQ(artkit_test::stems(contentDir() / "sounds", ".wav"), expected);
}

}  // namespace
