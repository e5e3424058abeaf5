// The steps of the screens, for benchmarks: each is the function its screen
// itself calls, so timing one times the game's own step.
#pragma once

// --- Start-up and the loading screen (main.cpp), in the order GameMain runs them ---

// Configures the window and starts the platform: StartKit's result.
int StartPlatform();
// Shows the cursor and clears the back buffer; the loading texts' colour.
int BeginLoadingScreen();
// One loading text over the last, presented.
void ShowLoadingText(const char* text, int white);
// Each reads its music pack (the path beside it) into its tune.
void LoadStaffRollTune();  // StaffRollPack
void LoadPlayTune();       // PlayPack
void LoadTitleTune();      // TitlePack
// Reads the chime and starts the title tune.
void LoadChime();

constexpr const char* StaffRollPack = "MUSIC\\KUD00002.lzs";
constexpr const char* PlayPack = "MUSIC\\Z02KUD0008.lzs";
constexpr const char* TitlePack = "MUSIC\\WEP00005.lzs";

// --- Title screen (title.cpp) ---

// Loads the title pictures and starts the title tune.
void StartTitleScreen();
// One title frame; TitleGoesOn, or the screen's result (0 Start, -1 End).
// clickLatch starts at 0 for each visit.
int RunTitleFrame(int& clickLatch);
constexpr int TitleGoesOn = 1;

// --- Play (play.cpp) ---

// The round's clock: counter readings and what they pace.
struct RoundClock {
    int gameStart;
    int lastTick;
    int lastSecond;
    int secondsLeft;
    int spawnInterval;
};

// The round's pictures, hit sound and text colour.
void LoadRoundAssets();
RoundClock StartClock();
// One play frame; -1, with nothing drawn, when the window has been closed.
int RunPlayFrame(RoundClock& clock);
