#include "tools/sound_effects.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double TwoPi = 2 * M_PI;

std::vector<float> Silence(double seconds) { return std::vector<float>(size_t(seconds * EffectRate), 0.0f); }

double Seconds(size_t i) { return double(i) / EffectRate; }

// A soft-edged square: the sum of its first odd harmonics, so it rings
// bright without aliasing.
double SoftSquare(double phase) {
    double value = 0;
    for (int k = 1; k <= 7; k += 2) value += std::sin(TwoPi * k * phase) / k;
    return value;
}

// Adds a tone starting at `start` seconds whose level falls by e every
// `decay` seconds after a short attack.
void AddTone(std::vector<float>& out, double start, double frequency, double level, double decay,
             bool square) {
    double phase = 0;
    for (size_t i = size_t(start * EffectRate); i < out.size(); ++i) {
        double t = Seconds(i) - start;
        double envelope = std::min(1.0, t / 0.002) * std::exp(-t / decay);
        out[i] += float(level * envelope * (square ? SoftSquare(phase) : std::sin(TwoPi * phase)));
        phase += frequency / EffectRate;
    }
}

// A bell: a sine with a few inharmonic partials that die away sooner.
void AddBell(std::vector<float>& out, double start, double frequency, double level) {
    AddTone(out, start, frequency, level, 0.45, false);
    AddTone(out, start, frequency * 2.76, level * 0.35, 0.12, false);
    AddTone(out, start, frequency * 5.40, level * 0.15, 0.05, false);
}

// Fades the last `seconds` to silence, so no sound ends on a click.
void FadeOut(std::vector<float>& samples, double seconds) {
    size_t length = std::min(samples.size(), size_t(seconds * EffectRate));
    for (size_t i = 0; i < length; ++i) samples[samples.size() - 1 - i] *= float(double(i) / length);
}

void Level(std::vector<float>& samples, double peak) {
    float loudest = PeakOf(samples);
    if (loudest > 0)
        for (float& s : samples) s = float(s * peak / loudest);
}

}  // namespace

float PeakOf(const std::vector<float>& samples) {
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    return loudest;
}

std::vector<float> HitSound() {
    std::vector<float> out = Silence(0.22);
    AddTone(out, 0.000, 1567.98, 0.6, 0.025, true);  // G6, a quick tick
    AddTone(out, 0.028, 2093.00, 0.7, 0.060, true);  // C7, the ping
    AddTone(out, 0.028, 4186.01, 0.2, 0.030, false);
    FadeOut(out, 0.03);
    Level(out, 0.6);  // three may sound at once
    return out;
}

std::vector<float> ChimeSound() {
    std::vector<float> out = Silence(1.1);
    const double notes[4] = {1046.50, 1318.51, 1567.98, 2093.00};  // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i) AddBell(out, 0.09 * i, notes[i], i == 3 ? 0.6 : 0.45);
    FadeOut(out, 0.15);
    Level(out, 0.708);
    return out;
}

std::vector<float> ButtonSound() {
    std::vector<float> out = Silence(0.15);
    double phase = 0;
    for (size_t i = 0; i < size_t(0.045 * EffectRate); ++i) {
        double t = Seconds(i);
        phase += (500 + 700 * t / 0.045) / EffectRate;  // a rising pop
        out[i] += float(0.7 * std::sin(TwoPi * phase) * std::min(1.0, t / 0.002));
    }
    AddTone(out, 0.045, 1318.51, 0.5, 0.035, true);  // E6
    FadeOut(out, 0.03);
    Level(out, 0.708);
    return out;
}
