// Music loops: warm pad chords, a plucked arpeggio, a bass line and (optionally) drums, all
// from the bars, chords and patterns of one sounds.json entry. The loop is a whole number of
// beats long; notes that ring past its end are folded back onto its start, and the reverb is
// run as a loop, so the file repeats without a seam.
#include "Sounds.h"

#include <cmath>
#include <stdexcept>

namespace artkit {

namespace {

std::vector<int> ints(const Json& j) {
    std::vector<int> v;
    for (const auto& x : j) v.push_back(x.get<int>());
    return v;
}

// Chord tone k of a chord, going up an octave each time round the chord.
int chordTone(const std::vector<int>& chord, int k) {
    // For the chord {0, 4, 7}, k = 4 gives 4 % 3 = 1 and 4 / 3 = 1, so 4 + 12 = 16. The chord must
    // not be empty and k not negative; music() skips negative steps as rests.
    const int n = static_cast<int>(chord.size());
    return chord[k % n] + 12 * (k / n);
}

// Adds one pad note to `out`: three saws, one in tune and two slightly above and below, through
// one low-pass. It sounds for `gate` plus the release, so it overlaps the next chord, or in the
// last bar runs past the loop's end.
void padNote(Buffer& out, double start, double gate, double note, const Json& p) {
    const double a = p.value("attack", 1.0), r = p.value("release", 1.5), detune = p.value("detune", 0.1);
    const int n = samples(gate + r);
    const int at = samples(start);
    Biquad lp(Biquad::Lowpass, p.value("cutoff", 1400.0), 0.7);
    // Different starting phases keep the three saws from setting off in step, which would give
    // every note the same sharp edge.
    double ph[3] = {0.0, 0.31, 0.67};
    const double hz[3] = {midiHz(note), midiHz(note + detune), midiHz(note - detune)};
    // The buffer grows to fit each note, even past the loop's length; music() folds the excess
    // back later.
    if (out.size() < static_cast<size_t>(at + n)) out.resize(at + n, 0.f);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        for (int k = 0; k < 3; ++k) {
            ph[k] += hz[k] / kRate;
            v += saw(ph[k], hz[k] / kRate);
        }
        out[at + i] += static_cast<float>(lp(static_cast<float>(v / 3)) * adsr(t, gate, a, 0.5, 0.85, r));
    }
}

void pluck(Buffer& out, double start, double len, double note, double decay, double cutoff, double duty) {
    const int n = samples(len + 0.3), at = samples(start);
    const double hz = midiHz(note);
    Biquad lp(Biquad::Lowpass, cutoff, 0.9);
    double ph = 0;
    if (out.size() < static_cast<size_t>(at + n)) out.resize(at + n, 0.f);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        ph += hz / kRate;
        // After `len` a second, faster decay takes over. Across the 0.3 s tail it falls to
        // exp(-9), about 0.0001, so the note can stop there without a click.
        const double env = std::exp(-t * decay) * std::min(1.0, t / 0.003) * (t < len ? 1 : std::exp(-(t - len) * 30));
        out[at + i] += static_cast<float>(lp(static_cast<float>(0.6 * square(ph, hz / kRate, duty) + 0.4 * triangle(ph))) * env);
    }
}

void bassNote(Buffer& out, double start, double len, double note) {
    const int n = samples(len + 0.1), at = samples(start);
    const double hz = midiHz(note);
    Biquad lp(Biquad::Lowpass, 500, 0.8);
    double ph = 0;
    if (out.size() < static_cast<size_t>(at + n)) out.resize(at + n, 0.f);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        ph += hz / kRate;
        const double env = adsr(t, len, 0.008, 0.2, 0.7, 0.08);
        // Only the saw is filtered; the sine goes past the filter, so the fundamental keeps its
        // full weight. The 0.08 s release fits in the 0.1 s added to the length.
        out[at + i] += static_cast<float>((0.7 * sine(ph) + 0.3 * lp(static_cast<float>(saw(ph, hz / kRate)))) * env);
    }
}

// 'k' is a tone dropping from 135 towards 45 Hz, 's' is noise with a 190 Hz tone, and any other
// letter is a short high tick. `rng` is shared by all hits, so repeated ones differ a little.
void drum(Buffer& out, double start, char kind, Rng& rng) {
    const int at = samples(start);
    const int n = samples(kind == 'k' ? 0.35 : kind == 's' ? 0.25 : 0.06);
    if (out.size() < static_cast<size_t>(at + n)) out.resize(at + n, 0.f);
    Biquad hp(Biquad::Highpass, 7000, 0.7), bp(Biquad::Bandpass, 1800, 0.9);
    double ph = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const float w = static_cast<float>(rng.uniform() * 2 - 1);
        double v = 0;
        if (kind == 'k') {
            ph += (45 + 90 * std::exp(-t * 30)) / kRate;
            v = sine(ph) * std::exp(-t * 9) * std::min(1.0, t / 0.002);
        } else if (kind == 's') {
            ph += 190.0 / kRate;
            v = (bp(w) * 1.4 * std::exp(-t * 14) + 0.4 * sine(ph) * std::exp(-t * 25)) * std::min(1.0, t / 0.001);
        } else {
            v = hp(w) * std::exp(-t * 70) * 0.6;
        }
        out[at + i] += static_cast<float>(v);
    }
}

}  // namespace

