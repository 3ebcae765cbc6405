// The game's sound effects, each a few lines of synthesis. Loops come out exactly seamless:
// their noise is made for one round and filtered as a loop (processLooped), and anything
// that rings past the end is folded back onto the start (foldLoop).
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace artkit {

namespace {

// For std::cos, which works in radians; sine() is given its phase in whole cycles, so the other
// tones here need no such factor.
constexpr double kTwoPi = 6.283185307179586;

// White noise between -1 and 1, one draw per sample. The draws move `rng` on, so the order of
// noise calls within a sound decides what a given seed sounds like.
Buffer noise(Rng& rng, int n) {
    Buffer b(n);
    for (float& s : b) s = static_cast<float>(rng.uniform() * 2 - 1);
    return b;
}

// A tone whose pitch glides exponentially from `f0` to `f1` over the sound, shaped by `env`.
template <class Wave, class Env>
Buffer glide(double seconds, double f0, double f1, Wave wave, Env env) {
    const int n = samples(seconds);
    Buffer b(n);
    // Phase is counted in cycles and summed step by step. Computing it as f times time would bend
    // the pitch wrongly while f changes, and jumps in f would click.
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        // Here t is the share of the sound gone by, for the pitch, while `env` below is given
        // seconds. The glide is even in musical steps: from 2200 to 260 Hz the halfway pitch is
        // sqrt(2200 * 260), about 756 Hz, not 1230. Both ends must be above zero.
        const double t = double(i) / n;
        const double f = f0 * std::pow(f1 / f0, t);
        phase += f / kRate;
        // The wave also gets the phase step per sample, which saw() and square() take beside the
        // phase.
        b[i] = static_cast<float>(wave(phase, f / kRate) * env(i / double(kRate)));
    }
    return b;
}

// Lays `count` tones of `on` seconds on silence, each followed by `off` seconds of gap. With 2
// beeps of 0.055 and 0.035 the second starts at 0.09 s and the buffer is 0.18 s long.
Buffer beeps(const Json& d, double hz, int count, double on, double off, double duty) {
    Buffer b(samples(count * (on + off)), 0.f);
    for (int k = 0; k < count; ++k) {
        // Without "alternate" every beep is at `hz`. With it, the odd k, so the second and fourth
        // beep, take that pitch instead: the division by hz cancels the factor in front, which
        // needs hz to be nonzero.
        const double f = hz * (k % 2 && d.contains("alternate") ? d.at("alternate").get<double>() / hz : 1.0);
        // The gate closes 12 ms before the end and the release takes those 12 ms, so the tone
        // reaches silence just as its buffer runs out and doesn't click.
        Buffer tone = glide(on, f, f, [duty](double p, double dp) { return 0.6 * square(p, dp, duty) + 0.4 * sine(p); },
                            [on](double t) { return adsr(t, on - 0.012, 0.004, 0.02, 0.85, 0.012); });
        // A fresh filter for each beep, so nothing from the last one leaks into the next.
        Biquad lp(Biquad::Lowpass, 5000, 0.7);
        for (float& s : tone) s = lp(s);
        mixInto(b, tone, samples(k * (on + off)), 1.f);
    }
    return b;
}

// A falling zap: a saw with a sine an octave below it (half the phase), dropping over 0.32 s. The
// 2 ms rise avoids a click, and by the end the decay has reached exp(-3.5), about 3 percent.
Buffer laser(const Json& d) {
    Rng rng(d.value("seed", 1));
    const double len = 0.32;
    Buffer b = glide(len, d.value("from_hz", 2200.0), d.value("to_hz", 260.0),
                     [](double p, double dp) { return 0.55 * saw(p, dp) + 0.45 * sine(p * 0.5); },
                     [](double t) { return std::exp(-t * 11) * std::min(1.0, t / 0.002); });
    // A short noisy crack at the start.
    Buffer crack = noise(rng, samples(0.03));
    Biquad hp(Biquad::Highpass, 2500, 0.7);
    // High-passed noise under a straight fade that starts at 1 and ends one step above zero, so
    // the crack stops without a jump.
    for (size_t i = 0; i < crack.size(); ++i) crack[i] = hp(crack[i]) * static_cast<float>(1 - double(i) / crack.size());
    mixInto(b, crack, 0, 0.5f);
    // Runs after the crack is mixed in, so tone and crack lose their harsh top together.
    Biquad lp(Biquad::Lowpass, 7000, 0.7);
    for (float& s : b) s = lp(s);
    return b;
}

// Four layers from one pass over time: filtered noise for the body, a low rumble, a falling sine
// boom and random debris. Room reverb goes on the finished mix.
Buffer explosion(const Json& d) {
    Rng rng(d.value("seed", 2));
    const double len = d.value("seconds", 2.6);
    // "depth" lowers the boom and the body's colour (a planet breaking, not a ship); "tail"
    // below 1 slows the decay; "aftershocks" are later blasts, each softer, at those seconds.
    const double depth = d.value("depth", 1.0), tail = d.value("tail", 1.0);
    const std::vector<double> after = d.value("aftershocks", std::vector<double>{});
    const int n = samples(len);
    Buffer b(n, 0.f);
    Biquad lp(Biquad::Lowpass, 3000, 0.8);
    OnePole rumble(180 * depth);
    double boomPhase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // The cutoff closes as the blast cools: at depth 1 it starts at 4380 Hz and is near 350 Hz
        // after one second. It follows the time since the first blast, so aftershocks come out
        // darker and don't open it again.
        lp.set(Biquad::Lowpass, (180 + 4200 * std::exp(-t * 3.2)) * depth, 0.8);
        // One noise value feeds both the body and the rumble. Adding or removing a draw in this
        // loop changes everything after it for the same seed.
        const float w = static_cast<float>(rng.uniform() * 2 - 1);
        double env = std::exp(-t * 1.6 * tail) * std::min(1.0, t / 0.004);
        double boomEnv = std::exp(-t * 3.5 * tail) * std::min(1.0, t / 0.006);
        for (size_t k = 0; k < after.size(); ++k) {
            const double u = t - after[k];
            // An aftershock adds nothing until its time has come; without this skip the negative u
            // would make the exponential grow instead of decay.
            if (u <= 0) continue;
            // Loudness goes by place in the list, not by time: 0.7 for the first, 0.35 for the
            // second, about 0.23 for the third. The list should therefore be in the order the
            // blasts are heard.
            const double g = 0.7 / double(k + 1);
            env += g * std::exp(-u * 2.2 * tail) * std::min(1.0, u / 0.004);
            boomEnv += g * std::exp(-u * 4.0 * tail) * std::min(1.0, u / 0.006);
        }
        const double body = lp(w) * env;
        const double low = rumble(w) * 3.0 * std::exp(-t * 1.1 * tail);
        // The boom drops from 88 Hz towards 38 Hz, both scaled by depth. The phase runs on through
        // the aftershocks, which only lift boomEnv.
        boomPhase += (38 + 50 * std::exp(-t * 6)) * depth / kRate;
        const double boom = sine(boomPhase) * boomEnv;
        // Sparse crackle of debris in the first second.
        const double crackle = (rng.uniform() < 0.0015 * std::exp(-t * 2.5 * tail)) ? (rng.uniform() - 0.5) * 1.6 : 0;
        // The crackle is a lone sample of up to 0.8 either way. Its chance per sample starts at
        // 0.15 percent and dies away, and its size is drawn only when one happens.
        b[i] = static_cast<float>(body + low + 0.9 * boom + crackle);
    }
    Buffer wet = reverb(b, 1.2, 0.45);
    mixInto(b, wet, 0, 0.35f);
    fadeEdges(b, 0, 0.3);
    return b;
}

