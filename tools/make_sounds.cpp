// make_sounds DATA_DIR MUSIC_DIR: the hit and the chime into DATA_DIR, the
// button sound into MUSIC_DIR.
#include <cstdio>
#include <string>

#include "tools/file_bytes.h"
#include "tools/sound_effects.h"
#include "tools/sound_files.h"

namespace {

bool Save(const std::string& path, const std::vector<float>& samples) {
    bool ok = WriteFileBytes(path, WavImage(EffectRate, 1, samples));
    if (!ok) std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sounds DATA_DIR MUSIC_DIR\n");
        return 2;
    }
    const std::string data = argv[1], music = argv[2];
    bool ok = Save(data + "/piki-n1.wav", HitSound()) && Save(data + "/chime2.wav", ChimeSound()) &&
              Save(music + "/botan.wav", ButtonSound());
    return ok ? 0 : 1;
}
