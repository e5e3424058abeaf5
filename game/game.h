// The game's shared types and state. Each variable lives in the file named
// beside it; it is declared here only because another file reads it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

// --- Start-up and main loop (main.cpp) ---

// The program: configures and starts the platform, runs the loading screen,
// then title screens and games until End. 0 after End, -1 when the platform
// does not start. Called once by the process entry.
int GameMain();
// Opens one of the game's own files ("MUSIC\\name") for binary reading, with
// backslashes taken as '/'; nullptr when it cannot be opened.
FILE* OpenGameFile(const char* path);

// Tunes and the chime: written once, during the loading screen.
extern int StaffRollTune;  // read by the staff roll
extern int PlayTune;       // started by a round, halted by the result screen
extern int TitleTune;      // started and halted by the title screen
extern int ChimeSound;     // played by a Start click

// Loads a picture into `handle`, first releasing the one it held, so that
// visit after visit does not pile images up in the platform.
inline void ReloadImage(int& handle, const char* path) {
    ReleaseImage(handle);
    handle = ReadImageFile(path, 0);
}
inline void ReloadSound(int& handle, const char* path, int buffers) {
    ReleaseSound(handle);
    handle = ReadSoundFile(path, buffers, -1);
}

// --- Random source (random.cpp) ---

// Seeds the generator; a round seeds it with the calendar time in seconds.
void SeedRandom(uint32_t seed);
// The calendar time in whole seconds since 1970, low 32 bits, read by a
// round to seed the generator: std::time unless a test points it elsewhere.
extern uint32_t (*ReadCalendarSeconds)();
// One draw, 0..32767.
int DrawRandom();
// One draw scaled by factor/32768, truncated toward zero: 0..factor-1 for a
// positive factor, -(|factor|-1)..0 for a negative one.
int DrawScaled(int factor);

// --- Play phase (play.cpp) ---

// One round: loads, 60 seconds of play, then the result screen. Returns 0;
// when the window is closed during play it ends the process with code 0.
int RunGame();

extern int Score;        // reset by RunGame, raised by StrikeCell
extern int WhiteColour;  // taken with a round's loads, used by the result texts
extern int BackImage;    // play frames and the result screen
extern int TableImage;   // play frames
extern int ButtonImage;  // the result screen's "press any key" picture
extern int FrameImage;   // the result screen's frame
extern int HitSound;     // a strike

// --- Mole grid (grid.cpp) ---

// MoleState codes: each band counts down one per spawn tick.
constexpr int MoleEmpty = 0;
constexpr int MoleSpawned = 9;   // put by SpawnMole; the same tick makes it 8
constexpr int MoleRising = 8;
constexpr int MoleUp = 7;        // 7 and 6 are the only codes a click scores
constexpr int MoleUpLast = 6;
constexpr int MoleStruck = 5;    // 5 down to 1 while the struck mole sinks
constexpr int DecoySpawned = 15; // put by SpawnDecoy; the same tick makes it 14
constexpr int DecoyPeeking = 14;
constexpr int DecoyLeaving = 13;

// Cells 1 to 9, row by row from the top-left; index 0 is unused.
extern int MoleGrid[10];
// The mole sheet's four 42 x 42 pieces: 1 rising (and decoy), 2 up,
// 3 struck; 0 is never drawn.
extern int MolePieces[4];

int SpawnMole();
int SpawnDecoy();
int AdvanceMoleGrid();
int DrawMoleGrid();

// --- Clicks and strikes (click.cpp) ---

// 1 once the left button has been seen up since the last reported press;
// never reset between rounds.
extern int PlayClickLatch;

// The cell 1..9 under the pointer on the call that reports a fresh left
// press, else 0.
int PickClickedCell();
// Scores the cell when it holds a mole that is up; nothing for anything else.
int StrikeCell(int cell);

// --- Sparks (sparks.cpp) ---

struct Particle {
    double x, y;    // top-left of the spark picture
    double vx, vy;  // step per frame
    int life;       // frames still to be drawn
    int alpha;      // opacity of the next drawing
    int alphaStep;  // taken off alpha after each drawing
    int image;      // 1..5, index into SparkImages
    int active;     // 1 while alive
};

constexpr int ParticlePoolSize = 1001;
extern Particle ParticlePool[ParticlePoolSize];
extern int SparkImages[6];  // 1..5; index 0 unused

// Starts ten sparks at (x, y).
int BurstSparks(int x, int y);
// Moves, draws, fades and retires every live spark; leaves blending off.
int DrawSparks();

// --- Music packs (music_pack.cpp) ---

// Reads the whole pack from an open file (which it closes), expands it and
// hands the image to ReadSoundImage. The sound handle, or -1.
int LoadMusicPack(FILE* file);
// Expands the payload of `pack` (the whole file, header included) into
// image[0..expandedSize). 0, or -1 when the pack breaks a limit of the
// format.
int ExpandMusicPack(const uint8_t* pack, uint8_t* image, uint32_t expandedSize,
                    int32_t totalSize, uint32_t escape);

// --- Title screen (title.cpp) ---

// 0 to start a round (Start click, Escape, closed window), -1 for End.
int RunTitleScreen();

// --- Result screen and staff roll (result.cpp) ---

// The closing stage of RunGame: the score, its tier, the staff roll when
// earned, the button picture, the wait for input and the button sound.
int RunResultScreen();
int RunStaffRoll();
