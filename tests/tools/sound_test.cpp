// The sound files the tools write, and the three short sounds.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tools/sound_effects.h"
#include "tools/sound_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The top byte is cast to uint32_t before shifting by 24, so a byte of 128 or more cannot overflow
// a signed int.
uint32_t Le32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
// Samples start after the 44-byte header, two bytes each; index counts interleaved samples, not
// frames.
int16_t SampleAt(const Bytes& b, size_t index) { return int16_t(Le16(b, 44 + 2 * index)); }

// A test tone of the given length, both channels alike.
std::vector<float> Tone(size_t frames, int channels) {
    // Interleaved: frame i gets the same value once per channel, at amplitude 0.5.
    std::vector<float> samples;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) samples.push_back(float(0.5 * std::sin(i * 0.05)));
    return samples;
}

// A read cursor over a byte vector, handed to vorbisfile as its data source.
struct MemoryFile {
    const Bytes* bytes;
    size_t at = 0;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    MemoryFile* file = static_cast<MemoryFile*>(source);
    // Clamped to the bytes left, so at the end it copies nothing and returns 0, which ends the
    // stream.
    size_t n = std::min(size * count, file->bytes->size() - file->at);
    std::memcpy(out, file->bytes->data() + file->at, n);
    file->at += n;
    // Returns whole elements read, as fread does.
    return n / size;
}

// Decodes a whole Ogg image as the game's loader would; -1 if it cannot.
long DecodedFrames(const Bytes& image, int& channels, long& rate) {
    MemoryFile file{&image};
    // With no seek callback vorbisfile treats the stream as unseekable and reads it front to back
    // once.
    ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
    OggVorbis_File vorbis;
    if (ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks) != 0) return -1;
    vorbis_info* info = ov_info(&vorbis, -1);
    channels = info->channels;
    rate = info->rate;
    long frames = 0;
    float** pcm;
    int section;
    long got;
    while ((got = ov_read_float(&vorbis, &pcm, 4096, &section)) > 0) frames += got;
    ov_clear(&vorbis);
    return got < 0 ? -1 : frames;
}

TEST(SoundFiles, WavHasAnExactHeaderAndClipsOverload) {
    // Six samples over 2 channels are 3 frames of 4 bytes, so 12 data bytes after the 44-byte
    // header.
    Bytes wav = WavImage(22050, 2, {0.0f, 1.0f, -1.0f, 2.0f, -3.0f, 0.5f});
    ASSERT_EQ(wav.size(), 44u + 12u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(wav, 16), 16u);
    EXPECT_EQ(Le16(wav, 20), 1);  // PCM
    EXPECT_EQ(Le16(wav, 22), 2);
    EXPECT_EQ(Le32(wav, 24), 22050u);
    // Byte rate is rate times block align: 22050 frames of 2 channels at 2 bytes each.
    EXPECT_EQ(Le32(wav, 28), 22050u * 4);
    EXPECT_EQ(Le16(wav, 32), 4);
    EXPECT_EQ(Le16(wav, 34), 16);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(Le32(wav, 40), 12u);
    // Scaled by 32767: 1.0 gives 32767, -1.0 gives -32767 rather than -32768, 2.0 and -3.0 clip to
    // the ends, and 0.5 gives 16383.5 rounded to 16384.
    const int16_t expected[6] = {0, 32767, -32767, 32767, -32767, 16384};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(SampleAt(wav, i), expected[i]) << i;
}

TEST(SoundFiles, OggKeepsTheExactLengthAndIsRepeatable) {
    // A loop must decode to exactly its frames, or it would stutter or gap.
    for (size_t frames : {size_t(1000), size_t(44100), size_t(66150 * 3 + 7)}) {
        SCOPED_TRACE(frames);
        std::vector<float> samples = Tone(frames, 2);
        Bytes ogg = OggImage(44100, 2, samples, 0.3);
        ASSERT_GT(ogg.size(), 4u);
        EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
        int channels = 0;
        long rate = 0;
        EXPECT_EQ(DecodedFrames(ogg, channels, rate), long(frames));
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(rate, 44100);
        // Encoding the same samples a second time must give identical bytes.
        EXPECT_EQ(OggImage(44100, 2, samples, 0.3), ogg);
    }
}

TEST(SoundEffects, LengthsLevelsAndCleanEnds) {
    struct Case {
        const char* name;
        std::vector<float> samples;
        double shortest, longest;  // seconds
    };
    const Case cases[] = {{"hit", HitSound(), 0.15, 0.3},
                          {"chime", ChimeSound(), 0.8, 1.4},
                          {"button", ButtonSound(), 0.08, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dividing sample count by EffectRate gives seconds only with one sample per frame.
        double seconds = double(c.samples.size()) / EffectRate;
        EXPECT_GE(seconds, c.shortest);
        EXPECT_LE(seconds, c.longest);
        float peak = PeakOf(c.samples);
        EXPECT_GT(peak, 0.5f);     // clearly heard
        EXPECT_LE(peak, 0.71f);    // -3 dBFS at most: room when sounds overlap
        EXPECT_LT(std::abs(c.samples.front()), 0.05f);  // no click at either end
        EXPECT_LT(std::abs(c.samples.back()), 0.01f);
    }
}

}  // namespace
