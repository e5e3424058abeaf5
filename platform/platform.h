// The game's only door to the outside world: window, drawing, text, sound,
// input and time. Two implementations stand behind it: platform/sdl/ for the
// real program and tests/scripted/ for the game's tests.
//
// Conventions for every operation below:
// - Results are ints: 0 for success, -1 for failure, unless a line says else.
// - Graphic and sound handles are ints above 0. 0 and -1 name nothing; every
//   operation refuses them quietly (draws or plays nothing, returns -1).
// - Paths come in the game's own form, "DATA\\back.png", relative to the
//   working directory; backslashes are taken as '/'.
// - Texts are Shift-JIS (code page 932) bytes ending in '\0'.
// - Everything is called from the game's one thread.
#pragma once

// --- Configuration, made before StartKit ---

// 0 writes no log at all (the only value the game uses).
int SetLogOutput(int enabled);
// The window's title; the one-copy lock is named after it too.
int SetWindowCaption(const char* caption);
// 1 runs in a window (the only mode the game uses).
int ChangeWindowMode(int windowed);
// The drawing area's size; depth and refresh rate are asked for but a
// window follows the desktop.
int SetScreenMode(int width, int height, int bitsPerPixel, int refreshRate);

// --- Start and end ---

// Opens the window (not resizable, centred, client area exactly the screen
// mode's size) and readies drawing, sound and input. 0 when ready; -1 when
// video cannot start or another copy with the same caption runs (one line
// on standard error says why; standard output stays the game's).
int StartKit();
// Closes the window and releases every image and sound.
int EndKit();

// --- Window and events ---

// 1 keeps the mouse pointer visible over the window.
int SetCursorVisible(int visible);
// Handles pending window events. 0 to go on; -1 once the window has been
// closed, and on every call after. While the window is minimised or has
// lost focus it does not return until the window is active again (sleeping
// meanwhile); the millisecond counter runs on.
int ProcessMessage();

// --- Drawing ---

// The drawing target; -2 is the back buffer, the only target the game uses.
constexpr int BackBufferTarget = -2;
int SelectDrawTarget(int target);
// Fills the drawing target with black.
int ClearTarget();
// Shows the back buffer and waits for the next 60 Hz frame boundary. The
// back buffer keeps its content.
int PresentFrame();
// The colour value for (r, g, b), components 0..255, in the back buffer's
// own format.
int MakeColor(int r, int g, int b);
// A PNG or BMP file into a new graphic handle; -1 on failure. flags: 0.
int ReadImageFile(const char* path, int flags);
// Cuts a picture into `count` pieces of width x height, row by row with
// `columns` pieces a row, into handles[0..count-1]. When the file cannot be
// read, stores nothing and returns -1. flags: 0.
int ReadImageGrid(const char* path, int count, int columns, int rows, int width,
                  int height, int* handles, int flags);
// Draws a picture with its top-left at (x, y), clipped to the drawing area,
// under the blend mode. transparent 1: pure black (0, 0, 0) pixels are not
// drawn.
int PutImage(int x, int y, int handle, int transparent);
// Blend mode for later drawing: 0 plain (parameter unused), 1 alpha blending
// with the parameter as opacity, clamped into 0..255.
constexpr int BlendNone = 0;
constexpr int BlendAlpha = 1;
int SetBlend(int mode, int parameter);
// Draws a text in the default font (16 pixels high, bold) with its top-left
// at (x, y), clipped; edgeColour is unused by the default font. An empty text
// draws nothing.
int PutText(int x, int y, const char* text, int colour, int edgeColour);
// Formats as printf does, then draws as PutText with edge colour 0.
int PutFormattedText(int x, int y, int colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// --- Input ---

// The pointer's position in drawing-area pixels wherever the pointer is:
// negative, or beyond the area, when it lies outside the window.
int GetCursorPoint(int* x, int* y);
// Mouse buttons held at the moment of the call, read afresh every call.
constexpr int MouseLeft = 1;
constexpr int MouseRight = 2;
constexpr int MouseMiddle = 4;
int GetMouseButtons();
// 1 while the key is held at the moment of the call, else 0. Codes are PC
// keyboard scan codes.
constexpr int KeyEscape = 1;
int IsKeyDown(int scanCode);
// Pumping events in 1 ms steps, waits until no key, mouse button or pad
// button is down, then until one is pressed (Caps Lock, Kana and Kanji do
// not count). Returns at once once the window has been closed.
int WaitAnyInput();

// --- Time ---

// A 32-bit millisecond counter that wraps; the argument is unused. Use it
// only as differences modulo 2^32.
int GetMilliseconds(int unused);
// Pumps events in 1 ms steps until ms milliseconds have passed; returns at
// once once the window has been closed.
int WaitMilliseconds(int ms);
// Sleeps ms milliseconds without pumping anything; cannot be cut short.
int PlainSleep(int ms);

// --- Sound ---

// A RIFF WAVE, Ogg Vorbis or MP3 file (told apart by content) into a new
// sound handle with `buffers` playback buffers, so that up to that many
// plays sound at once; -1 on failure. options: -1.
int ReadSoundFile(const char* path, int buffers, int options);
// The same from a memory image of a whole sound file, decoded whole before
// it returns; no reference to the image is kept. One playback buffer.
// options: -1.
int ReadSoundImage(const void* image, int size, int options);
// Plays a sound on the next of its buffers in turn, stopping and rewinding
// that buffer first if it still sounds. type: 0 plays once and returns when
// finished (pumping events in 1 ms steps, returning at once once the window
// has been closed); 1 plays in the background; 3 loops in the background.
// fromTop 1 starts from the beginning.
constexpr int PlayToEnd = 0;
constexpr int PlayBackground = 1;
constexpr int PlayLoop = 3;
int StartSound(int handle, int type, int fromTop);
// Stops every buffer of the sound.
int HaltSound(int handle);
// Releases the sound its previous call loaded, loads the file and plays it
// once from the top, waiting for its end as StartSound type 0 does when
// type is 0. -1 at once, with no sound and no wait, when the file cannot be
// loaded.
int PlayFileSound(const char* path, int type);

// --- Releasing what a reload replaces ---

// Frees an image or sound; the handle names nothing afterwards. 0 and -1
// are refused quietly.
int ReleaseImage(int handle);
int ReleaseSound(int handle);