// A thud sliding from 170 to 110 Hz with a burst of band-passed noise on top. The noise decays
// almost twice as fast (30 against 16), so the knock comes first and the thud is left ringing.
Buffer hit(const Json& d) {
    Rng rng(d.value("seed", 3));
    const int n = samples(0.28);
    Buffer b(n);
    Biquad bp(Biquad::Bandpass, 1400, 1.2);
    double ph = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        ph += (170 - 60 * t / 0.28) / kRate;
        b[i] = static_cast<float>(bp(static_cast<float>(rng.uniform() * 2 - 1)) * 1.6 * std::exp(-t * 30) +
                                  sine(ph) * std::exp(-t * 16) * std::min(1.0, t / 0.002));
    }
    return b;
}

// A metallic ring from four partials that aren't multiples of one another. Their pitches are
// fixed, so the phase can be taken straight from t, with a small 7 Hz wobble shared by all four.
Buffer damageBlocked(const Json& d) {
    Rng rng(d.value("seed", 4));
    const int n = samples(0.75);
    Buffer b(n);
    Biquad bp(Biquad::Bandpass, 3000, 2);
    const double partials[4] = {740, 1113, 1487, 2230};
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        // Higher partials start quieter and die sooner: the lowest has level 1 and decay 5, the
        // highest level 1/4 and decay 11. The ring grows duller as it fades, as struck metal does.
        for (int k = 0; k < 4; ++k) v += sine(partials[k] * t + 0.15 * sine(7 * t)) * std::exp(-t * (5 + 2 * k)) / (k + 1);
        // A quick swish of the shield taking the blow.
        bp.set(Biquad::Bandpass, 1200 + 5000 * t, 2);
        // The swish's band climbs with t, from 1200 Hz to 4950 Hz at the end of the 0.75 s, but
        // its decay means that most of it is heard near the bottom.
        v += bp(static_cast<float>(rng.uniform() * 2 - 1)) * std::exp(-t * 9) * 0.8;
        b[i] = static_cast<float>(v * std::min(1.0, t / 0.003));
    }
    return b;
}

