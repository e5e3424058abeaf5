// The play phase: a round's loads, its 60-second frame loop with the spawn
// clock and the countdown, and the heads-up display.
#include <cstdlib>

#include "game/game.h"
#include "game/stages.h"
#include "game/texts.h"

int Score;
int WhiteColour;
int BackImage;
int TableImage;
int ButtonImage;
int FrameImage;
int HitSound;

namespace {

constexpr uint32_t RoundMs = 60000;
constexpr uint32_t SecondMs = 1000;
constexpr int FirstSpawnInterval = 1000;
constexpr int SpawnIntervalStep = 10;
// Lowered while at least this, so the interval settles at 490.
constexpr int SpawnIntervalFloor = 500;
constexpr int MolesPerTick = 3;

constexpr const char* SparkPaths[] = {
    "DATA\\ctama01.png", "DATA\\ctama02.png", "DATA\\ctama03.png",
    "DATA\\ctama04.png", "DATA\\ctama05.png",
};

// Milliseconds from `then` to `now` on a counter that wraps at 2^32.
uint32_t ElapsedMs(int now, int then) { return uint32_t(now) - uint32_t(then); }

void LoadMoleSheet() {
    // Released and cleared first: a sheet that cannot be read then shows no
    // mole, instead of keeping handles to pictures already freed.
    for (int& piece : MolePieces) {
        ReleaseImage(piece);
        piece = -1;
    }
    ReadImageGrid("DATA\\zembit.png", 4, 4, 1, 42, 42, MolePieces, 0);
}

// Ticks that fell due while a frame was late are not caught up.
void RunSpawnTick(RoundClock& clock) {
    if (ElapsedMs(GetMilliseconds(0), clock.lastTick) < uint32_t(clock.spawnInterval)) return;
    for (int i = 0; i < MolesPerTick; i++) SpawnMole();
    SpawnDecoy();
    clock.lastTick = GetMilliseconds(0);
    AdvanceMoleGrid();
    if (clock.spawnInterval >= SpawnIntervalFloor) clock.spawnInterval -= SpawnIntervalStep;
}

void RunCountdown(RoundClock& clock) {
    if (ElapsedMs(GetMilliseconds(0), clock.lastSecond) < SecondMs) return;
    clock.lastSecond = GetMilliseconds(0);
    clock.secondsLeft--;
}

void DrawHeadsUp(int secondsLeft) {
    PutText(0, 16, TextScoreCaption, WhiteColour, 0);
    PutFormattedText(0, 32, WhiteColour, TextScoreFormat, Score);
    PutText(0, 48, TextTimeCaption, WhiteColour, 0);
    PutFormattedText(0, 64, WhiteColour, TextTimeFormat, secondsLeft);
}

}  // namespace

// Every round reads its pictures and its hit sound afresh.
void LoadRoundAssets() {
    ReloadImage(BackImage, "DATA\\back.png");
    ReloadImage(TableImage, "DATA\\table.bmp");
    ReloadImage(ButtonImage, "DATA\\botan.bmp");
    ReloadImage(FrameImage, "DATA\\waku.bmp");
    LoadMoleSheet();
    for (int k = 1; k <= 5; k++) ReloadImage(SparkImages[k], SparkPaths[k - 1]);
    ReloadSound(HitSound, "DATA\\piki-n1.wav", 3);
    WhiteColour = MakeColor(255, 255, 255);
}

RoundClock StartClock() {
    RoundClock clock;
    clock.gameStart = GetMilliseconds(0);
    clock.lastTick = clock.gameStart;
    clock.lastSecond = GetMilliseconds(0);
    clock.secondsLeft = 60;
    clock.spawnInterval = FirstSpawnInterval;
    return clock;
}

int RunPlayFrame(RoundClock& clock) {
    if (ProcessMessage() != 0) return -1;
    ClearTarget();
    PutImage(0, 0, BackImage, 1);
    PutImage(0, 0, TableImage, 1);
    // The strike comes before the drawing, so a hit shows in its own frame.
    StrikeCell(PickClickedCell());
    DrawMoleGrid();
    DrawSparks();
    RunSpawnTick(clock);
    RunCountdown(clock);
    DrawHeadsUp(clock.secondsLeft);
    PresentFrame();
    return 0;
}

int RunGame() {
    LoadRoundAssets();
    StartSound(PlayTune, PlayLoop, 1);
    SeedRandom(ReadCalendarSeconds());
    Score = 0;
    // Loading is over before the clock starts, so it costs the player nothing.
    RoundClock clock = StartClock();
    for (int cell = 1; cell <= 9; cell++) MoleGrid[cell] = MoleEmpty;
    while (ElapsedMs(GetMilliseconds(0), clock.gameStart) <= RoundMs) {
        if (RunPlayFrame(clock) != 0) {
            // A window closed during play ends the program here, with no results.
            EndKit();
            std::exit(0);
        }
    }
    RunResultScreen();
    return 0;
}
