// Music packs: expansion of well-formed payloads, refusal of broken ones,
// and the loader's handling of files, buffers and the sound loader.
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game.h"
#include "tests/scripted/scripted.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutLittleEndian32(Bytes& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
}

// A pack of header and payload; the total size covers them both unless
// given.
Bytes Pack(uint32_t expandedSize, uint32_t escape, const Bytes& payload,
           std::optional<uint32_t> totalSize = std::nullopt) {
    Bytes pack;
    PutLittleEndian32(pack, expandedSize);
    PutLittleEndian32(pack, totalSize.value_or(uint32_t(12 + payload.size())));
    PutLittleEndian32(pack, escape);
    pack.insert(pack.end(), payload.begin(), payload.end());
    return pack;
}

// n literal bytes 1..50 over and over: never 0, 100 or 255, and no two
// neighbours alike, so an off-by-one distance shows.
Bytes Literals(size_t n) {
    Bytes bytes;
    for (size_t i = 0; i < n; ++i) bytes.push_back(uint8_t(i % 50 + 1));
    return bytes;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Expansion {
    int result;
    Bytes image;
};

// Expands with the pack and the image in heap buffers of their exact sizes,
// so that a sanitized build catches any step outside them.
Expansion Expand(const Bytes& pack, uint32_t expandedSize) {
    Bytes input(pack);
    Bytes image(expandedSize, 0xEE);
    uint32_t header[3];
    std::memcpy(header, pack.data(), sizeof header);
    int result = ExpandMusicPack(input.data(), image.data(), expandedSize, int32_t(header[1]),
                                 header[2]);
    return {result, image};
}

// --- Expansion of well-formed payloads ---

struct GoodCase {
    const char* name;
    uint32_t escape;
    Bytes payload;
    Bytes image;
};

TEST(ExpandMusicPack, ExpandsEveryFormOfSequence) {
    const Bytes ramp99 = Literals(99), ramp100 = Literals(100), ramp254 = Literals(254);
    const std::vector<GoodCase> cases = {
        {"worked example", 3, {97, 98, 99, 3, 3, 3, 5, 4}, {97, 98, 99, 3, 97, 98, 99, 3}},
        {"doubled escape", 7, {1, 7, 7, 2}, {1, 7, 2}},
        {"doubled escape 0", 0, {0, 0, 0, 0}, {0, 0}},
        {"doubled escape 255", 255, {255, 255}, {255}},
        {"code below escape is the distance", 100, ramp99 + Bytes{100, 99, 2},
         ramp99 + Bytes{1, 2}},
        {"code above escape is one less", 100, ramp100 + Bytes{100, 101, 2},
         ramp100 + Bytes{1, 2}},
        {"code 255 is distance 254", 100, ramp254 + Bytes{100, 255, 3}, ramp254 + Bytes{1, 2, 3}},
        {"escape 0: code c is c - 1", 0, {10, 20, 30, 0, 3, 2}, {10, 20, 30, 20, 30}},
        {"escape 255: code is the distance", 255, ramp254 + Bytes{255, 254, 1},
         ramp254 + Bytes{1}},
        {"escape 255: code 0 distance 0", 255, {10, 255, 0, 0, 20}, {10, 20}},
        {"length 0 writes nothing", 100, {10, 100, 1, 0, 20}, {10, 20}},
        {"distance equal to length", 9, {'a', 'b', 9, 2, 2}, {'a', 'b', 'a', 'b'}},
        {"bytes 0 and 255 as literals", 7, {0, 255, 0}, {0, 255, 0}},
        {"escape 256 copies the payload", 256, {0, 1, 0, 3}, {0, 1, 0, 3}},
        {"escape 2^32 - 1 copies the payload", 0xFFFFFFFFu, {255, 255, 255}, {255, 255, 255}},
        {"empty payload, empty image", 3, {}, {}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        Expansion e = Expand(Pack(uint32_t(c.image.size()), c.escape, c.payload),
                             uint32_t(c.image.size()));
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(e.image, c.image);
    }
}

TEST(ExpandMusicPack, StopsAtTheTotalSize) {
    // The bytes after the total size would be a broken sequence if read.
    Bytes pack = Pack(3, 3, {97, 3, 3, 98, 3, 200}, 12 + 4);
    Expansion e = Expand(pack, 3);
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.image, (Bytes{97, 3, 98}));

    for (int32_t total : {12, 11, 0, -1, INT32_MIN}) {
        SCOPED_TRACE(total);
        EXPECT_EQ(Expand(Pack(0, 3, {97, 3}, uint32_t(total)), 0).result, 0);
    }
}

// --- Refusal of payloads that break the format ---

struct BrokenCase {
    const char* name;
    uint32_t expandedSize;
    uint32_t escape;
    Bytes payload;
};

TEST(ExpandMusicPack, RefusesBrokenPayloadsInsideItsBuffers) {
    const std::vector<BrokenCase> cases = {
        {"escape as the last byte", 2, 9, {1, 9}},
        {"reference without its length", 2, 9, {1, 9, 3}},
        {"doubled escape cut by the total size", 1, 0, {0}},
        {"reference before the image", 2, 9, {1, 9, 2, 1}},
        {"reference at position 0", 1, 9, {9, 1, 1}},
        {"length above distance", 4, 9, {1, 2, 9, 1, 2}},
        {"distance 0 with a length", 2, 9, {1, 9, 0, 1}},
        {"literals beyond the image", 2, 9, {1, 2, 3}},
        {"doubled escape beyond the image", 1, 9, {1, 9, 9}},
        {"reference beyond the image", 3, 9, {1, 2, 9, 2, 2}},
        {"payload short of the image", 4, 9, {1, 2, 9, 2, 1}},
        {"empty payload for a non-empty image", 1, 9, {}},
        {"escape 256, payload too long", 2, 256, {1, 2, 3}},
        {"escape 256, payload too short", 4, 256, {1, 2, 3}},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Expand(Pack(c.expandedSize, c.escape, c.payload), c.expandedSize).result, -1);
    }
}