Buffer lockBeep(const Json& d) { return beeps(d, d.value("hz", 1900.0), 2, 0.055, 0.035, 0.5); }
Buffer refusalBeep(const Json& d) {
    Buffer b = beeps(d, d.value("hz", 233.0), 2, 0.16, 0.05, 0.5);
    return b;
}
Buffer countdownBeep(const Json& d) {
    // "seconds" has to be more than 0.06, since that much is taken off the gate for the release;
    // at 0.22 the tone is held for 0.16 s and then fades to the end.
    const double len = d.value("seconds", 0.22), hz = d.value("hz", 1000.0);
    return glide(len, hz, hz, [](double p, double) { return 0.8 * sine(p) + 0.2 * sine(2 * p); },
                 [len](double t) { return adsr(t, len - 0.06, 0.005, 0.05, 0.7, 0.06); });
}
Buffer overheat(const Json& d) { return beeps(d, d.value("hz", 880.0), 4, 0.14, 0.11, 0.5); }

Buffer nitro(const Json& d) {
    Rng rng(d.value("seed", 5));
    const double len = 1.6;
    const int n = samples(len);
    Buffer b(n);
    Biquad bp(Biquad::Bandpass, 400, 1.5);
    double ph = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate, u = t / len;
        // Rises over 80 ms, holds until 0.35 s, then decays to about 2 percent at the end. The
        // max() keeps the exponent at zero during the hold.
        const double env = std::min(1.0, t / 0.08) * std::exp(-std::max(0.0, t - 0.35) * 3.2);
        // The band sweeps up by a factor of 12, from 300 to 3600 Hz, and stays there once u
        // reaches 0.625, which is 1.0 s into the sound.
        bp.set(Biquad::Bandpass, 300 * std::pow(12.0, std::min(1.0, u * 1.6)), 1.3);
        ph += (90 + 260 * u) / kRate;
        b[i] = static_cast<float>(env * (bp(static_cast<float>(rng.uniform() * 2 - 1)) * 2.2 + 0.35 * saw(ph, 200.0 / kRate)));
    }
    return b;
}

