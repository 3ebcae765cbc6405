/*
 * Turns one line of text into finished voice samples in two steps. speak runs the synthesiser as a
 * child process and loads the WAV it leaves in a temporary file; finishVoice then takes that
 * recording through mixing, resampling and trimming to the final level. The order inside
 * finishVoice matters, since trimming must see the bare speech before any squelch is added, and
 * the level is set last. The only thing calls to speak share is the temporary file's name, so
 * within one process they must run one after another.
 */
#include "Voice.h"

#include "core/Rng.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

// Handed to posix_spawn so that the child inherits this process's environment.
extern char** environ;

namespace artkit {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Second-order sections for the radio band.
struct Biquad {
    // The coefficients are stored already divided by a0. z1 and z2 carry the signal's past from
    // sample to sample, so each filter object serves one signal, fed in order.
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    static Biquad make(bool high, double hz, double rate) {
        const double w = 2 * kPi * hz / rate, c = std::cos(w), al = std::sin(w) / (2 * 0.707);
        const double a0 = 1 + al;
        const double b0 = high ? (1 + c) / 2 : (1 - c) / 2, b1 = high ? -(1 + c) : 1 - c;
        return {b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - al) / a0};
    }
    // Transposed direct form II: z1 must be updated before z2, because it needs the z2 of the
    // previous sample.
    float operator()(float x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float>(y);
    }
};

