// artkit_sounds: synthesises every sound effect and music loop of the game from sounds.json
// into <content>/sounds/ as 44.1 kHz mono 16-bit WAV.
//
//   artkit_sounds <sounds.json> <content-dir> [name...]
//
// Each entry names a maker ("kind"), its numbers, and its level: one-shots peak at about
// -1 dBFS (steady beeps a little lower, so that none is louder than -12 dBFS RMS), loops lower
// ("peak_db"). Loops are exact: their last sample runs on into the first.
#include "Sounds.h"
#include "core/Files.h"
#include "core/WavIO.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <set>

int main(int argc, char** argv) {
    using namespace artkit;
    if (argc < 3) {
        std::cerr << "usage: artkit_sounds <sounds.json> <content-dir> [name...]\n";
        return 2;
    }
    std::string text, error;
    if (!readTextFile(argv[1], text, error)) {
        std::cerr << "artkit_sounds: " << error << "\n";
        return 1;
    }
    const std::set<std::string> only(argv + 3, argv + argc);
    try {
        const Json all = Json::parse(text, nullptr, true, true);
        for (const auto& [name, d] : all.items()) {
            if (name.starts_with("_") || (!only.empty() && !only.count(name))) continue;
            const std::string kind = d.at("kind");
            Buffer b;
            if (kind == "music") {
                b = music(d);
            } else {
                const auto it = effectMakers().find(kind);
                if (it == effectMakers().end()) throw std::runtime_error(name + ": unknown kind \"" + kind + "\"");
                b = it->second(d);
            }
            // One-shots start and stop in silence, without a click.
            if (!name.ends_with("_loop")) fadeEdges(b, 0.002, 0.01);
            // Peak at the entry's level; a steady tone that would then be much louder than the
            // rest (beeps are almost all peak) is brought down to the one-shot loudness ceiling.
            normalise(b, d.value("peak_db", -1.0));
            const double ceiling = d.value("rms_ceiling_db", -12.0);
            if (const float level = rms(b); 20 * std::log10(std::max(level, 1e-9f)) > ceiling) {
                const float gain = static_cast<float>(std::pow(10.0, ceiling / 20) / level);
                for (float& s : b) s *= gain;
            }
            const auto file = std::filesystem::path(argv[2]) / "sounds" / (name + ".wav");
            if (!writeWav(file, b, kRate, error)) {
                std::cerr << "artkit_sounds: " << error << "\n";
                return 1;
            }
            std::printf("%-26s %6.2f s  peak %5.1f dBFS  rms %5.1f dBFS\n", (name + ".wav").c_str(), b.size() / double(kRate),
                        20 * std::log10(peak(b)), 20 * std::log10(std::max(rms(b), 1e-9f)));
        }
    } catch (const std::exception& e) {
        std::cerr << "artkit_sounds: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
