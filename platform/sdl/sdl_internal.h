// What the SDL implementation's files share among themselves; nothing
// outside platform/sdl includes this.
#pragma once

#include <cstdint>
#include <string>

// kit: the game's "DATA\\name" form as a path to open ('\\' taken as '/').
std::string HostPath(const char* path);
// kit: handles pending events without ever blocking (not even while the
// window is inactive); the waits call it in their 1 ms steps.
void PumpEventsOnce();
// kit: true once the window has been closed.
bool WindowClosed();

// sound: opens the audio device (falling back to SDL's dummy driver when no
// device can be opened); called by StartKit. false only when even that fails.
bool OpenAudio();
// sound: halts and frees every sound and closes the device; called by EndKit.
void CloseAudio();

// --- Shared by the window, drawing, text and time files ---

struct SDL_Window;

// kit: the open window; nullptr before StartKit and after EndKit.
SDL_Window* KitWindow();

// kit: how many key, mouse-button, pad-button and direction-pad presses
// the events have brought so far (lock keys and key repeats not counted); a
// press too quick for a state read to catch still counts here.
unsigned PressesSeen();
// input: Caps Lock, Kana and Kanji (also where X puts Kanji on the grave
// key), which never count as input.
bool IsLockKey(int sdlScancode);
// input: forgets what the keyboard layout makes of the grave key, so the
// next IsLockKey asks again; the kit calls it at start, at each press of
// that key (not its repeats), and whenever SDL reports a change of keymap.
void ForgetKeyboardLayout();
// input: the pads, opened and closed as the kit's events announce them;
// EndKit closes the rest.
void OpenPad(int deviceIndex);
void ClosePad(int instanceId);
void CloseAllPads();

// drawing: makes the black back buffer of width x height; false on failure.
// Called by StartKit once the window is up.
bool StartDrawing(int width, int height);
// drawing: frees the back buffer and every image; called by EndKit.
void EndDrawing();
// drawing: plots `colour` (a MakeColor value) at every set byte of a
// width x height mask whose top-left lands at (x, y), clipped, under the
// blend mode. The text file draws its rendered glyphs through it.
void DrawMask(int x, int y, int width, int height, const uint8_t* mask, int colour);

// text: opens the default font and the Shift-JIS converter; called by
// StartKit. false when no font could be opened (texts then draw nothing).
bool StartText();
// text: closes the font, the converter and the cache; called by EndKit.
void EndText();
// text: the file the default font was opened from; empty while none is open.
const std::string& DefaultFontFile();

// time: sleeps until the next 60 Hz frame deadline; PresentFrame calls it
// after showing the frame. Falls back in step when a frame ran late.
void WaitForNextFrame();
// time: for benchmarks only: false makes WaitForNextFrame return at once,
// so a frame's own work can be timed; true (the default) paces again.
void SetFramePacing(bool paced);

// For tests and benchmarks only: the back buffer's pixel at (x, y) as
// 0xRRGGBB, or -1 outside it or while the kit is not started.
int ReadBackBufferPixel(int x, int y);