Buffer thrusterLoop(const Json& d) {
    Rng rng(d.value("seed", 6));
    const int n = samples(d.value("seconds", 2.0));
    const Buffer white = noise(rng, n);
    // Deep engine roar: two bands of the same noise, filtered as a loop, with a slow swell
    // that goes round a whole number of times.
    Buffer roar = processLooped(white, [](const Buffer& x) {
        Buffer y(x.size());
        // The filters are made inside the function handed to processLooped, so their state begins
        // fresh in each call and nothing carries over from outside.
        Biquad lo(Biquad::Lowpass, 420, 0.9), band(Biquad::Bandpass, 95, 1.4);
        for (size_t i = 0; i < x.size(); ++i) y[i] = lo(x[i]) * 1.2f + band(x[i]) * 2.0f;
        return y;
    });
    // Must be a whole number: the swell is measured in rounds, and a fraction would leave a step
    // in loudness at the seam.
    const double cycles = d.value("swells", 4);
    // For 2.0 seconds this is 110 cycles. For lengths that don't fit, rounding moves the pitch
    // slightly off 55 Hz so that the hum still meets itself at the seam.
    const double humCycles = std::round(55 * n / double(kRate));  // about 55 Hz, whole cycles per round
    for (int i = 0; i < n; ++i) {
        // t is a share of the round, never quite 1. The sample after the last would be t = 1,
        // which for whole cycles equals t = 0, the first sample.
        const double t = double(i) / n;
        const double hum = 0.16 * sine(humCycles * t) + 0.08 * sine(2 * humCycles * t);
        roar[i] = static_cast<float>(roar[i] * (0.85 + 0.15 * sine(cycles * t)) + hum);
    }
    return roar;
}

// Low-passed looped noise, chopped by the blades. The default 36 passes in 2 seconds make 18 a
// second.
Buffer rotorLoop(const Json& d) {
    Rng rng(d.value("seed", 7));
    const double secs = d.value("seconds", 2.0), beats = d.value("blade_passes", 36);  // whole passes per round
    const int n = samples(secs);
    const Buffer white = noise(rng, n);
    Buffer b = processLooped(white, [](const Buffer& x) {
        Buffer y(x.size());
        Biquad lp(Biquad::Lowpass, 700, 0.8);
        for (size_t i = 0; i < x.size(); ++i) y[i] = lp(x[i]);
        return y;
    });
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / n;
        // How far the current pass has got, from 0 up to 1. By its end the chop has decayed to
        // exp(-8.55), about 0.0002, so starting again from 0 makes no click, at the seam either.
        const double p = beats * t - std::floor(beats * t);
        // Each blade passing swells in quickly, thumps, then fades.
        const double chop = p < 0.05 ? p / 0.05 : std::exp(-(p - 0.05) * 9);
        // The thump makes three full cycles per pass, so it starts at phase zero with each blade
        // and every pass sounds alike; at the defaults it is 54 Hz.
        b[i] = static_cast<float>(b[i] * (0.25 + 1.4 * chop) + 0.3 * chop * sine(beats * 3 * t));
    }
    return b;
}

// Nothing here varies over the round, so any length will loop: the noise goes through the filters
// as a loop and is returned as it comes.
Buffer rocketRumble(const Json& d) {
    Rng rng(d.value("seed", 8));
    const int n = samples(d.value("seconds", 3.0));
    const Buffer white = noise(rng, n);
    return processLooped(white, [](const Buffer& x) {
        Buffer y(x.size());
        Biquad lp(Biquad::Lowpass, 260, 0.7), mid(Biquad::Bandpass, 900, 0.8);
        OnePole crack(2500);
        // Taking the one-pole's smoothed output away from its input leaves only the fast part, a
        // thin hiss over the two deep bands.
        for (size_t i = 0; i < x.size(); ++i) y[i] = lp(x[i]) * 2.4f + mid(x[i]) * 0.5f + (x[i] - crack(x[i])) * 0.05f;
        return y;
    });
}

Buffer jetFlyby(const Json& d) {
    Rng rng(d.value("seed", 9));
    const double len = 3.2;
    const int n = samples(len);
    Buffer b(n);
    Biquad bp(Biquad::Bandpass, 800, 0.9);
    OnePole lo(300);
    for (int i = 0; i < n; ++i) {
        // The jet passes at 1.4 s. x counts steps of 0.55 s from there, so loudness is halved at
        // 0.85 s and at 1.95 s.
        const double t = double(i) / kRate, x = (t - 1.4) / 0.55;
        const double env = 1 / (1 + x * x);                           // loudest as it passes
        // The fall is an S-curve centred on the pass: about 1800 Hz at the start, 1100 Hz at 1.4 s
        // and about 370 Hz at the end.
        const double f = 1500 / (1 + std::exp(2.5 * (t - 1.4))) + 350;  // pitch falls as it goes away
        bp.set(Biquad::Bandpass, f, 1.0);
        const float w = static_cast<float>(rng.uniform() * 2 - 1);
        b[i] = static_cast<float>(env * (bp(w) * 1.8 + lo(w) * 1.5));
    }
    // The loudness curve never reaches zero (it is still about 0.13 at the start and 0.09 at the
    // end), so the edges have to be faded by hand.
    fadeEdges(b, 0.2, 0.4);
    return b;
}

