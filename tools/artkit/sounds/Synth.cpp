/*
 * Makes and shapes the mono sample buffers behind the sounds. The oscillators and the envelope
 * hold no state: the caller passes a running phase or a time for each sample. The filters carry
 * their past from call to call, so one object serves one signal, fed in order. The remaining
 * helpers work on whole buffers, and their order matters: a level set before a mix or a filter no
 * longer holds after it.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace artkit {

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Softens the jump of a saw or square where the phase wraps (a polynomial band-limited step).
double blep(double t, double dt) {
    // Just after the wrap this runs from -1 up to 0, just before it from 0 up to +1. Subtracted
    // from a saw, both sides of the jump meet at 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}
}  // namespace

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

double sine(double phase) { return std::sin(kTwoPi * phase); }

double saw(double phase, double dphase) {
    const double p = phase - std::floor(phase);
    return 2 * p - 1 - blep(p, dphase);
}

double square(double phase, double dphase, double duty) {
    const double p = phase - std::floor(phase);
    double v = p < duty ? 1 : -1;
    v += blep(p, dphase);
    // The falling edge sits at p = duty, so the phase is shifted until that point wraps: with duty
    // 0.25, p = 0.25 gives q = 0.
    double q = p + (1 - duty);
    q -= std::floor(q);
    v -= blep(q, dphase);
    return v;
}

double triangle(double phase) {
    const double p = phase - std::floor(phase);
    return 4 * std::fabs(p - 0.5) - 1;
}

double adsr(double t, double gate, double a, double d, double s, double r) {
    if (t < 0) return 0;
    auto held = [&](double u) {
        if (u < a) return u / a;
        if (u < a + d) return 1 - (1 - s) * (u - a) / d;
        return s;
    };
    // Release starts from the level reached at the gate, not from s: a 0.1 s attack let go at 0.05
    // s fades from 0.5. Zero a, d or r skips its stage without a division.
    if (t < gate) return held(t);
    const double tail = t - gate;
    return tail < r ? held(gate) * (1 - tail / r) : 0;
}

void Biquad::set(Kind kind, double hz, double q) {
    // The cap keeps the cutoff below half the sample rate. The state z1_ and z2_ is left alone, so
    // a filter can be retuned in the middle of a signal.
    const double w = kTwoPi * std::min(hz, kRate * 0.45) / kRate, c = std::cos(w), al = std::sin(w) / (2 * q);
    double b0, b1, b2;
    switch (kind) {
        case Lowpass: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
        case Highpass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
        default: b0 = al; b1 = 0; b2 = -al; break;
    }
    const double a0 = 1 + al;
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2 * c / a0;
    a2_ = (1 - al) / a0;
}

float Biquad::operator()(float x) {
    // Transposed direct form II.
    const double y = b0_ * x + z1_;
    // Needs z2_ from the previous sample, so it must run before the next line replaces it.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
}

OnePole::OnePole(double hz) : a_(1 - std::exp(-kTwoPi * hz / kRate)) {}

float OnePole::operator()(float x) {
    y_ += a_ * (x - y_);
    return static_cast<float>(y_);
}

Buffer reverb(const Buffer& dry, double size, double damp) {
    const int combs[4] = {1116, 1188, 1277, 1356}, passes[2] = {556, 441};
    Buffer wet(dry.size(), 0.f);
    for (int c : combs) {
        const int len = static_cast<int>(c * size);
        // Each comb feeds its delayed output back, dulled by `damp` and scaled by 0.84 so that it
        // dies away. `size` must leave at least one sample in every line.
        std::vector<double> line(len, 0.0);
        double lp = 0;
        int pos = 0;
        for (size_t i = 0; i < dry.size(); ++i) {
            const double out = line[pos];
            lp = out * (1 - damp) + lp * damp;
            line[pos] = dry[i] + lp * 0.84;
            pos = (pos + 1) % len;
            wet[i] += static_cast<float>(out * 0.25);
        }
    }
    for (int p : passes) {
        const int len = static_cast<int>(p * size);
        std::vector<double> line(len, 0.0);
        int pos = 0;
        for (float& s : wet) {
            const double buf = line[pos];
            line[pos] = s + buf * 0.5;
            s = static_cast<float>(buf - s);
            pos = (pos + 1) % len;
        }
    }
    return wet;
}

void mixInto(Buffer& out, const Buffer& in, int offset, float gain) {
    if (out.size() < in.size() + offset) out.resize(in.size() + offset, 0.f);
    for (size_t i = 0; i < in.size(); ++i) out[i + offset] += in[i] * gain;
}

float peak(const Buffer& b) {
    float p = 0;
    for (float s : b) p = std::max(p, std::fabs(s));
    return p;
}

float rms(const Buffer& b) {
    double sum = 0;
    for (float s : b) sum += double(s) * s;
    return b.empty() ? 0.f : static_cast<float>(std::sqrt(sum / b.size()));
}

void normalise(Buffer& b, double dbfs) {
    const float p = peak(b);
    if (p <= 0) return;
    const float g = static_cast<float>(std::pow(10.0, dbfs / 20) / p);
    for (float& s : b) s *= g;
}

void fadeEdges(Buffer& b, double inSeconds, double outSeconds) {
    // Each fade is cut to the buffer's length; in a short buffer the two overlap and multiply.
    const int fi = std::min<int>(samples(inSeconds), static_cast<int>(b.size()));
    const int fo = std::min<int>(samples(outSeconds), static_cast<int>(b.size()));
    for (int i = 0; i < fi; ++i) b[i] *= static_cast<float>(i) / fi;
    for (int i = 0; i < fo; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / fo;
}

Buffer foldLoop(const Buffer& rendered, int length) {
    Buffer loop(length, 0.f);
    // With length 1000, sample 1200 lands on 200; a tail longer than one round wraps again.
    for (size_t i = 0; i < rendered.size(); ++i) loop[i % length] += rendered[i];
    return loop;
}

}  // namespace artkit
