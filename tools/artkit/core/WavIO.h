#pragma once
// RIFF/WAVE, 16-bit PCM. The kit writes mono 44.1 kHz; the reader also takes the other
// channel counts and rates (espeak-ng's output, for one) and keeps the file's values.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace artkit {

struct Wav {
    int sampleRate = 44100;
    int channels = 1;
    int bitsPerSample = 16;
    std::vector<float> samples;  // interleaved, -1..1
};

// Rounds each sample to 16 bits (clipping at full scale).
bool writeWav(const std::filesystem::path& file, const std::vector<float>& mono, int sampleRate, std::string& error);
std::vector<std::uint8_t> encodeWav(const std::vector<float>& mono, int sampleRate);
// Reads 16-bit PCM. A data chunk whose size runs past the end of the file (a stream that was
// written before its length was known) is read up to the end.
bool decodeWav(const std::vector<std::uint8_t>& bytes, Wav& wav, std::string& error);
bool readWav(const std::filesystem::path& file, Wav& wav, std::string& error);

}  // namespace artkit
