#pragma once
// A small synthesiser toolbox for the kit's sounds: oscillators, envelopes, filters, a plate
// of comb/all-pass reverb, and the level and loop helpers every sound goes through.
#include "core/Rng.h"

#include <vector>

namespace artkit {

constexpr int kRate = 44100;
using Buffer = std::vector<float>;

inline int samples(double seconds) { return static_cast<int>(seconds * kRate + 0.5); }
double midiHz(double note);

// Band-limited-enough oscillators driven by a running phase in cycles (0..1).
double sine(double phase);
double saw(double phase, double dphase);     // with a polynomial step correction
double square(double phase, double dphase, double duty = 0.5);
double triangle(double phase);

// Attack-decay-sustain-release, times in seconds; `gate` is how long the note is held.
double adsr(double t, double gate, double a, double d, double s, double r);

// Filters keep their state between calls; run them over a buffer sample by sample.
class Biquad {
public:
    enum Kind { Lowpass, Highpass, Bandpass };
    Biquad(Kind kind, double hz, double q) { set(kind, hz, q); }
    void set(Kind kind, double hz, double q);
    float operator()(float x);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

class OnePole {
public:
    explicit OnePole(double hz);
    float operator()(float x);

private:
    double a_, y_ = 0;
};

// Wet signal of a small room/plate reverb (four combs into two all-passes).
Buffer reverb(const Buffer& dry, double size, double damp);

void mixInto(Buffer& out, const Buffer& in, int offset, float gain);
float peak(const Buffer& b);
float rms(const Buffer& b);
// Scales so that the highest peak sits at `dbfs` (for example -1).
void normalise(Buffer& b, double dbfs);
void fadeEdges(Buffer& b, double inSeconds, double outSeconds);
// Turns a rendering of one loop plus its tail into an exact loop of `length` samples: the
// part past the end is folded back onto the start (it is where the next round's start would
// hear it), so the last sample runs straight on into the first.
Buffer foldLoop(const Buffer& rendered, int length);
// Runs `process` over two rounds of the loop and keeps the second, so filters and reverbs
// settle into the loop's own steady state and their output loops too.
template <class F>
Buffer processLooped(const Buffer& loop, F&& process) {
    Buffer twice(loop);
    twice.insert(twice.end(), loop.begin(), loop.end());
    Buffer out = process(twice);
    return Buffer(out.begin() + static_cast<long>(loop.size()), out.begin() + static_cast<long>(2 * loop.size()));
}

}  // namespace artkit
