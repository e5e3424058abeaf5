/*
 * Whole-file reading and writing through C stdio in binary mode, plus little-endian appenders,
 * where PutLittle32 writes its low half before its high half through PutLittle16.
 */
#include "tools/file_bytes.h"

#include <cstdio>

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // Cleared only after the open succeeds, so a missing file leaves the caller's bytes untouched.
    bytes.clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose flushes what fwrite buffered, so its failure also counts.
    return std::fclose(file) == 0 && ok;
}

void PutLittle16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutLittle32(std::vector<uint8_t>& out, uint32_t v) {
    PutLittle16(out, v & 0xFFFF);
    PutLittle16(out, v >> 16);
}
