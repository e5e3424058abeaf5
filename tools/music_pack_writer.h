// The writer of music packs: a 12-byte header (expanded size, total size,
// escape value, each 32-bit little-endian) and a payload of literals, doubled
// escapes and three-byte back-references. The game only ever reads packs; this
// writer runs at build time.
#pragma once

#include <cstdint>
#include <vector>

// Farthest and longest back-reference the format can express.
constexpr int PackMaxDistance = 254;
constexpr int PackMaxLength = 255;

// The byte value that occurs least often in `image` (the lowest such value on a
// tie): the cheapest escape, since every literal escape costs two bytes.
uint8_t LeastFrequentByte(const std::vector<uint8_t>& image);

// Packs `image` into a whole pack file. The escape value is the least frequent
// byte unless `forcedEscape` (0..255) names one. Every back-reference keeps
// length <= distance <= 254 and is used only where it saves bytes.
std::vector<uint8_t> PackMusic(const std::vector<uint8_t>& image, int forcedEscape = -1);
