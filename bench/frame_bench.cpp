// The cost of one play frame's own work through the SDL platform, on SDL's
// dummy video driver and without the 60 Hz pacing wait: the round's own
// frame, with nine moles up and a given number of live sparks. Run from the
// build's run folder (the pictures are read from DATA/ as the game reads
// them).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/stages.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// Starts the kit headless as the game starts it, then loads a round's
// pictures and hit sound as a round does.
bool StartRound() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (StartPlatform() != 0) return false;
    BeginLoadingScreen();
    SetFramePacing(false);
    LoadRoundAssets();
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

// Arg: live sparks. Time is per frame; a 60 Hz frame lasts 16,667 us. The
// round's own frame runs on a clock started with the run, so its spawn
// ticks and countdown fall as in a round; the moles and the sparks are
// re-armed every frame (a few hundred stores), so that each frame draws
// the same.
void BM_PlayFrame(benchmark::State& state) {
    const int sparks = int(state.range(0));
    Score = 42;
    RoundClock clock = StartClock();
    for (auto _ : state) {
        for (int cell = 1; cell <= 9; cell++) MoleGrid[cell] = MoleUp;
        ArmSparks(sparks);
        if (RunPlayFrame(clock) != 0) {
            state.SkipWithError("the window was closed");
            break;
        }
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
