/*
 * Converts float samples to and from the bytes of a 16-bit PCM WAV held in memory; the two file
 * functions only add disk access around that. Encoding lays down one fixed 44-byte header and then
 * the samples, while decoding walks the chunk list, so it copes with other chunks ahead of the
 * data. Failures come back as false with a message in the caller's string.
 */
#include "WavIO.h"

#include "Files.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace artkit {

namespace {
// Low byte first whatever the host's byte order: put32 of 0x12345678 appends 78 56 34 12.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void putTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}
// No bounds check here: the caller makes sure the bytes exist. The unsigned result lets get32
// shift the upper half by 16 without touching a sign bit.
std::uint32_t get16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t get32(const std::uint8_t* p) { return get16(p) | (get16(p + 2) << 16); }
}  // namespace

std::vector<std::uint8_t> encodeWav(const std::vector<float>& mono, int sampleRate) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(mono.size() * 2);
    std::vector<std::uint8_t> b;
    b.reserve(44 + dataBytes);
    putTag(b, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    put32(b, 36 + dataBytes);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, static_cast<std::uint32_t>(sampleRate));
    put32(b, static_cast<std::uint32_t>(sampleRate * 2));
    put16(b, 2);
    put16(b, 16);
    putTag(b, "data");
    put32(b, dataBytes);
    for (float s : mono) {
        // Clamped before scaling so that loud input cannot wrap round. Full scale is 32767 both
        // ways, so -32768 is not written; 0.5 gives 16383.5, rounded to 16384.
        const long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        put16(b, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xFFFF);
    }
    return b;
}

bool writeWav(const std::filesystem::path& file, const std::vector<float>& mono, int sampleRate, std::string& error) {
    return writeBinaryFile(file, encodeWav(mono, sampleRate), error);
}

bool decodeWav(const std::vector<std::uint8_t>& bytes, Wav& wav, std::string& error) {
    // Drops what an earlier decode left behind. After a failure the format fields may already be
    // filled in.
    wav = Wav{};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return error = "not a RIFF/WAVE file", false;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + pos;
        size_t size = get32(chunk + 4);
        const size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // A longer fmt chunk is accepted; its extra bytes are stepped over through `size`.
            if (size < 16 || body + 16 > bytes.size()) return error = "short fmt chunk", false;
            const std::uint8_t* f = bytes.data() + body;
            if (get16(f) != 1) return error = "not PCM (format " + std::to_string(get16(f)) + ")", false;
            wav.channels = static_cast<int>(get16(f + 2));
            wav.sampleRate = static_cast<int>(get32(f + 4));
            wav.bitsPerSample = static_cast<int>(get16(f + 14));
            if (wav.bitsPerSample != 16) return error = std::to_string(wav.bitsPerSample) + "-bit samples", false;
            if (wav.channels < 1) return error = "no channels", false;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return error = "data before fmt", false;
            size = std::min(size, bytes.size() - body);
            // Counts single values over all channels, not frames; an odd last byte is dropped.
            const size_t n = size / 2;
            wav.samples.resize(n);
            for (size_t i = 0; i < n; ++i)
                wav.samples[i] = std::max(static_cast<std::int16_t>(get16(bytes.data() + body + 2 * i)) / 32767.0f, -1.0f);  // as written
            return true;
        }
        // Chunks start on even offsets, so an odd size has a pad byte: size 5 advances 8 + 6 = 14
        // bytes.
        pos = body + size + (size & 1);
    }
    return error = "no data chunk", false;
}

bool readWav(const std::filesystem::path& file, Wav& wav, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readBinaryFile(file, bytes, error)) return false;
    // Only decoding errors get the file name put in front; a read error is passed on as it came.
    if (!decodeWav(bytes, wav, error)) return error = file.filename().string() + ": " + error, false;
    return true;
}

}  // namespace artkit
