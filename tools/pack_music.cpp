// pack_music IMAGE PACK: packs a sound file into a music pack.
#include <cstdio>

#include "tools/file_bytes.h"
#include "tools/music_pack_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack_music IMAGE PACK\n");
        return 2;
    }
    std::vector<uint8_t> image;
    if (!ReadFileBytes(argv[1], image)) {
        std::fprintf(stderr, "pack_music: cannot read %s\n", argv[1]);
        return 1;
    }
    // With no forced escape, PackMusic picks the image's least frequent byte.
    std::vector<uint8_t> pack = PackMusic(image);
    if (!WriteFileBytes(argv[2], pack)) {
        std::fprintf(stderr, "pack_music: cannot write %s\n", argv[2]);
        return 1;
    }
    // Prints both sizes; the packed one includes the 12-byte header, so a tiny image can come out
    // larger.
    std::printf("pack_music: %s %zu -> %zu bytes\n", argv[2], image.size(), pack.size());
    return 0;
}
