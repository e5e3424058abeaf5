/*
 * Generates the synthesiser's sound: band-limited oscillators, an attack-decay-sustain-release
 * envelope, and noise-based drums. RenderNote scales by volume and velocity and hands off to
 * RenderOnce. That routes drums to DrumSample and held notes to a Voice, which adds vibrato and
 * the envelope. Every sample goes through Add, which pans it and wraps its frame index around the
 * buffer so tails land at the loop's start. Normalise is meant to run after all notes are added,
 * since it scales by the loudest sample present.
 */
#include "tools/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double TwoPi = 2 * M_PI;
constexpr double VibratoDelay = 0.15;  // seconds a note is held before it wobbles

// The step correction that takes the click out of a hard edge (PolyBLEP).
double Blep(double t, double dt) {
    // Just after the wrap: at t = 0 the correction is -1, falling to 0 by t = dt.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    // Just before the wrap: 0 at t = 1 - dt, rising to +1 at t = 1.
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double PulseSample(double phase, double dt, double duty) {
    double value = phase < duty ? 1.0 : -1.0;
    value += Blep(phase, dt);
    // Shifting the phase by 1 - duty puts the falling edge at 0, so the same correction smooths
    // it.
    value -= Blep(std::fmod(phase + 1 - duty, 1.0), dt);
    // A ±1 pulse of duty d averages 2d - 1; at duty 0.25 that is -0.5, so 0.5 is added.
    return value - (2 * duty - 1);  // no DC, whatever the duty
}

double WaveSample(Wave wave, double phase, double dt, double duty) {
    switch (wave) {
        case Wave::Square: return PulseSample(phase, dt, duty);
        // Runs from 1 at phase 0 down to -1 at 0.5 and back; it has no jump, so no correction is
        // needed.
        case Wave::Triangle: return 4 * std::abs(phase - 0.5) - 1;
        case Wave::Saw: return 2 * phase - 1 - Blep(phase, dt);
        // Covers Sine; drums never reach here, because RenderOnce sends them to DrumSample.
        default: return std::sin(TwoPi * phase);
    }
}

// Repeatable white noise, -1..1.
struct Noise {
    // A fixed seed makes every render give the same noise.
    uint32_t state = 22222;
    double Next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^23, give 0..2; shifting by 1 gives -1 up to
        // just under 1.
        return (state >> 8) / double(1u << 23) - 1.0;
    }
};

// Level of a held note at time t (seconds since its start), released at
// `held`; 0 once the release is over.
double Envelope(const Instrument& in, double t, double held) {
    auto level = [&](double at) {
        if (at < in.attack) return at / in.attack;
        // Falls toward sustain with time constant decay, floored at 1e-4 s to avoid dividing by
        // zero; with sustain 0.6 and decay 0.1, one decay after the attack the level is 0.6 +
        // 0.4/e ≈ 0.75.
        double fall = std::exp(-(at - in.attack) / std::max(in.decay, 1e-4));
        return in.sustain + (1 - in.sustain) * fall;
    };
    if (t < held) return level(t);
    double after = t - held;
    // A zero release ends the note at once at `held`.
    if (after >= in.release) return 0;
    // Fades linearly from the level reached at release time, so there is no jump when the note
    // ends.
    return level(held) * (1 - after / in.release);
}

double DrumSample(const Instrument& in, double t, double& phase, Noise& noise, double& filtered,
                  int rate) {
    switch (in.wave) {
        case Wave::Kick: {
            // A thump: a sine whose pitch drops fast.
            double frequency = 48 + 110 * std::exp(-t / 0.03);
            phase += frequency / rate;
            return std::sin(TwoPi * phase) * std::exp(-t / in.decay);
        }
        case Wave::Snare: {
            double tone = std::sin(TwoPi * 185 * t) * std::exp(-t / 0.03);
            double hiss = noise.Next();
            // A one-pole low-pass of the noise; subtracting half of it below tilts the hiss toward
            // the highs.
            filtered += 0.6 * (hiss - filtered);
            return (0.5 * tone + 0.8 * (hiss - filtered * 0.5)) * std::exp(-t / in.decay);
        }
        case Wave::Hat: {
            // High-passed noise: the sizzle without the rumble.
            double hiss = noise.Next();
            // A first difference of white noise, here filtered holds the previous sample.
            double high = hiss - filtered;
            filtered = hiss;
            return high * 0.6 * std::exp(-t / in.decay);
        }
        default: {
            double hiss = noise.Next();
            return hiss * std::exp(-t / in.decay);
        }
    }
}

