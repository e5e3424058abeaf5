// How long the start-up takes, from the kit's start to the first title
// frame presented, stage by stage, through the game's own functions in the
// game's own order, with the shipped assets: the window, the loading screen
// with the three music packs, the chime, the title pictures and the first
// title frame. Then, apart from that run, how much of each pack's load is
// its expansion alone. Prints one line of JSON; run it from the build's run
// folder, or give the folder in ZEMBIT_RUN_DIR. Uses the video driver that
// the environment gives (under X, a real window).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/texts.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* const PackPaths[] = {"MUSIC\\KUD00002.lzs", "MUSIC\\Z02KUD0008.lzs",
                                 "MUSIC\\WEP00005.lzs"};
const char* const TitlePaths[] = {"DATA\\zembit-t.png", "DATA\\start1.png", "DATA\\start2.png",
                                  "DATA\\end1.png", "DATA\\end2.png"};

struct Stages {
    double kit = 0;         // configuring and starting the kit
    double packs[3] = {};   // each music pack: read, expand, decode
    double chime = 0;       // the chime's load and the title tune's start
    double loadingText = 0; // the four loading texts and their presents
    double title = 0;       // the title pictures and the first title frame
    double total = 0;
};

// One pack as the loading screen loads it; -1 when it is missing.
int LoadPack(const char* path) {
    FILE* file = OpenGameFile(path);
    return file ? LoadMusicPack(file) : -1;
}

void ShowText(const char* text, int white, double& spent) {
    Clock::time_point start = Clock::now();
    PutText(128, 144, text, white, 0);
    PresentFrame();
    spent += MsSince(start);
}

// The first title frame, steps as the title screen runs them; the
// pointer's side is whatever it is.
void PresentFirstTitleFrame(int (&pictures)[5]) {
    for (int k = 0; k < 5; k++) pictures[k] = ReadImageFile(TitlePaths[k], 0);
    StartSound(TitleTune, PlayLoop, 1);
    ProcessMessage();
    IsKeyDown(KeyEscape);
    PutImage(0, 0, pictures[0], 1);
    PutText(170, 144, TextVersion, MakeColor(1, 1, 1), 0);
    int x = 0, y = 0;
    GetCursorPoint(&x, &y);
    PutImage(0, 100, pictures[4], 1);
    PutImage(0, 82, pictures[1], 1);
    GetMouseButtons();
    GetMouseButtons();
    PresentFrame();
}

// The start-up as the program runs it, up to the first title frame.
bool RunStartUp(Stages& stages) {
    Clock::time_point start = Clock::now();
    SetLogOutput(0);
    SetWindowCaption("zembit start-up bench");
    ChangeWindowMode(1);
    SetScreenMode(256, 160, 16, 60);
    if (StartKit() != 0) return false;
    SetCursorVisible(1);
    SelectDrawTarget(BackBufferTarget);
    ClearTarget();
    int white = MakeColor(255, 255, 255);
    stages.kit = MsSince(start);
    ShowText(TextLoading0, white, stages.loadingText);
    int* tunes[3] = {&StaffRollTune, &PlayTune, &TitleTune};
    for (int k = 0; k < 3; k++) {
        if (k == 2) ShowText(TextLoading1, white, stages.loadingText);
        Clock::time_point packStart = Clock::now();
        *tunes[k] = LoadPack(PackPaths[k]);
        stages.packs[k] = MsSince(packStart);
    }
    ShowText(TextLoading2, white, stages.loadingText);
    Clock::time_point chimeStart = Clock::now();
    ChimeSound = ReadSoundFile("DATA\\chime2.wav", 3, -1);
    StartSound(TitleTune, PlayLoop, 1);
    stages.chime = MsSince(chimeStart);
    ShowText(TextLoading3, white, stages.loadingText);
    Clock::time_point titleStart = Clock::now();
    int pictures[5];
    PresentFirstTitleFrame(pictures);
    stages.title = MsSince(titleStart);
    stages.total = MsSince(start);
    return StaffRollTune > 0 && PlayTune > 0 && TitleTune > 0 && pictures[0] > 0;
}

std::vector<uint8_t> ReadWhole(const char* path) {
    std::vector<uint8_t> bytes;
    FILE* file = OpenGameFile(path);
    if (!file) return bytes;
    uint8_t chunk[65536];
    while (size_t got = std::fread(chunk, 1, sizeof chunk, file))
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

uint32_t Field(const std::vector<uint8_t>& pack, int index) {
    const uint8_t* p = &pack[4 * index];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The best of a few expansions of one pack alone, in ms; its expanded size
// in *expanded.
double ExpansionMs(const char* path, uint32_t* expanded) {
    std::vector<uint8_t> pack = ReadWhole(path);
    *expanded = 0;
    if (pack.size() < 12) return 0;
    *expanded = Field(pack, 0);
    std::vector<uint8_t> image(*expanded);
    double best = 1e9;
    for (int run = 0; run < 5; run++) {
        Clock::time_point start = Clock::now();
        ExpandMusicPack(pack.data(), image.data(), *expanded, int32_t(Field(pack, 1)),
                        Field(pack, 2));
        best = std::min(best, MsSince(start));
    }
    return best;
}

void PrintJson(const Stages& stages) {
    std::printf("{\"total_ms\": %.2f, \"kit_ms\": %.2f, \"loading_text_ms\": %.2f, "
                "\"chime_ms\": %.2f, \"title_ms\": %.2f, \"packs\": [",
                stages.total, stages.kit, stages.loadingText, stages.chime, stages.title);
    for (int k = 0; k < 3; k++) {
        uint32_t expanded = 0;
        double expand = ExpansionMs(PackPaths[k], &expanded);
        std::printf("%s{\"path\": \"%s\", \"load_ms\": %.2f, \"expand_ms\": %.3f, "
                    "\"expanded_bytes\": %u}",
                    k ? ", " : "", std::string(PackPaths[k]).replace(5, 1, "/").c_str(),
                    stages.packs[k], expand, expanded);
    }
    std::printf("]}\n");
}

}  // namespace

int main() {
    const char* runDir = std::getenv("ZEMBIT_RUN_DIR");
    if (chdir(runDir ? runDir : ZEMBIT_RUN_DIR_DEFAULT) != 0) return 2;
    Stages stages;
    if (!RunStartUp(stages)) {
        std::fprintf(stderr, "startup_bench: the kit, a music pack or a title picture failed\n");
        return 1;
    }
    EndKit();
    PrintJson(stages);
    return 0;
}
