// make_pictures DATA_DIR: draws every picture the game reads into DATA_DIR.
#include <cstdio>
#include <string>

#include "tools/art.h"
#include "tools/image_files.h"

namespace {

// Chooses the format by extension, a name ending in .bmp going to WriteBmp and any other to
// WritePng; both get ToRgb's rows, where pixels under half coverage are pure black.
bool Save(const std::string& dir, const std::string& name, const Canvas& canvas) {
    std::string path = dir + "/" + name;
    std::vector<uint8_t> rgb = canvas.ToRgb();
    bool bmp = name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0;
    bool ok = bmp ? WriteBmp(path, canvas.Width(), canvas.Height(), rgb)
                  : WritePng(path, canvas.Width(), canvas.Height(), rgb);
    if (!ok) std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures DATA_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The && chain stops at the first failed save, so later pictures are not written; Save has
    // already named the failed path.
    bool ok = Save(dir, "back.png", DrawBackground()) && Save(dir, "table.bmp", DrawTable()) &&
              Save(dir, "zembit.png", DrawMoleSheet()) &&
              Save(dir, "zembit-t.png", DrawTitle()) &&
              Save(dir, "start1.png", DrawStartButton(true)) &&
              Save(dir, "start2.png", DrawStartButton(false)) &&
              Save(dir, "end1.png", DrawEndButton(true)) &&
              Save(dir, "end2.png", DrawEndButton(false)) &&
              Save(dir, "waku.bmp", DrawResultFrame()) && Save(dir, "botan.bmp", DrawGoOnButton());
    // The five spark frames, ctama01.png to ctama05.png, come only after every other picture was
    // saved.
    for (int n = 1; ok && n <= 5; ++n)
        ok = Save(dir, "ctama0" + std::to_string(n) + ".png", DrawSpark(n));
    return ok ? 0 : 1;
}