void Add(LoopBuffer& out, size_t frame, double value, double pan) {
    // Frames past the end wrap to the start.
    size_t at = frame % out.Frames();
    // Pan 0 leaves both sides at full level; pan 0.5 gives left 0.5 and right 1, because each side
    // is capped at 1.
    out.left[at] += float(value * std::min(1.0, 1 - pan));
    out.right[at] += float(value * std::min(1.0, 1 + pan));
}

// One voice of a held note: its oscillator and where it stands.
struct Voice {
    const Instrument& in;
    double baseFrequency;
    int rate;
    double phase = 0;

    double Sample(double t, double held) {
        double frequency = baseFrequency;
        if (in.vibrato > 0 && t > VibratoDelay) {
            // Depth ramps in over 0.2 s after the delay, then wobbles at 5.5 Hz, in semitones.
            double depth = in.vibrato * std::min(1.0, (t - VibratoDelay) / 0.2);
            frequency *= std::exp2(depth * std::sin(TwoPi * 5.5 * t) / 12);
        }
        double dt = frequency / rate;
        double value = WaveSample(in.wave, phase, dt, in.duty) * Envelope(in, t, held);
        phase += dt;
        // Keeps phase in 0..1, which the waveforms above assume.
        phase -= std::floor(phase);
        return value;
    }
};

void RenderOnce(const Instrument& in, const Note& note, double gain, LoopBuffer& out) {
    const int rate = out.rate;
    const bool drum = IsDrum(in.wave);
    const double held = note.length * in.gate;
    // Drums ring for seven decay constants, where exp(-7) is under 0.001; held notes ring until
    // their release is over.
    const double ring = drum ? in.decay * 7 : held + in.release;
    const size_t first = size_t(std::llround(note.start * rate));
    // With decay 0.1 at 44100 Hz a drum covers 0.7 s, which is 30871 frames including this extra
    // one.
    const size_t frames = size_t(ring * rate) + 1;
    Voice voice{in, note.frequency, rate};
    double drumPhase = 0, filtered = 0;
    Noise noise;
    // Hits at different frames get different noise; replaying the same frame gives the same noise.
    noise.state += uint32_t(first);  // each hit its own grain
    for (size_t i = 0; i < frames; ++i) {
        double t = double(i) / rate;
        // A 1 ms ramp keeps a drum's first sample from clicking.
        double value = drum ? DrumSample(in, t, drumPhase, noise, filtered, rate) * std::min(1.0, t / 0.001)
                            : voice.Sample(t, held);
        Add(out, first + i, value * gain, in.pan);
    }
}

}  // namespace

bool IsDrum(Wave wave) {
    return wave == Wave::Kick || wave == Wave::Snare || wave == Wave::Hat || wave == Wave::Noise;
}

void RenderNote(const Instrument& instrument, const Note& note, LoopBuffer& out) {
    RenderOnce(instrument, note, instrument.volume * note.velocity, out);
}

double Normalise(LoopBuffer& buffer, double peak) {
    float loudest = 0;
    for (size_t i = 0; i < buffer.Frames(); ++i)
        loudest = std::max({loudest, std::abs(buffer.left[i]), std::abs(buffer.right[i])});
    // A silent buffer is left alone and reports a scale of 1.
    if (loudest == 0) return 1;
    // With a peak of 0.9 and a loudest sample of 1.8, every sample is halved.
    double scale = peak / loudest;
    for (size_t i = 0; i < buffer.Frames(); ++i) {
        buffer.left[i] = float(buffer.left[i] * scale);
        buffer.right[i] = float(buffer.right[i] * scale);
    }
    return scale;
}

// Twelve notes per octave around A4; for example, 60 gives about 261.63 Hz.
double MidiFrequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12); }
