// Whole-file reading and writing for the build tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes);
// Writes the whole file, replacing it; false on any failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Appends v little-endian, in 2 or 4 bytes, as RIFF, BMP and packs store it.
void PutLittle16(std::vector<uint8_t>& out, uint32_t v);
void PutLittle32(std::vector<uint8_t>& out, uint32_t v);
