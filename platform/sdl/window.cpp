// The window, its events and the one-copy lock.

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

static std::string Caption;
static int ScreenWidth = 640;
static int ScreenHeight = 480;
static bool CursorVisible = true;

static SDL_Window* Window = nullptr;
static bool Closed = false;
// Starts true: a window that never gets focus (the dummy driver) must
// not freeze the game.
static bool Active = true;
static int LockFd = -1;
static unsigned Presses = 0;

int SetLogOutput(int) { return 0; }

int SetWindowCaption(const char* caption) {
    Caption = caption ? caption : "";
    if (Window) SDL_SetWindowTitle(Window, Caption.c_str());
    return 0;
}

int ChangeWindowMode(int windowed) { return windowed == 1 ? 0 : -1; }

int SetScreenMode(int width, int height, int, int) {
    if (width < 1 || height < 1 || width > 4096 || height > 4096) return -1;
    ScreenWidth = width;
    ScreenHeight = height;
    return 0;
}

int SetCursorVisible(int visible) {
    CursorVisible = visible != 0;
    if (Window) SDL_ShowCursor(CursorVisible ? SDL_ENABLE : SDL_DISABLE);
    return 0;
}

SDL_Window* KitWindow() { return Window; }

bool WindowClosed() { return Closed; }

unsigned PressesSeen() { return Presses; }

std::string HostPath(const char* path) {
    std::string host = path ? path : "";
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}

// --- The one-copy lock ---

// A lock file per caption, in the user's runtime folder when there is one.
static std::string LockPath() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir) dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    std::string name = Caption.empty() ? "kit" : Caption;
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return std::string(dir) + "/" + name + ".lock";
}

// false only when another process holds the lock. The kernel drops it when
// that process dies, however it dies. A lock file that cannot be made tells
// nothing about other copies, so the start goes on without one.
static bool TakeOneCopyLock() {
    int fd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    LockFd = fd;
    return true;
}

static void ReleaseOneCopyLock() {
    if (LockFd >= 0) close(LockFd);
    LockFd = -1;
}

// --- Start and end ---

static void ReportStartFailure(const char* why, const std::string& detail = "") {
    std::fprintf(stderr, "%s: %s%s%s\n", Caption.empty() ? "kit" : Caption.c_str(), why,
                 detail.empty() ? "" : ": ", detail.c_str());
}

// A driver the user names is obeyed: the headless tests name SDL's dummy one.
static bool VideoDriverNamed() {
    const char* named = std::getenv("SDL_VIDEODRIVER");
    return named && *named;
}

// With no display SDL falls back to a driver that shows nothing, and the
// game would play to nobody.
static bool ShowsNoWindow(const char* videoDriver) {
    return videoDriver && (std::strcmp(videoDriver, "offscreen") == 0 ||
                           std::strcmp(videoDriver, "dummy") == 0 ||
                           std::strcmp(videoDriver, "evdev") == 0);
}

// SDL could use no display. Told from DISPLAY alone: a connection of our
// own would only repeat the server's refusal, or wait out its time-out again.
static void ReportNoDisplay() {
    const char* display = std::getenv("DISPLAY");
    ReportStartFailure("no display to show the window on",
                       display && *display
                           ? "cannot connect to the X server at DISPLAY=" + std::string(display)
                           : "DISPLAY is not set");
}

// false, once the player has been told why, when the window cannot be
// shown. SDL's reason is read at once: any later SDL call may replace it.
static bool OpenWindow() {
    // Left to itself, SDL on Linux decides between a GL texture and X11's
    // own framebuffer by making a hidden GL window first: 300 ms of the
    // start-up under Mesa, for a 256 x 160 picture that needs no GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Unless a driver is named, SDL fails to start, or falls back to a
    // driver that shows nothing, only when it could use no display.
    bool named = VideoDriverNamed();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        if (named)
            ReportStartFailure("cannot start video", SDL_GetError());
        else
            ReportNoDisplay();
        return false;
    }
    if (!named && ShowsNoWindow(SDL_GetCurrentVideoDriver())) {
        ReportNoDisplay();
        return false;
    }
    Window = SDL_CreateWindow(Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              ScreenWidth, ScreenHeight, SDL_WINDOW_SHOWN);
    if (Window && StartDrawing(ScreenWidth, ScreenHeight)) return true;
    ReportStartFailure("cannot start video", SDL_GetError());
    return false;
}

static void CloseWindow() {
    if (Window) SDL_DestroyWindow(Window);
    Window = nullptr;
    SDL_Quit();
}

int StartKit() {
    if (Window) return 0;
    if (!TakeOneCopyLock()) {
        ReportStartFailure("another copy is already running");
        return -1;
    }
    if (!OpenWindow()) {
        EndDrawing();
        CloseWindow();
        ReleaseOneCopyLock();
        return -1;
    }
    Closed = false;
    Active = true;
    ForgetKeyboardLayout();  // another display may have another keymap
    SDL_ShowCursor(CursorVisible ? SDL_ENABLE : SDL_DISABLE);
    if (!StartText()) ReportStartFailure("no font found; texts will not show");
    if (!OpenAudio()) ReportStartFailure("no audio; sounds will not play");
    // Pads already plugged in are announced by events, as later ones are.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        ReportStartFailure("no pads; pad buttons will not be read", SDL_GetError());
    return 0;
}

int EndKit() {
    if (!Window) return -1;
    CloseAllPads();
    CloseAudio();
    EndText();
    EndDrawing();
    CloseWindow();
    ReleaseOneCopyLock();
    return 0;
}

// --- Events ---

// Hidden at once, so a user who closed the window sees it go even while
// the game runs out its last steps.
static void MarkClosed() {
    if (!Closed && Window) SDL_HideWindow(Window);
    Closed = true;
}

static void HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: MarkClosed(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: Active = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: Active = true; break;
        default: break;
    }
}

static bool IsPress(const SDL_Event& event) {
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_JOYBUTTONDOWN) return true;
    if (event.type == SDL_JOYHATMOTION) return event.jhat.value != SDL_HAT_CENTERED;
    return event.type == SDL_KEYDOWN && !event.key.repeat &&
           !IsLockKey(event.key.keysym.scancode);
}

static bool IsFreshGravePress(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN && !event.key.repeat &&
           event.key.keysym.scancode == SDL_SCANCODE_GRAVE;
}

static void HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) MarkClosed();
    // The layout may have switched since the last press without a word
    // from SDL: this press is judged by what the key means now.
    if (IsFreshGravePress(event)) ForgetKeyboardLayout();
    if (IsPress(event)) ++Presses;
    if (event.type == SDL_WINDOWEVENT) HandleWindowEvent(event.window);
    if (event.type == SDL_KEYMAPCHANGED) ForgetKeyboardLayout();
    if (event.type == SDL_JOYDEVICEADDED) OpenPad(event.jdevice.which);
    if (event.type == SDL_JOYDEVICEREMOVED) ClosePad(event.jdevice.which);
}

void PumpEventsOnce() {
    if (!Window) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

int ProcessMessage() {
    PumpEventsOnce();
    SDL_Event event;
    while (Window && !Active && !Closed)
        if (SDL_WaitEventTimeout(&event, 100)) HandleEvent(event);
    return Closed || !Window ? -1 : 0;
}
