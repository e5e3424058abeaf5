// The title screen: the title picture, the version text, and a Start and an
// End button, each drawn from one of two pictures by where the pointer is.
#include "game/game.h"
#include "game/stages.h"
#include "game/texts.h"

namespace {

// Reloaded at every visit; nothing else in the game draws them.
int TitleImage = 0;
int Start1Image = 0;
int Start2Image = 0;
int End1Image = 0;
int End2Image = 0;

// The End button's area, every bound inclusive. Every other position, off
// the window too, is the Start side.
bool IsOverEnd(int x, int y) {
    return 89 <= x && x <= 166 && 115 <= y && y <= 132;
}

void LoadTitlePictures() {
    ReloadImage(TitleImage, "DATA\\zembit-t.png");
    ReloadImage(Start1Image, "DATA\\start1.png");
    ReloadImage(Start2Image, "DATA\\start2.png");
    ReloadImage(End1Image, "DATA\\end1.png");
    ReloadImage(End2Image, "DATA\\end2.png");
}

// Draws one frame over the last (the screen never clears) and returns 1
// when the pointer is over the End area, the same flag a click is judged by.
int DrawTitleFrame() {
    PutImage(0, 0, TitleImage, 1);
    PutText(170, 144, TextVersion, MakeColor(1, 1, 1), 0);
    int x = 0, y = 0;
    GetCursorPoint(&x, &y);
    int overEnd = IsOverEnd(x, y) ? 1 : 0;
    // The button a click would press goes last, over the other one.
    if (overEnd) {
        PutImage(0, 82, Start2Image, 1);
        PutImage(0, 100, End1Image, 1);
    } else {
        PutImage(0, 100, End2Image, 1);
        PutImage(0, 82, Start1Image, 1);
    }
    return overEnd;
}

// The outcome of a click: -1 for End; for Start the tune stops and the
// chime is heard to its end first.
int TakeClick(int overEnd) {
    if (overEnd) return -1;
    HaltSound(TitleTune);
    StartSound(ChimeSound, PlayToEnd, 1);
    return 0;
}

}  // namespace

void StartTitleScreen() {
    LoadTitlePictures();
    StartSound(TitleTune, PlayLoop, 1);
}

int RunTitleFrame(int& clickLatch) {
    if (ProcessMessage() != 0) return 0;
    if (IsKeyDown(KeyEscape) != 0) return 0;
    int overEnd = DrawTitleFrame();
    // A button held since entry (say, from the result screen) has to be
    // seen up once before a press counts.
    if ((GetMouseButtons() & MouseLeft) == 0) clickLatch = 1;
    if ((GetMouseButtons() & MouseLeft) != 0 && clickLatch == 1) return TakeClick(overEnd);
    // The frame of a click is left unpresented: the window keeps the
    // one before through the chime.
    PresentFrame();
    return TitleGoesOn;
}

int RunTitleScreen() {
    StartTitleScreen();
    int clickLatch = 0;
    int result = TitleGoesOn;
    while (result == TitleGoesOn) result = RunTitleFrame(clickLatch);
    return result;
}
