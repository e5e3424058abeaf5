// What the SDL implementation's files share among themselves; nothing
// outside platform/sdl includes this.
#pragma once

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