// Two notes a fifth apart, the higher 80 ms after the lower, which is still ringing. The second
// ends at 0.43 s, inside the 0.45 s buffer.
Buffer pick(const Json& d) {
    const double hz = d.value("hz", 1318.5);
    Buffer b(samples(0.45), 0.f);
    for (int k = 0; k < 2; ++k) {
        const double f = hz * (k ? 1.5 : 1.0);
        Buffer tone = glide(0.35, f, f, [](double p, double) { return sine(p) + 0.3 * sine(2 * p); },
                            [](double t) { return std::exp(-t * 9) * std::min(1.0, t / 0.003); });
        mixInto(b, tone, samples(k * 0.08), 0.6f);
    }
    return b;
}

Buffer teleport(const Json& d) {
    Rng rng(d.value("seed", 10));
    const double len = d.value("seconds", 2.6);
    const int n = samples(len);
    Buffer b(n);
    double ph[3] = {0, 0, 0};
    Biquad bp(Biquad::Bandpass, 500, 3);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate, u = t / len;
        // Half a sine that is back at zero when u is 1 / 1.15, about 0.87. From there on the dry
        // sound is silent, so at 2.6 seconds the last 0.34 s hold just the reverb. Cutting where
        // the sine is zero leaves no jump.
        const double env = std::sin(3.14159265 * std::min(1.0, u * 1.15)) * (u < 1 / 1.15 ? 1 : 0);
        double v = 0;
        for (int k = 0; k < 3; ++k) {
            // Three tones at 220, 440 and 660 Hz climb two octaves over the sound, with a 2
            // percent vibrato. Each has its own summed phase because its pitch changes at every
            // sample.
            ph[k] += (220 * (k + 1) * std::pow(4.0, u) * (1 + 0.02 * sine(9 * t + k))) / kRate;
            v += sine(ph[k]) / (k + 1);
        }
        bp.set(Biquad::Bandpass, 400 * std::pow(10.0, u), 3);
        v += bp(static_cast<float>(rng.uniform() * 2 - 1)) * 1.5;
        b[i] = static_cast<float>(v * env);
    }
    Buffer wet = reverb(b, 1.0, 0.3);
    mixInto(b, wet, 0, 0.4f);
    return b;
}

Buffer chime(const Json& d) {
    // Two-note announcement chime (high, then a fourth lower), with a bell-like partial.
    Buffer b(samples(2.2), 0.f);
    const double notes[2] = {d.value("note1", 79.0), d.value("note2", 74.0)};
    // The second note enters at 0.45 s over the ringing first and ends at 2.05 s, inside the 2.2 s
    // buffer.
    for (int k = 0; k < 2; ++k) {
        const double f = midiHz(notes[k]);
        Buffer tone = glide(1.6, f, f, [](double p, double) { return sine(p) + 0.35 * sine(2.76 * p) + 0.15 * sine(5.4 * p); },
                            [](double t) { return std::exp(-t * 2.6) * std::min(1.0, t / 0.004); });
        mixInto(b, tone, samples(k * 0.45), 0.5f);
    }
    Buffer wet = reverb(b, 1.1, 0.3);
    mixInto(b, wet, 0, 0.3f);
    return b;
}