Buffer music(const Json& d) {
    const double bpm = d.at("bpm");
    const int beatsPerBar = d.value("beats_per_bar", 4);
    const auto& chords = d.at("chords");
    const int bars = static_cast<int>(chords.size());
    const double beat = 60.0 / bpm, bar = beat * beatsPerBar;
    const double exact = bars * beatsPerBar * beat * kRate;
    const int length = static_cast<int>(std::lround(exact));
    // Beats that don't add up to whole samples would make the loop drift from its tempo at each
    // repeat, so such a tempo is refused. The small tolerance allows for rounding in the
    // floating-point sum.
    if (std::fabs(exact - length) > 1e-6)
        throw std::runtime_error("the loop is not a whole number of samples; pick another tempo");
    const int root = d.at("root");
    Rng rng(d.value("seed", 1));
    // Each part has its own buffer, so it can be folded and given its own gain. A part missing
    // from the entry stays empty.
    Buffer pad, arp, bass, drums;
    for (int b = 0; b < bars; ++b) {
        const std::vector<int> chord = ints(chords.at(b));
        // Worked out from the bar number, not summed, so rounding errors don't pile up over the
        // bars.
        const double t0 = b * bar;
        if (d.contains("pad")) {
            const auto& p = d.at("pad");
            for (int k = 0; k < static_cast<int>(chord.size()); ++k)
                padNote(pad, t0, bar, root + p.value("octave", 0) + chord[k], p);
        }
        if (d.contains("arp")) {
            const auto& a = d.at("arp");
            const std::vector<int> pattern = ints(a.at("pattern"));
            const int steps = a.value("steps_per_beat", 4) * beatsPerBar;
            const double step = bar / steps;
            for (int s = 0; s < steps; ++s) {
                // The pattern runs on across bar lines: six entries against 16 steps start the
                // second bar at entry 4. It must not be empty, as its size is the divisor.
                const int k = pattern[(b * steps + s) % pattern.size()];
                if (k < 0) continue;  // a rest
                pluck(arp, t0 + s * step, step * 0.9, root + a.value("octave", 12) + chordTone(chord, k), a.value("decay", 6.0),
                      a.value("cutoff", 3000.0), a.value("duty", 0.3));
            }
        }
        if (d.contains("bass")) {
            const auto& bs = d.at("bass");
            const std::vector<int> pattern = ints(bs.at("pattern"));
            const double step = bar / pattern.size();
            // Each entry is a length in steps, and zero or less is a rest: 2 holds the note for
            // 1.8 steps. The pattern fills one bar, starts over in the next and plays the chord's
            // first note.
            for (size_t s = 0; s < pattern.size(); ++s)
                if (pattern[s] > 0) bassNote(bass, t0 + s * step, step * pattern[s] * 0.9, root + bs.value("octave", -12) + chord[0]);
        }
        if (d.contains("drums")) {
            // Each key is a drum, told apart by its first letter, and its string is one bar cut
            // into equal steps: 16 characters in a bar of four beats are sixteenths.
            for (const auto& [kind, line] : d.at("drums").items()) {
                const std::string pattern = line;
                const double step = bar / pattern.size();
                for (size_t s = 0; s < pattern.size(); ++s)
                    if (pattern[s] == 'x') drum(drums, t0 + s * step, kind[0], rng);
            }
        }
    }
    Buffer mix(length, 0.f);
    auto add = [&](const Buffer& part, const char* key) {
        // Must come before d.at(key), which throws when the entry has no such part.
        if (part.empty()) return;
        mixInto(mix, foldLoop(part, length), 0, d.at(key).value("gain", 0.5f));
    };
    add(pad, "pad");
    add(arp, "arp");
    add(bass, "bass");
    // The drums' gain is a key of the entry itself, because every key inside "drums" is read as a
    // pattern.
    if (!drums.empty()) mixInto(mix, foldLoop(drums, length), 0, d.value("drum_gain", 0.5f));
    const float wetGain = d.value("reverb", 0.3f);
    // Made from the finished dry mix before anything wet is added, so all the parts share one
    // room.
    const Buffer wet = processLooped(mix, [](const Buffer& x) { return reverb(x, 1.15, 0.35); });
    mixInto(mix, wet, 0, wetGain);
    return mix;
}

}  // namespace artkit
