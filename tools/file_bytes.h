// Whole-file reading and writing for the build tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole file; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes);
// Writes the whole file, replacing it; false on any failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