Buffer jingle(const Json& d) {
    // A short fanfare: a rising arpeggio, then the chord held with a shimmer on top.
    const double root = d.value("root", 72.0);
    const double steps[5] = {0, 4, 7, 12, 16};
    Buffer b(samples(3.4), 0.f);
    auto voice = [](double hz, double len, double gain) {
        return glide(len, hz, hz, [](double p, double dp) { return 0.5 * square(p, dp, 0.3) + 0.5 * triangle(p); },
                     [len, gain](double t) { return gain * adsr(t, len - 0.2, 0.01, 0.15, 0.6, 0.2); });
    };
    // Only the first four steps are run up, 0.13 s apart; the fifth is used for the shimmer. The
    // last of the run ends at 0.61 s, after the chord has entered at 0.55 s, so no gap opens
    // between them.
    for (int k = 0; k < 4; ++k) mixInto(b, voice(midiHz(root + steps[k]), 0.22, 0.5), samples(k * 0.13), 1.f);
    for (double s : {0.0, 4.0, 7.0, 12.0, 16.0})
        mixInto(b, voice(midiHz(root + s - (s > 10 ? 0 : 12)), 2.6, 0.28), samples(0.55), 1.f);
    // The shimmer sits a fifth above the top chord note. With root 72 the chord is 60, 64, 67, 84
    // and 88, its lower three steps being dropped an octave, and the shimmer is 95.
    mixInto(b, voice(midiHz(root + steps[4] + 7), 2.2, 0.18), samples(0.7), 1.f);
    Biquad lp(Biquad::Lowpass, 6000, 0.7);
    for (float& s : b) s = lp(s);
    Buffer wet = reverb(b, 1.1, 0.35);
    mixInto(b, wet, 0, 0.35f);
    fadeEdges(b, 0, 0.25);
    return b;
}

Buffer machinery(const Json& d) {
    // A big ship turning: a deep servo hum that rises, holds and settles, a grinding band of
    // noise under it, and a heavy clank at the start and at the end.
    Rng rng(d.value("seed", 12));
    const double len = d.value("seconds", 3.2);
    const int n = samples(len);
    Buffer b(n);
    Biquad grind(Biquad::Bandpass, 260, 2.5);
    double ph = 0, ph2 = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate, u = t / len;
        // The smaller rise and fall multiply, so the hum spins up in 0.35 s and runs down over the
        // last 0.6 s. The clanks are added after this and keep their full weight.
        const double env = std::min(1.0, t / 0.35) * std::min(1.0, (len - t) / 0.6);
        const double hz = 55 + 30 * std::sin(3.14159265 * u);
        ph += hz / kRate;
        // Slightly more than an octave up, so it beats slowly against the saw's second harmonic,
        // between 0.55 and 0.85 times a second as the hum goes from 55 to 85 Hz.
        ph2 += hz * 2.01 / kRate;
        const double hum = 0.55 * saw(ph, hz / kRate) + 0.3 * sine(ph2);
        grind.set(Biquad::Bandpass, 180 + 260 * std::sin(3.14159265 * u), 2.5);
        const double g = grind(static_cast<float>(rng.uniform() * 2 - 1)) * (0.9 + 0.3 * sine(7 * t));
        b[i] = static_cast<float>(env * (hum + g));
    }
    // The second clank lasts 0.4 s and starts 0.45 s before the end, so it is over when the
    // closing 0.05 s fade begins. "seconds" must be at least 0.45, or its start would be negative.
    for (double at : {0.0, len - 0.45}) {
        Buffer clank = noise(rng, samples(0.4));
        Biquad lp(Biquad::Lowpass, 900, 1.2);
        for (size_t i = 0; i < clank.size(); ++i)
            clank[i] = lp(clank[i]) * static_cast<float>(std::exp(-double(i) / kRate * 14));
        mixInto(b, clank, samples(at), 1.4f);
    }
    Biquad lp(Biquad::Lowpass, 2400, 0.7);
    for (float& s : b) s = lp(s);
    fadeEdges(b, 0.005, 0.05);
    return b;
}

