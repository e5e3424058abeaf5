// make_tune SCORE OUT: plays a text score into OUT, a .wav or an .ogg file.
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/file_bytes.h"
#include "tools/score.h"
#include "tools/sound_files.h"

namespace {

constexpr double PeakLevel = 0.708;  // -3 dBFS: room for the Ogg coder's overshoot

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void MixToMono(LoopBuffer& buffer) {
    for (size_t i = 0; i < buffer.Frames(); ++i)
        buffer.left[i] = buffer.right[i] = (buffer.left[i] + buffer.right[i]) / 2;
}

// Mono takes the left side, which MixToMono has made the mix.
std::vector<float> Interleave(const LoopBuffer& buffer, int channels) {
    std::vector<float> out;
    out.reserve(buffer.Frames() * channels);
    for (size_t i = 0; i < buffer.Frames(); ++i) {
        out.push_back(buffer.left[i]);
        if (channels == 2) out.push_back(buffer.right[i]);
    }
    return out;
}

bool ReadSong(const char* path, Song& song) {
    std::vector<uint8_t> text;
    if (!ReadFileBytes(path, text)) {
        std::fprintf(stderr, "make_tune: cannot read %s\n", path);
        return false;
    }
    std::string error;
    if (!ParseScore(std::string(text.begin(), text.end()), song, error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

// The whole sound file of the song, levelled, as Ogg or as WAV.
std::vector<uint8_t> SoundImage(const Song& song, bool ogg) {
    LoopBuffer buffer = RenderSong(song);
    if (song.channels == 1) MixToMono(buffer);  // before levelling: the mix sets the peak
    Normalise(buffer, PeakLevel);
    std::vector<float> samples = Interleave(buffer, song.channels);
    return ogg ? OggImage(song.rate, song.channels, samples, song.quality)
               : WavImage(song.rate, song.channels, samples);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || !(EndsWith(argv[2], ".wav") || EndsWith(argv[2], ".ogg"))) {
        std::fprintf(stderr, "usage: make_tune SCORE OUT.wav|OUT.ogg\n");
        return 2;
    }
    Song song;
    if (!ReadSong(argv[1], song)) return 1;
    std::vector<uint8_t> image = SoundImage(song, EndsWith(argv[2], ".ogg"));
    if (image.empty() || !WriteFileBytes(argv[2], image)) {
        std::fprintf(stderr, "make_tune: cannot make %s\n", argv[2]);
        return 1;
    }
    std::printf("make_tune: %s %.2f s (%d bars), %zu bytes\n", argv[2],
                double(song.Frames()) / song.rate, song.steps / StepsPerBar, image.size());
    return 0;
}
