// How long the start-up takes, from the kit's start to the first title
// frame presented, stage by stage, through the game's own steps in the
// loading screen's order, with the shipped assets: the window, the loading
// screen with the three music packs, the chime, the title pictures and the
// first title frame. Then, apart from that run, how much of each pack's load is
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
#include "game/stages.h"
#include "game/texts.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* const PackPaths[] = {StaffRollPack, PlayPack, TitlePack};

struct Stages {
    double kit = 0;         // configuring and starting the kit, the screen cleared
    double packs[3] = {};   // each music pack: read, expand, decode
    double chime = 0;       // the chime's load and the title tune's start
    double loadingText = 0; // the four loading texts and their presents
    double title = 0;       // the title pictures and the first title frame
    double total = 0;
};

// Runs one of the game's steps and adds its time to `spent`.
template <typename Step>
void AddTime(double& spent, Step step) {
    Clock::time_point start = Clock::now();
    step();
    spent += MsSince(start);
}

// The start-up as the program runs it, up to the first title frame: the
// loading screen's stages in its order, each timed.
bool RunStartUp(Stages& stages) {
    Clock::time_point start = Clock::now();
    if (StartPlatform() != 0) return false;
    int white = BeginLoadingScreen();
    stages.kit = MsSince(start);
    auto showText = [&](const char* text) {
        AddTime(stages.loadingText, [&] { ShowLoadingText(text, white); });
    };
    showText(TextLoading0);
    AddTime(stages.packs[0], LoadStaffRollTune);
    AddTime(stages.packs[1], LoadPlayTune);
    showText(TextLoading1);
    AddTime(stages.packs[2], LoadTitleTune);
    showText(TextLoading2);
    AddTime(stages.chime, LoadChime);
    showText(TextLoading3);
    int clickLatch = 0;
    int title = 0;
    AddTime(stages.title, [&] {
        StartTitleScreen();
        title = RunTitleFrame(clickLatch);
    });
    stages.total = MsSince(start);
    return StaffRollTune > 0 && PlayTune > 0 && TitleTune > 0 && title == TitleGoesOn;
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
        std::fprintf(stderr, "startup_bench: the kit or a music pack failed, or no title frame"
                             " was shown\n");
        return 1;
    }
    EndKit();
    PrintJson(stages);
    return 0;
}