Buffer beamBlast(const Json& d) {
    // The base's laser: a short rising whine as the emitter lets go, then a deep, wide beam
    // that roars and fades, with a crackle running through it.
    Rng rng(d.value("seed", 13));
    const double len = d.value("seconds", 3.0);
    const int n = samples(len);
    Buffer b(n);
    Biquad body(Biquad::Lowpass, 1400, 0.9);
    Biquad crackle(Biquad::Highpass, 3000, 0.7);
    double ph[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double whine = t < 0.35 ? std::pow(t / 0.35, 2) : std::exp(-(t - 0.35) * 9);
        // The beam opens at 0.3 s and is full at 0.35 s, just when the whine peaks and begins to
        // die, so one hands over to the other.
        const double beam = t < 0.3 ? 0 : std::min(1.0, (t - 0.3) / 0.05) * std::exp(-(t - 0.3) * 0.9);
        ph[0] += (600 + 2600 * std::min(1.0, t / 0.35)) / kRate;
        ph[1] += (72 + 6 * sine(5 * t)) / kRate;
        ph[2] += (108 + 5 * sine(3 * t)) / kRate;
        const float w = static_cast<float>(rng.uniform() * 2 - 1);
        const double roar = body(w) * 1.6 + 0.5 * saw(ph[1], 72.0 / kRate) + 0.35 * saw(ph[2], 108.0 / kRate);
        // About one sample in fifty gets ten times the gain of the rest, which turns steady hiss
        // into crackle. It uses the same noise value as the roar.
        const double crack = crackle(w) * (rng.uniform() < 0.02 ? 1.5 : 0.15);
        b[i] = static_cast<float>(0.45 * whine * sine(ph[0]) + beam * (roar + crack));
    }
    Buffer wet = reverb(b, 1.0, 0.4);
    mixInto(b, wet, 0, 0.3f);
    fadeEdges(b, 0.003, 0.3);
    return b;
}


// A rotating warning siren: a tone that wails up and down a whole number of times a round.
Buffer sirenLoop(const Json& d) {
    const int n = samples(d.value("seconds", 4.0));
    const double wails = d.value("wails", 2), lo = d.value("low_hz", 620.0), hi = d.value("high_hz", 1150.0);
    Buffer b(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / n;
        const double sweep = 0.5 - 0.5 * std::cos(kTwoPi * wails * t);
        // Over whole wails the sweep averages to the midpoint, so the defaults give 885 Hz for 4
        // seconds, 3540 whole cycles, and the tone meets itself at the seam. A change to the
        // pitches or the length has to keep that product whole, and `wails` too.
        const double f = lo + (hi - lo) * sweep;
        phase += f / kRate;
        b[i] = static_cast<float>(0.55 * saw(phase, f / kRate) + 0.45 * sine(phase));
    }
    return processLooped(b, [](const Buffer& x) {
        Buffer y(x.size());
        Biquad lp(Biquad::Lowpass, 2800, 0.7), hp(Biquad::Highpass, 300, 0.7);
        for (size_t i = 0; i < x.size(); ++i) y[i] = hp(lp(x[i]));
        // The reverb is inside the looped step, so its tail runs on into the start of the next
        // round.
        Buffer wet = reverb(y, 0.8, 0.4);
        for (size_t i = 0; i < y.size(); ++i) y[i] += wet[i] * 0.4f;
        return y;
    });
}

// Open air at the launch site: wind that rises and falls, and a few birds calling.
Buffer ambientLoop(const Json& d) {
    Rng rng(d.value("seed", 12));
    const int n = samples(d.value("seconds", 8.0));
    Buffer wind = processLooped(noise(rng, n), [](const Buffer& x) {
        Buffer y(x.size());
        Biquad lp(Biquad::Lowpass, 500, 0.6), band(Biquad::Bandpass, 1400, 2.5);
        for (size_t i = 0; i < x.size(); ++i) y[i] = lp(x[i]) * 1.4f + band(x[i]) * 0.25f;
        return y;
    });
    const double gusts = d.value("gusts", 2);
    // The gain moves between 0.2 and 1.0. The 0.2 only shifts where in a gust the loop starts;
    // with whole gusts the ends still match.
    for (int i = 0; i < n; ++i) wind[i] *= static_cast<float>(0.6 + 0.4 * sine(gusts * double(i) / n + 0.2));
    // Birds: short falling chirps in twos and threes, folded into the loop so none is cut.
    Buffer tail(wind.size() + samples(1.0), 0.f);
    mixInto(tail, wind, 0, 1.f);
    for (int call = 0, calls = d.value("birds", 4); call < calls; ++call) {
        // Later calls are drawn from wider, later spans: with 8 seconds and 4 calls the first
        // falls between 0.4 and 1.8 s, the last between 1.6 and 7.2 s. Three chirps last 0.29 s,
        // so the extra second of buffer holds them.
        const double at = rng.range(0.2, 0.9) * n / kRate * (call + 1.0) / calls;
        const double f = rng.range(3200, 4800);
        const int chirps = 2 + static_cast<int>(rng.uniform() * 2);
        for (int k = 0; k < chirps; ++k) {
            // For f = 4000 a chirp falls from 5000 to 3200 Hz in 70 ms. Its half-sine envelope is
            // zero at both ends.
            Buffer chirp = glide(0.07, f * 1.25, f * 0.8, [](double p, double) { return sine(p); },
                                 [](double t) { return std::sin(3.14159 * std::min(t / 0.07, 1.0)); });
            mixInto(tail, chirp, samples(at + k * 0.11), 0.22f);
        }
    }
    return foldLoop(tail, n);
}

