// Picture files from 8-bit RGB rows (top row first, 3 bytes a pixel).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An 8-bit RGB PNG; false on any failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
// A 24-bit uncompressed BMP (rows bottom-up, padded to 4 bytes); false on failure.
bool WriteBmp(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
