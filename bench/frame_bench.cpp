// The cost of one play frame's own work through the SDL platform, on SDL's
// dummy video driver and without the 60 Hz pacing wait: the steps of the
// round's frame, called through the game's own functions, with nine moles
// up and a given number of live sparks. Run from the build's run folder (the
// pictures are read from DATA/ as the game reads them).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/texts.h"
#include "platform/sdl/sdl_internal.h"

namespace {

const char* const SparkPaths[] = {"DATA\\ctama01.png", "DATA\\ctama02.png",
                                  "DATA\\ctama03.png", "DATA\\ctama04.png",
                                  "DATA\\ctama05.png"};

// Starts the kit headless and loads a round's pictures and hit sound, as
// the start of a round does.
bool StartRound() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetWindowCaption("zembit frame bench");
    SetScreenMode(256, 160, 16, 60);
    if (StartKit() != 0) return false;
    SelectDrawTarget(BackBufferTarget);
    SetFramePacing(false);
    BackImage = ReadImageFile("DATA\\back.png", 0);
    TableImage = ReadImageFile("DATA\\table.bmp", 0);
    ReadImageGrid("DATA\\zembit.png", 4, 4, 1, 42, 42, MolePieces, 0);
    for (int k = 1; k <= 5; k++) SparkImages[k] = ReadImageFile(SparkPaths[k - 1], 0);
    HitSound = ReadSoundFile("DATA\\piki-n1.wav", 3, -1);
    WhiteColour = MakeColor(255, 255, 255);
    return BackImage > 0 && TableImage > 0 && MolePieces[2] > 0 && SparkImages[5] > 0;
}

// Puts `count` sparks in the pool, fresh, spread over the nine holes and
// their five pictures, each flying out on its own course.
void ArmSparks(int count) {
    for (int slot = 0; slot < ParticlePoolSize; slot++) {
        Particle& spark = ParticlePool[slot];
        spark.active = slot < count ? 1 : 0;
        spark.x = 77 + 50 * (slot % 3);
        spark.y = 29 + 50 * (slot / 3 % 3);
        spark.vx = (slot % 7) - 3;
        spark.vy = (slot % 5) - 2;
        spark.life = 15;
        spark.alpha = 255;
        spark.alphaStep = 17;
        spark.image = 1 + slot % 5;
    }
}

// One frame, step for step as a round runs it; the spawn tick and the
// countdown are left with their counter readings only, as on most frames.
void RunFrameSteps(int secondsLeft) {
    ProcessMessage();
    ClearTarget();
    PutImage(0, 0, BackImage, 1);
    PutImage(0, 0, TableImage, 1);
    StrikeCell(PickClickedCell());
    DrawMoleGrid();
    DrawSparks();
    GetMilliseconds(0);
    GetMilliseconds(0);
    PutText(0, 16, TextScoreCaption, WhiteColour, 0);
    PutFormattedText(0, 32, WhiteColour, TextScoreFormat, Score);
    PutText(0, 48, TextTimeCaption, WhiteColour, 0);
    PutFormattedText(0, 64, WhiteColour, TextTimeFormat, secondsLeft);
    PresentFrame();
    GetMilliseconds(0);
}

// Arg: live sparks. Time is per frame; a 60 Hz frame lasts 16,667 us. The
// sparks are re-armed every frame (a few hundred stores), so that each
// frame draws the same count.
void BM_PlayFrame(benchmark::State& state) {
    const int sparks = int(state.range(0));
    for (int cell = 1; cell <= 9; cell++) MoleGrid[cell] = MoleUp;
    Score = 42;
    int frame = 0;
    for (auto _ : state) {
        ArmSparks(sparks);
        RunFrameSteps(59 - frame++ / 60 % 60);
    }
}
BENCHMARK(BM_PlayFrame)->Arg(0)->Arg(150)->Arg(ParticlePoolSize)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const char* runDir = std::getenv("ZEMBIT_RUN_DIR");
    if (chdir(runDir ? runDir : ZEMBIT_RUN_DIR_DEFAULT) != 0) return 2;
    if (!StartRound()) {
        std::fprintf(stderr, "frame_bench: cannot start the kit or load the round's pictures\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndKit();
    return 0;
}
