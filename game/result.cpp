// The end of a round: the score and its tier, the staff roll for a high
// score, then the button picture, the wait for input and the button sound.
#include "game/game.h"
#include "game/texts.h"

namespace {

constexpr int TopTierScore = 80;
constexpr int MiddleTierScore = 25;
constexpr int ResultShownMs = 5000;

// The roll starts with line 0 in the bottom row and climbs a pixel a frame
// until the whole block and 32 black frames have passed: 304 frames.
constexpr int RollStartY = 144;
constexpr int RollEndY = -160;
constexpr int RollFrameMs = 100;
constexpr int RollLineHeight = 16;
// A line is still drawn until its top is this far above the area.
constexpr int RollLineLastY = -32;

// Draws the results over the last play frame (not cleared) and shows them.
void ShowResults() {
    PutImage(0, 0, BackImage, 1);
    PutImage(0, 0, FrameImage, 1);
    PutFormattedText(16, 16, WhiteColour, TextResultScoreFormat, Score);
    const char* first = TextLowTier1;
    const char* second = TextLowTier2;
    if (Score >= TopTierScore) {
        first = TextTopTier1;
        second = TextTopTier2;
    } else if (Score >= MiddleTierScore) {
        first = TextMiddleTier1;
        second = TextMiddleTier2;
    }
    PutText(16, 32, first, WhiteColour, 0);
    PutText(16, 48, second, WhiteColour, 0);
    PresentFrame();
}

// The button picture over whatever the back buffer holds, then any input,
// then the button sound to its end.
void AwaitButton() {
    PutImage(64, 87, ButtonImage, 1);
    PresentFrame();
    WaitAnyInput();
    PlayFileSound("MUSIC\\botan.wav", PlayToEnd);
}

// Lines below the area are drawn all the same: the platform clips them.
void DrawStaffRollLines(int rollY, int colour) {
    for (int k = 0; k < StaffRollLineCount; k++) {
        int y = rollY + RollLineHeight * k;
        if (y >= RollLineLastY) PutText(0, y, StaffRollLines[k], colour, 0);
    }
}

}  // namespace

int RunResultScreen() {
    ShowResults();
    if (Score >= TopTierScore) {
        // Pumps nothing: the window stands still through these five seconds.
        PlainSleep(ResultShownMs);
        HaltSound(PlayTune);
        RunStaffRoll();
        AwaitButton();
        ClearTarget();
    } else {
        WaitMilliseconds(ResultShownMs);
        AwaitButton();
        // The play tune is heard under the button sound.
        HaltSound(PlayTune);
    }
    return 0;
}

int RunStaffRoll() {
    StartSound(StaffRollTune, PlayLoop, 1);
    int white = MakeColor(255, 255, 255);
    for (int rollY = RollStartY; rollY > RollEndY; rollY--) {
        if (ProcessMessage() != 0 || IsKeyDown(KeyEscape) != 0) break;
        ClearTarget();
        DrawStaffRollLines(rollY, white);
        // Drawn first, then the wait, then shown: the wait sets the pace.
        WaitMilliseconds(RollFrameMs);
        PresentFrame();
    }
    HaltSound(StaffRollTune);
    return 0;
}