// The launch alarm: a two-tone horn blown three times.
Buffer klaxon(const Json& d) {
    const double low = d.value("low_hz", 392.0), high = d.value("high_hz", 523.0);
    const int blasts = d.value("blasts", 3);
    const double on = 0.55, off = 0.18;
    // Three blasts of 0.55 s with 0.18 s gaps, plus 0.6 s for the reverb to ring in: 2.79 s.
    Buffer b(samples(blasts * (on + off) + 0.6), 0.f);
    for (int k = 0; k < blasts; ++k) {
        // Each blast slides from `low` to `high` as it sounds, and the next starts from `low`
        // again.
        Buffer horn = glide(on, low, high, [](double p, double dp) { return 0.7 * square(p, dp, 0.5) + 0.3 * saw(p, dp); },
                            [on](double t) { return adsr(t, on - 0.05, 0.02, 0.05, 0.9, 0.05); });
        mixInto(b, horn, samples(k * (on + off)), 1.f);
    }
    Biquad lp(Biquad::Lowpass, 2200, 0.9);
    for (float& s : b) s = lp(s);
    Buffer wet = reverb(b, 1.0, 0.3);
    mixInto(b, wet, 0, 0.3f);
    return b;
}

// A small petrol engine idling and pulling: firing pulses a whole number of times a round.
Buffer engineLoop(const Json& d) {
    Rng rng(d.value("seed", 13));
    const int n = samples(d.value("seconds", 2.0));
    // Rounded so that the last firing ends on the seam: 28 Hz for 2 seconds is 56 firings.
    const double firings = std::round(d.value("firing_hz", 28.0) * n / kRate);
    Buffer rumble = processLooped(noise(rng, n), [](const Buffer& x) {
        Buffer y(x.size());
        Biquad lp(Biquad::Lowpass, 380, 0.8);
        for (size_t i = 0; i < x.size(); ++i) y[i] = lp(x[i]);
        return y;
    });
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / n;
        const double p = firings * t - std::floor(firings * t);
        const double pulse = p < 0.06 ? p / 0.06 : std::exp(-(p - 0.06) * 6);
        // The noise never falls below 0.4 of its level, so the engine idles on between pulses. The
        // tone makes two cycles per firing and so starts each pulse at phase zero.
        rumble[i] = static_cast<float>(rumble[i] * (0.4 + pulse) + 0.35 * pulse * sine(firings * 2 * t));
    }
    return rumble;
}

}  // namespace

// Looks up a maker by the name of its effect; a new effect is reached only once it is entered
// here. The table is built at the first call and lives as long as the program, so callers may keep
// the reference.
const std::map<std::string, SoundMaker>& effectMakers() {
    static const std::map<std::string, SoundMaker> makers = {
        {"laser", laser},         {"explosion", explosion},         {"hit", hit},
        {"damage_blocked", damageBlocked}, {"lock_beep", lockBeep}, {"refusal_beep", refusalBeep},
        {"countdown_beep", countdownBeep}, {"overheat", overheat},  {"nitro", nitro},
        {"thruster_loop", thrusterLoop},   {"rotor_loop", rotorLoop}, {"rocket_rumble", rocketRumble},
        {"jet_flyby", jetFlyby},  {"pick", pick},                   {"teleport", teleport},
        {"chime", chime},         {"jingle", jingle},               {"siren_loop", sirenLoop},
        {"ambient_loop", ambientLoop},     {"klaxon", klaxon},      {"engine_loop", engineLoop},
        {"machinery", machinery}, {"beam_blast", beamBlast},
    };
    return makers;
}

}  // namespace artkit