// Scales by the peak, not by loudness: -1 dBFS is a peak of about 0.891, so a buffer peaking at
// 0.5 is multiplied by about 1.78. An empty or silent buffer is left alone, which avoids a
// division by zero.
void normalise(std::vector<float>& b, double dbfs) {
    float p = 0;
    for (float s : b) p = std::max(p, std::fabs(s));
    if (p <= 0) return;
    const float g = static_cast<float>(std::pow(10.0, dbfs / 20) / p);
    for (float& s : b) s *= g;
}

}  // namespace

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // `<=` lets an empty last element be tried too. An empty element yields the bare name, which
    // is looked up in the current directory.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const std::filesystem::path candidate = std::filesystem::path(all.substr(start, end - start)) / name;
        if (!candidate.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

bool speak(const std::string& espeak, const VoiceStyle& style, const std::string& text, Wav& out, std::string& error) {
    const auto tmp = std::filesystem::temp_directory_path() / ("artkit-voice-" + std::to_string(::getpid()) + ".wav");
    const std::string speed = std::to_string(style.speed), pitch = std::to_string(style.pitch), file = tmp.string();
    // These pointers borrow from the strings above, which must live until the child has started.
    // The null entry ends the list.
    std::vector<const char*> argv = {espeak.c_str(), "-b", "1", "-v", style.voice.c_str(), "-s", speed.c_str(), "-p",
                                     pitch.c_str(), "-w", file.c_str(), text.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawn does not search PATH, so espeak has to be a usable path such as findOnPath
    // returns.
    if (posix_spawn(&pid, espeak.c_str(), nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0)
        return error = "cannot start " + espeak, false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return error = "espeak-ng failed for \"" + text + "\"", false;
    const bool ok = readWav(tmp, out, error);
    std::error_code ec;
    // With an error code, a failed delete neither throws nor changes the result.
    std::filesystem::remove(tmp, ec);
    return ok;
}

std::vector<float> resample(const std::vector<float>& in, int fromRate, int toRate) {
    if (fromRate == toRate) return in;
    // When the rate goes down, the cutoff drops with it to keep out aliasing: 48000 to 44100 gives
    // about 0.919. Going up it stays 1.
    const double ratio = double(toRate) / fromRate, cutoff = std::min(1.0, ratio);
    const int taps = 24;
    const size_t n = static_cast<size_t>(std::floor(in.size() * ratio));
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = i / ratio;
        const long centre = static_cast<long>(std::floor(t));
        double sum = 0;
        // Weighs the 48 input samples around t; for t = 10.5 that is k = -13 to 34. Positions
        // outside the input count as silence.
        for (long k = centre - taps + 1; k <= centre + taps; ++k) {
            if (k < 0 || k >= static_cast<long>(in.size())) continue;
            const double x = (t - k) * cutoff;
            const double sinc = std::fabs(x) < 1e-9 ? 1.0 : std::sin(kPi * x) / (kPi * x);
            const double w = 0.5 + 0.5 * std::cos(kPi * (t - k) / taps);  // Hann window
            sum += in[k] * sinc * w * cutoff;
        }
        out[i] = static_cast<float>(sum);
    }
    return out;
}

std::vector<float> finishVoice(const Wav& spoken, bool radio, unsigned seed) {
    // Mix down to mono, then to the game's rate.
    std::vector<float> mono(spoken.samples.size() / spoken.channels, 0.f);
    // Dividing by the channel count before adding keeps the mix no louder than its loudest
    // channel.
    for (size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < spoken.channels; ++c) mono[i] += spoken.samples[i * spoken.channels + c] / spoken.channels;
    const int rate = 44100;
    std::vector<float> v = resample(mono, spoken.sampleRate, rate);
    // Trim to the speech, keeping a breath of silence either side.
    float p = 0;
    for (float s : v) p = std::max(p, std::fabs(s));
    // The speech is the half-open range [first, last). The threshold is 2% of the peak, so quiet
    // voices are trimmed like loud ones; with a peak of 0 nothing is cut.
    size_t first = 0, last = v.size();
    while (first < v.size() && std::fabs(v[first]) < 0.02f * p) ++first;
    while (last > first && std::fabs(v[last - 1]) < 0.02f * p) --last;
    // The comparison keeps the unsigned subtraction from wrapping below zero.
    first = first > 1323 ? first - 1323 : 0;         // 30 ms before
    last = std::min(v.size(), last + 3528);          // 80 ms after
    v = std::vector<float>(v.begin() + static_cast<long>(first), v.begin() + static_cast<long>(last));
    if (radio) {
        // Full scale first, so the tanh below drives each line equally hard.
        normalise(v, 0);
        Biquad hp1 = Biquad::make(true, 320, rate), hp2 = Biquad::make(true, 320, rate);
        Biquad lp1 = Biquad::make(false, 3200, rate), lp2 = Biquad::make(false, 3200, rate);
        // Two sections in a row double the steepness at each band edge. Dividing by tanh(2.2) maps
        // an input of 1 back to 1 while lifting quiet parts.
        for (float& s : v) s = static_cast<float>(std::tanh(2.2 * lp2(lp1(hp2(hp1(s))))) / std::tanh(2.2));
        // Squelch: a short hiss as the channel opens and closes.
        Rng rng(seed);
        auto hiss = [&](size_t at, size_t len, float gain) {
            Biquad bp = Biquad::make(true, 1800, rate), lp = Biquad::make(false, 4200, rate);
            for (size_t i = 0; i < len; ++i) {
                const float env = std::sin(static_cast<float>(kPi) * i / len);
                // Grows the buffer one sample at a time, so a burst may start right at the end but
                // not beyond it.
                if (at + i >= v.size()) v.push_back(0.f);
                v[at + i] += lp(bp(static_cast<float>(rng.uniform() * 2 - 1))) * gain * env;
            }
        };
        // Makes 50 ms of room in front; the opening hiss fills 40 ms of it, leaving a 10 ms gap
        // before the speech.
        v.insert(v.begin(), 2205, 0.f);
        hiss(0, 1764, 0.25f);
        hiss(v.size(), 3087, 0.3f);
    }
    // Soft edges so the file starts and ends in silence.
    const size_t fade = std::min<size_t>(441, v.size() / 2);
    for (size_t i = 0; i < fade; ++i) {
        v[i] *= float(i) / fade;
        v[v.size() - 1 - i] *= float(i) / fade;
    }
    normalise(v, -1.0);
    return v;
}

}  // namespace artkit