// --- The loader ---

// A file holding `bytes`, left positioned at its end; *fd receives its
// descriptor so a test can tell whether it was closed.
FILE* MemoryFile(const Bytes& bytes, int* fd, const char* mode = "rb") {
    *fd = memfd_create("pack", 0);
    if (*fd < 0) return nullptr;
    if (!bytes.empty() && write(*fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        return nullptr;
    return fdopen(*fd, mode);
}

bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

struct Loading {
    int handle;
    std::string printed;
    bool closed;
};

Loading Load(const Bytes& bytes, const char* mode = "rb") {
    int fd = -1;
    FILE* file = MemoryFile(bytes, &fd, mode);
    if (file == nullptr) return {-2, "no memory file", false};
    testing::internal::CaptureStdout();
    int handle = LoadMusicPack(file);
    std::string printed = testing::internal::GetCapturedStdout();
    return {handle, printed, IsClosed(fd)};
}

const Bytes WorkedExample = Pack(8, 3, {97, 98, 99, 3, 3, 3, 5, 4});

TEST(LoadMusicPack, HandsTheExpandedImageToTheSoundLoader) {
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"worked example", WorkedExample},
        {"bytes beyond the total size", WorkedExample + Bytes{3, 200, 3}},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        scripted::Reset();
        Loading loading = Load(bytes);
        ASSERT_EQ(scripted::CountOf("ReadSoundImage"), 1);
        EXPECT_EQ(scripted::CallsOf("ReadSoundImage")[0].args, (std::vector<long long>{8, -1}));
        EXPECT_EQ(scripted::soundImages[0], (Bytes{97, 98, 99, 3, 97, 98, 99, 3}));
        EXPECT_EQ(scripted::NameOf(loading.handle), "image#0");
        EXPECT_TRUE(loading.closed);
        EXPECT_EQ(loading.printed, "");
    }
}

TEST(LoadMusicPack, ReturnsTheSoundLoadersRefusal) {
    scripted::Reset();
    scripted::refuseSoundImages = true;
    Loading loading = Load(WorkedExample);
    EXPECT_EQ(loading.handle, -1);
    EXPECT_EQ(scripted::CountOf("ReadSoundImage"), 1);
    EXPECT_TRUE(loading.closed);
    EXPECT_EQ(loading.printed, "");
}

TEST(LoadMusicPack, HandsAnEmptyPayloadOverAsAnEmptyImage) {
    scripted::Reset();
    scripted::refuseSoundImages = true;
    Loading loading = Load(Pack(0, 3, {}));
    EXPECT_EQ(loading.handle, -1);
    ASSERT_EQ(scripted::CountOf("ReadSoundImage"), 1);
    EXPECT_EQ(scripted::CallsOf("ReadSoundImage")[0].args[0], 0);
}

