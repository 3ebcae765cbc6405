#pragma once
// Speaking a line with espeak-ng and turning the result into a game voice file: 44.1 kHz mono,
// trimmed, optionally through a radio band with squelch, normalised to -1 dBFS.
#include "core/WavIO.h"

#include <string>
#include <vector>

namespace artkit {

struct VoiceStyle {
    std::string voice;  // espeak-ng voice and variant, e.g. "en-gb+m3"
    int speed = 150;    // words per minute
    int pitch = 50;     // 0..99
    bool radio = false;
};

// Full path of an executable found on PATH, or empty.
std::string findOnPath(const std::string& name);
// Runs espeak-ng (no shell: the text is one argument) and reads the WAV it writes.
bool speak(const std::string& espeak, const VoiceStyle& style, const std::string& text, Wav& out, std::string& error);
// Resampled to 44.1 kHz mono, trimmed to the speech, radio-coloured if asked, normalised.
std::vector<float> finishVoice(const Wav& spoken, bool radio, unsigned seed);
// Windowed-sinc resampling of mono samples.
std::vector<float> resample(const std::vector<float>& in, int fromRate, int toRate);

}  // namespace artkit
