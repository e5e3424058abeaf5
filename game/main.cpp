// The program: configuring and starting the platform, the loading screen
// with its music packs, and the main loop of title screens and rounds.
#include <algorithm>
#include <string>

#include "game/game.h"
#include "game/stages.h"
#include "game/texts.h"

int StaffRollTune;
int PlayTune;
int TitleTune;
int ChimeSound;

FILE* OpenGameFile(const char* path) {
    std::string local(path);
    std::replace(local.begin(), local.end(), '\\', '/');
    return std::fopen(local.c_str(), "rb");
}

namespace {

constexpr char WindowCaption[] = "zembit!QJ";
constexpr int LoadingTextX = 128;
constexpr int LoadingTextY = 144;

// A pack that cannot be opened leaves its tune silent for the whole run.
int LoadTune(const char* path) {
    FILE* file = OpenGameFile(path);
    if (file == nullptr) {
        std::fputs("    File open Error!!\n", stdout);
        std::fflush(stdout);
        return -1;
    }
    return LoadMusicPack(file);
}

}  // namespace

int StartPlatform() {
    SetLogOutput(0);
    SetWindowCaption(WindowCaption);
    ChangeWindowMode(1);
    SetScreenMode(256, 160, 16, 60);
    return StartKit();
}

int BeginLoadingScreen() {
    SetCursorVisible(1);
    SelectDrawTarget(BackBufferTarget);
    ClearTarget();
    return MakeColor(255, 255, 255);
}

// Each stage's text goes over the last without clearing: the dots grow.
void ShowLoadingText(const char* text, int white) {
    PutText(LoadingTextX, LoadingTextY, text, white, 0);
    PresentFrame();
}

void LoadStaffRollTune() { StaffRollTune = LoadTune(StaffRollPack); }
void LoadPlayTune() { PlayTune = LoadTune(PlayPack); }
void LoadTitleTune() { TitleTune = LoadTune(TitlePack); }

void LoadChime() {
    ChimeSound = ReadSoundFile("DATA\\chime2.wav", 3, -1);
    StartSound(TitleTune, PlayLoop, 1);
}

namespace {

void RunLoadingScreen() {
    int white = BeginLoadingScreen();
    ShowLoadingText(TextLoading0, white);
    LoadStaffRollTune();
    LoadPlayTune();
    ShowLoadingText(TextLoading1, white);
    LoadTitleTune();
    ShowLoadingText(TextLoading2, white);
    LoadChime();
    ShowLoadingText(TextLoading3, white);
}

// Title screens and rounds alternate until End.
void RunMainLoop() {
    int result = RunTitleScreen();
    while (result == 0) {
        if (RunGame() != 0) break;
        result = RunTitleScreen();
    }
}

}  // namespace

int GameMain() {
    if (StartPlatform() == -1) return -1;
    RunLoadingScreen();
    RunMainLoop();
    EndKit();
    return 0;
}