TEST(LoadMusicPack, RefusesBrokenPacksWithoutMakingASound) {
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"empty file", {}},
        {"11 bytes", Bytes(11, 0)},
        {"total size beyond the file", Pack(8, 3, {97, 98, 99, 3, 3, 3, 5, 4}, 21)},
        {"total size below the header", Pack(0, 3, {}, 11)},
        {"negative total size", Pack(0, 3, {}, 0x80000000u)},
        {"sequence cut by the total size", Pack(8, 3, {97, 98, 99, 3, 3, 3, 5, 4}, 19)},
        {"reference before the image", Pack(2, 3, {97, 3, 2, 1})},
        {"length above distance", Pack(4, 3, {97, 98, 3, 1, 2})},
        {"more bytes than the expanded size", Pack(7, 3, {97, 98, 99, 3, 3, 3, 5, 4})},
        {"fewer bytes than the expanded size", Pack(9, 3, {97, 98, 99, 3, 3, 3, 5, 4})},
        {"empty payload, non-empty image", Pack(1, 3, {})},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        scripted::Reset();
        Loading loading = Load(bytes);
        EXPECT_EQ(loading.handle, -1);
        EXPECT_EQ(scripted::CountOf("ReadSoundImage"), 0);
        EXPECT_TRUE(loading.closed);
        EXPECT_EQ(loading.printed, "");
    }
}

TEST(LoadMusicPack, RefusesAShortRead) {
    scripted::Reset();
    // A stream open only for writing measures its length but reads nothing.
    Loading loading = Load(WorkedExample, "wb");
    EXPECT_EQ(loading.handle, -1);
    EXPECT_EQ(scripted::CountOf("ReadSoundImage"), 0);
    EXPECT_TRUE(loading.closed);
}

// --- Allocation failures, made real in a child with little address space ---

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitized = true;
#else
constexpr bool AddressSanitized = false;
#endif
#else
constexpr bool AddressSanitized = false;
#endif

// What went wrong in the child, as its exit code.
enum ChildFault { ChildOk, WrongResult, FileOpen, SoundMade, BytesKept, NoFile };

size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// In a child limited to 256 MiB more address space than it has: a sparse
// file of `fileLength` bytes starting with `header` goes to LoadMusicPack.
// Returns the child's standard output; *fault receives its exit code.
std::string LoadInSmallChild(const Bytes& header, off_t fileLength, int* fault) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        // Fully buffered, as a pipe is, in a buffer of our own that the heap
        // count does not see; _exit flushes nothing, so the message arrives
        // only if LoadMusicPack flushes it.
        static char outBuffer[BUFSIZ];
        setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
        struct rlimit rl = {limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        size_t heapBefore = HeapInUse();
        int fd = -1;
        FILE* file = MemoryFile(header, &fd);
        if (file == nullptr || ftruncate(fd, fileLength) != 0) _exit(NoFile);
        int handle = LoadMusicPack(file);
        if (handle != -1) _exit(WrongResult);
        if (!IsClosed(fd)) _exit(FileOpen);
        if (scripted::CountOf("ReadSoundImage") != 0) _exit(SoundMade);
        _exit(HeapInUse() == heapBefore ? ChildOk : BytesKept);
    }
    close(out[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    *fault = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    return printed;
}

TEST(LoadMusicPack, ReportsEachFailedAllocationOnce) {
    if (AddressSanitized) GTEST_SKIP() << "an address-space limit does not work under ASan";
    const off_t payload = 24 << 20;
    const char* const message = "    Memory alloc Error!!\n";
    struct Case {
        const char* name;
        Bytes header;
        off_t fileLength;
        const char* printed;
    } cases[] = {
        {"input buffer: an 8 GiB file", WorkedExample, off_t(8) << 30, message},
        // 24 MiB of payload may stand for 2e9 bytes: the image cannot be had.
        {"image buffer: 2e9 bytes", Pack(2000000000u, 3, {}, uint32_t(12 + payload)),
         12 + payload, message},
        // Refused before any allocation is tried: 8 payload bytes cannot
        // stand for 2e9, and the sound loader cannot take 4 GiB.
        {"20 bytes claiming 2e9", Pack(2000000000u, 3, Literals(8)), 20, ""},
        {"51 MiB claiming 4 GiB", Pack(0xFFFFFFFFu, 3, {}, uint32_t(12 + (51 << 20))),
         12 + (51 << 20), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted::Reset();
        int fault = -1;
        EXPECT_EQ(LoadInSmallChild(c.header, c.fileLength, &fault), c.printed);
        EXPECT_EQ(fault, ChildOk);
    }
}

}  // namespace
