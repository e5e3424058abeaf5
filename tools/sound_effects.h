// The game's three short sounds, as mono samples (-1..1) at EffectRate.
#pragma once

#include <vector>

constexpr int EffectRate = 44100;

// The hit: a bright two-note ping, about 0.2 s.
std::vector<float> HitSound();
// The start chime: a rising bell arpeggio, about a second.
std::vector<float> ChimeSound();
// The button: a short pop and blip, about 0.15 s.
std::vector<float> ButtonSound();

// The loudest sample's magnitude.
float PeakOf(const std::vector<float>& samples);
