// The music-pack writer, checked against the game's own expander and against
// an independent reading of the format's limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/game.h"
#include "tools/file_bytes.h"
#include "tools/music_pack_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Field(const Bytes& pack, int offset) {
    return pack[offset] | pack[offset + 1] << 8 | pack[offset + 2] << 16 |
           uint32_t(pack[offset + 3]) << 24;
}

// Walks the payload sequence by sequence and fails on anything a
// well-formed pack may not hold. Returns the number of back-references.
int CheckWellFormed(const Bytes& pack) {
    const uint32_t expanded = Field(pack, 0), total = Field(pack, 4), escape = Field(pack, 8);
    EXPECT_EQ(total, pack.size());
    EXPECT_LE(escape, 255u);
    size_t i = 12, out = 0;
    int references = 0;
    while (i < total) {
        if (pack[i] != escape) {
            ++i, ++out;
            continue;
        }
        EXPECT_LT(i + 1, total) << "escape cut off at " << i;
        if (i + 1 >= total) return references;
        if (pack[i + 1] == escape) {
            i += 2, ++out;
            continue;
        }
        EXPECT_LT(i + 2, total) << "reference cut off at " << i;
        if (i + 2 >= total) return references;
        uint32_t code = pack[i + 1], length = pack[i + 2];
        uint32_t distance = code < escape ? code : code - 1;
        EXPECT_GE(distance, 1u) << "at " << i;
        EXPECT_LE(length, distance) << "at " << i;
        EXPECT_LE(distance, out) << "at " << i;
        EXPECT_GE(length, 3u) << "a reference that saves nothing, at " << i;
        i += 3, out += length, ++references;
    }
    EXPECT_EQ(i, total);
    EXPECT_EQ(out, expanded);
    return references;
}

Bytes Expand(const Bytes& pack) {
    Bytes image(Field(pack, 0) + 1, 0xEE);  // one guard byte past the end
    int result = ExpandMusicPack(pack.data(), image.data(), Field(pack, 0), int32_t(Field(pack, 4)),
                                 Field(pack, 8));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(image.back(), 0xEE) << "wrote past the image";
    image.pop_back();
    return image;
}

void ExpectRoundTrip(const Bytes& image, int forcedEscape = -1) {
    Bytes pack = PackMusic(image, forcedEscape);
    ASSERT_GE(pack.size(), 12u);
    EXPECT_EQ(Field(pack, 0), image.size());
    if (forcedEscape >= 0) {
        EXPECT_EQ(Field(pack, 8), uint32_t(forcedEscape));
    }
    CheckWellFormed(pack);
    EXPECT_TRUE(Expand(pack) == image) << "the image did not come back byte for byte";
}

Bytes RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

// Sound-like data: a wave with a slow beat, quantised to bytes, with noise.
Bytes ToneLike(size_t size) {
    std::mt19937 random(5);
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(128 + 60 * ((i / 37) % 2 ? 1 : -1) + int(random() % 3));
    return bytes;
}

Bytes Repeated(const Bytes& motif, size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = motif[i % motif.size()];
    return bytes;
}

TEST(PackWriter, WritesTheWorkedExampleExactly) {
    const Bytes image = {97, 98, 99, 3, 97, 98, 99, 3};
    const Bytes expected = {8, 0, 0, 0, 20, 0, 0, 0, 3, 0, 0, 0,  // header
                            97, 98, 99, 3, 3, 3, 5, 4};
    EXPECT_EQ(PackMusic(image, 3), expected);
}

TEST(PackWriter, ImagesComeBackByteForByte) {
    struct Case {
        const char* name;
        Bytes image;
    };
    Bytes everyValue(256 * 8);
    for (size_t i = 0; i < everyValue.size(); ++i) everyValue[i] = uint8_t(i * 7 + i / 256);
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {42}},
        {"shorter than a reference", {1, 2, 1, 2}},
        {"random", RandomBytes(100000, 1)},
        {"one value throughout", Bytes(5000, 0x55)},
        {"motif of one byte shorter than a match", Repeated({9, 9, 9}, 2000)},
        {"motif of 254", Repeated(RandomBytes(254, 2), 20000)},
        {"motif of 255: just out of reach", Repeated(RandomBytes(255, 3), 20000)},
        {"motif of 300", Repeated(RandomBytes(300, 4), 20000)},
        {"every value, shuffled", everyValue},
        {"sound-like", ToneLike(50000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRoundTrip(c.image);
    }
}

TEST(PackWriter, AnyForcedEscapeRoundTrips) {
    // The distance codes skip the escape value, which shifts them differently
    // at the two ends of the byte range.
    Bytes image = Repeated(RandomBytes(200, 6), 3000);
    Bytes allValues(512);
    for (size_t i = 0; i < allValues.size(); ++i) allValues[i] = uint8_t(i);
    image.insert(image.end(), allValues.begin(), allValues.end());
    for (int escape : {0, 1, 2, 100, 127, 253, 254, 255}) {
        SCOPED_TRACE("escape " + std::to_string(escape));
        ExpectRoundTrip(image, escape);
    }
}

TEST(PackWriter, TheEscapeIsTheLeastFrequentByte) {
    Bytes image(4096);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 3 + i / 256);
    for (uint8_t& b : image)
        if (b == 0x41) b = 0x42;  // every value occurs but 0x41
    EXPECT_EQ(LeastFrequentByte(image), 0x41);
    EXPECT_EQ(Field(PackMusic(image), 8), 0x41u);
    // On a tie the lowest value wins, so the choice is repeatable.
    EXPECT_EQ(LeastFrequentByte({5, 4, 4, 5}), 0);
    EXPECT_EQ(LeastFrequentByte(Repeated({7, 3}, 512)), 0);
}

TEST(PackWriter, WithNothingRepeatedOnlyEscapesCost) {
    // 256 distinct values: nothing to refer back to, and the escape (each
    // value occurs once, so 0) is the one literal that costs two bytes.
    Bytes image(256);
    for (int i = 0; i < 256; ++i) image[i] = uint8_t(i * 7);
    Bytes pack = PackMusic(image);
    EXPECT_EQ(pack.size(), 12u + 256u + 1u);
    EXPECT_EQ(CheckWellFormed(pack), 0);
}

TEST(PackWriter, RepetitionPacksSmall) {
    // A 254-byte motif is one reference of at most 255 bytes per 254.
    Bytes image = Repeated(RandomBytes(254, 8), 254 * 100);
    Bytes pack = PackMusic(image);
    EXPECT_LT(pack.size(), 12u + 260u + 100u * 5u);
    // A run of one value: every reference is capped by its own distance.
    EXPECT_LT(PackMusic(Bytes(100000, 0)).size(), 100000u / 60u);
}

TEST(PackWriter, TheGamesTunesComeBackByteForByte) {
    for (const char* name : {"title.wav", "play.ogg", "staffroll.ogg"}) {
        SCOPED_TRACE(name);
        Bytes image;
        ASSERT_TRUE(ReadFileBytes(std::string(ZEMBIT_TUNE_BUILD_DIR) + "/" + name, image))
            << "the assets build plays the tunes first";
        ExpectRoundTrip(image);
    }
}

}  // namespace
