// Whole sound-file images from float samples (-1..1, frames interleaved).
#pragma once

#include <cstdint>
#include <vector>

// A RIFF WAVE image, 16-bit PCM. Samples beyond full scale are clipped.
std::vector<uint8_t> WavImage(int rate, int channels, const std::vector<float>& interleaved);
// An Ogg Vorbis image at the given VBR quality (-0.1..1); empty when the
// encoder refuses the settings. The same input always gives the same bytes.
std::vector<uint8_t> OggImage(int rate, int channels, const std::vector<float>& interleaved,
                              double quality);
