// Any bytes as a music pack, through the whole of LoadMusicPack. Besides the
// sanitizers' checks, every input is decoded a second way, byte by byte, and
// the loader must agree: a well-formed pack reaches the sound loader once
// with exactly that image, a broken one never reaches it and gives -1.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/game.h"

namespace {

std::vector<uint8_t> expectedImage;
int soundImageCalls = 0;
int memoryFile = -1;

uint32_t Field(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

// The format decoded one byte at a time; false for any pack that breaks a
// limit, or whose expanded size no payload of its length could reach.
bool DecodeSlowly(const uint8_t* data, size_t size, std::vector<uint8_t>& image) {
    if (size < 12) return false;
    uint32_t expanded = Field(data), escape = Field(data + 8);
    int64_t total = int32_t(Field(data + 4));
    if (total < 12 || total > int64_t(size)) return false;
    if (expanded > 85 * uint64_t(total - 12) || expanded > uint32_t(INT_MAX)) return false;
    for (int64_t i = 12; i < total;) {
        if (data[i] != escape) {
            image.push_back(data[i++]);
        } else if (i + 1 < total && data[i + 1] == escape) {
            image.push_back(data[i]);
            i += 2;
        } else if (i + 2 < total) {
            size_t distance = data[i + 1] < escape ? data[i + 1] : data[i + 1] - 1u;
            size_t length = data[i + 2];
            if (length > distance || distance > image.size()) return false;
            for (size_t k = 0; k < length; ++k) image.push_back(image[image.size() - distance]);
            i += 3;
        } else {
            return false;
        }
    }
    return image.size() == expanded;
}

// An open file holding exactly `data`, left at its end; *fd is its
// descriptor, to tell afterwards whether it was closed.
FILE* FileOf(const uint8_t* data, size_t size, int* fd) {
    if (memoryFile < 0) memoryFile = memfd_create("pack", 0);
    if (memoryFile < 0 || ftruncate(memoryFile, 0) != 0) abort();
    if (size > 0 && pwrite(memoryFile, data, size, 0) != ssize_t(size)) abort();
    *fd = dup(memoryFile);
    if (*fd < 0 || lseek(*fd, 0, SEEK_END) < 0) abort();
    return fdopen(*fd, "rb");
}

}  // namespace

// Reads every byte, so the sanitizers see the whole image, and checks it
// against the slow decoding. Refuses odd sizes, to show the refusal passes
// through unchanged.
int ReadSoundImage(const void* image, int size, int) {
    ++soundImageCalls;
    if (size < 0 || size_t(size) != expectedImage.size()) abort();
    if (size > 0 && std::memcmp(image, expectedImage.data(), size_t(size)) != 0) abort();
    return size % 2 == 0 ? 7 : -1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    expectedImage.clear();
    bool wellFormed = DecodeSlowly(data, size, expectedImage);
    soundImageCalls = 0;
    int fd = -1;
    FILE* file = FileOf(data, size, &fd);
    if (file == nullptr) abort();
    int handle = LoadMusicPack(file);
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) abort();  // left open
    int expectedHandle = wellFormed ? (expectedImage.size() % 2 == 0 ? 7 : -1) : -1;
    if (handle != expectedHandle || soundImageCalls != (wellFormed ? 1 : 0)) abort();
    return 0;
}
