// Music packs: a 12-byte header (expanded size, total size, escape value,
// each 32-bit little-endian) and a payload of literals, doubled escapes and
// short back-references. A pack is outside input: any pack that breaks a
// limit of the format is refused before a sound is made of it.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "game/game.h"

namespace {

constexpr int32_t HeaderSize = 12;
// The most image bytes one payload byte can stand for: a back-reference
// writes at most 255 bytes from three payload bytes.
constexpr uint64_t MostBytesPerPayloadByte = 85;
const char* const MemoryAllocError = "    Memory alloc Error!!\n";

// Flushed at once, as the open error is: still seen if the game is killed later.
void ReportAllocFailure() {
    std::fputs(MemoryAllocError, stdout);
    std::fflush(stdout);
}

struct PackHeader {
    uint32_t expandedSize;
    int32_t totalSize;
    uint32_t escape;
};

// Where expansion writes: image bytes [start, at) are done, [at, end) not.
struct ImageCursor {
    uint8_t* start;
    uint8_t* at;
    uint8_t* end;
};

uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

PackHeader ReadHeader(const uint8_t* pack) {
    return {ReadLittleEndian32(pack), int32_t(ReadLittleEndian32(pack + 4)),
            ReadLittleEndian32(pack + 8)};
}

// The file's length in bytes, leaving it positioned at its start; -1 when
// it cannot be measured (a pipe, a failed seek).
long FileLength(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    long length = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
    return length;
}

// Whether the header's sizes can belong to a well-formed pack of this file.
bool HeaderFitsFile(const PackHeader& header, size_t fileLength) {
    if (header.totalSize < HeaderSize || size_t(header.totalSize) > fileLength) return false;
    // The expanded size comes from the file: without this bound a 20-byte
    // pack could make us allocate 4 GiB. The sound loader takes an int.
    uint64_t payloadSize = uint64_t(header.totalSize - HeaderSize);
    return header.expandedSize <= MostBytesPerPayloadByte * payloadSize &&
           header.expandedSize <= uint32_t(INT_MAX);
}

// Copies the literal bytes [from, to) to the image; false when they would
// run past its end.
bool CopyLiterals(const uint8_t* from, const uint8_t* to, ImageCursor& image) {
    size_t count = size_t(to - from);
    if (count > size_t(image.end - image.at)) return false;
    if (count > 0) std::memcpy(image.at, from, count);
    image.at += count;
    return true;
}

// Expands the escape sequence at `in` (a doubled escape or a
// back-reference) and steps past it; false when it is cut off by `end`,
// reaches before the image, is longer than its distance, or overflows.
bool ExpandEscape(const uint8_t*& in, const uint8_t* end, uint8_t escape, ImageCursor& image) {
    if (end - in < 2) return false;
    uint8_t code = in[1];
    if (code == escape) {
        if (image.at == image.end) return false;
        *image.at++ = escape;
        in += 2;
        return true;
    }
    if (end - in < 3) return false;
    // The codes skip the escape value, so distances run 0..254.
    size_t distance = code < escape ? code : code - 1u;
    size_t length = in[2];
    if (length > distance || distance > size_t(image.at - image.start) ||
        length > size_t(image.end - image.at))
        return false;
    if (length > 0) std::memmove(image.at, image.at - distance, length);
    image.at += length;
    in += 3;
    return true;
}

// Expands a pack read whole, releasing it before the sound loader runs;
// the sound handle, or -1.
int ExpandAndLoad(uint8_t* pack, size_t fileLength) {
    const PackHeader header = ReadHeader(pack);
    if (!HeaderFitsFile(header, fileLength)) {
        std::free(pack);
        return -1;
    }
    // One byte at least, so an empty image is not taken for a failure.
    size_t imageSize = header.expandedSize > 0 ? header.expandedSize : 1;
    uint8_t* image = static_cast<uint8_t*>(std::malloc(imageSize));
    if (image == nullptr) {
        ReportAllocFailure();
        std::free(pack);
        return -1;
    }
    int expanded = ExpandMusicPack(pack, image, header.expandedSize, header.totalSize,
                                   header.escape);
    std::free(pack);
    int handle = expanded == 0 ? ReadSoundImage(image, int(header.expandedSize), -1) : -1;
    std::free(image);
    return handle;
}

}  // namespace

int LoadMusicPack(FILE* file) {
    long length = FileLength(file);
    if (length < HeaderSize) {
        std::fclose(file);
        return -1;
    }
    uint8_t* pack = static_cast<uint8_t*>(std::malloc(size_t(length)));
    if (pack == nullptr) {
        ReportAllocFailure();
        std::fclose(file);
        return -1;
    }
    size_t got = std::fread(pack, 1, size_t(length), file);
    std::fclose(file);
    if (got != size_t(length)) {
        std::free(pack);
        return -1;
    }
    return ExpandAndLoad(pack, size_t(length));
}

int ExpandMusicPack(const uint8_t* pack, uint8_t* image, uint32_t expandedSize,
                    int32_t totalSize, uint32_t escape) {
    const uint8_t* in = pack + HeaderSize;
    const uint8_t* end = totalSize > HeaderSize ? pack + totalSize : in;
    ImageCursor out{image, image, image + expandedSize};
    // No payload byte can equal an escape beyond 255: the payload is the image.
    if (escape > 255) return CopyLiterals(in, end, out) && out.at == out.end ? 0 : -1;
    while (in < end) {
        auto next = static_cast<const uint8_t*>(std::memchr(in, int(escape), size_t(end - in)));
        if (next == nullptr) next = end;
        if (!CopyLiterals(in, next, out)) return -1;
        in = next;
        if (in < end && !ExpandEscape(in, end, uint8_t(escape), out)) return -1;
    }
    return out.at == out.end ? 0 : -1;
}
