// The game's pictures, drawn from code. Each function returns the whole
// picture; pure black pixels are the ones the game leaves transparent.
#pragma once

#include "tools/draw.h"

constexpr int ScreenWidth = 256;
constexpr int ScreenHeight = 160;

// The mole pictures are 42 x 42, drawn with their top-left at these points.
constexpr int MoleSize = 42;
constexpr int MoleColumnX[3] = {55, 104, 152};
constexpr int MoleRowY[3] = {7, 56, 104};

// The Start and End pictures: their buttons' area inside each picture.
constexpr int ButtonPictureWidth = 167;
constexpr int ButtonPictureHeight = 33;
constexpr int ButtonLeft = 89, ButtonRight = 166;  // inclusive
constexpr int ButtonTop = 15, ButtonBottom = 32;   // inclusive

// Where the game puts the heads-up texts, the version text and the results.
constexpr Box HeadsUpArea{0, 16, 50, 80};
constexpr Box VersionTextArea{170, 144, 242, 160};
constexpr Box ResultTextArea{16, 16, 236, 64};

enum class MolePose { Hidden, Peeking, Up, Struck };

// A hole of the field, in a 42 x 42 cell scaled by `scale`, its top-left at
// (x, y). The table and the mole pieces draw the very same hole.
void DrawHole(Canvas& canvas, double x, double y, double scale);
// A hole with the mole in the given pose coming out of it.
void DrawMoleInHole(Canvas& canvas, double x, double y, double scale, MolePose pose);

Canvas DrawMoleSheet();     // zembit.png: 168 x 42, the four pieces
Canvas DrawBackground();    // back.png
Canvas DrawTable();         // table.bmp
Canvas DrawSpark(int number);  // ctama0N.png, N 1..5
Canvas DrawTitle();         // zembit-t.png
Canvas DrawStartButton(bool highlighted);  // start1.png (true), start2.png
Canvas DrawEndButton(bool highlighted);    // end1.png (true), end2.png
Canvas DrawResultFrame();   // waku.bmp
Canvas DrawGoOnButton();    // botan.bmp: click or press a key
