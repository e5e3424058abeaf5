// The mouse, the keyboard and the pads, read afresh at every call.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <optional>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

// --- Asking the X server ---

// false when the window is not an X11 one.
static bool KitX11Handles(Display** display, ::Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!KitWindow() || !SDL_GetWindowWMInfo(KitWindow(), &info) ||
        info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *window = info.info.x11.window;
    return true;
}

// --- The pointer ---

// SDL's own pointer state goes stale outside the window after a warp, so
// under X11 the server is asked directly: its answer is relative to our
// window wherever the pointer is. false when the window is not an X11 one
// or the pointer is on another screen.
static bool QueryX11Pointer(int* x, int* y, unsigned int* buttonMask) {
    Display* display;
    ::Window window, root, child;
    int rootX, rootY;
    return KitX11Handles(&display, &window) &&
           XQueryPointer(display, window, &root, &child, &rootX, &rootY, x, y, buttonMask);
}

// Inside the window SDL's state is right; outside it only the global one.
static void QuerySdlPointer(int* x, int* y) {
    SDL_Window* window = KitWindow();
    if (!window || SDL_GetMouseFocus() == window) {
        SDL_GetMouseState(x, y);
        return;
    }
    int windowX, windowY;
    SDL_GetGlobalMouseState(x, y);
    SDL_GetWindowPosition(window, &windowX, &windowY);
    *x -= windowX;
    *y -= windowY;
}

int GetCursorPoint(int* x, int* y) {
    int pointX = 0, pointY = 0;
    unsigned int buttonMask;
    PumpEventsOnce();
    if (!QueryX11Pointer(&pointX, &pointY, &buttonMask)) QuerySdlPointer(&pointX, &pointY);
    if (x) *x = pointX;
    if (y) *y = pointY;
    return 0;
}

int GetMouseButtons() {
    int x, y;
    unsigned int mask = 0;
    PumpEventsOnce();
    if (QueryX11Pointer(&x, &y, &mask))
        return (mask & Button1Mask ? MouseLeft : 0) | (mask & Button3Mask ? MouseRight : 0) |
               (mask & Button2Mask ? MouseMiddle : 0);
    Uint32 held = SDL_GetMouseState(nullptr, nullptr);
    return (held & SDL_BUTTON_LMASK ? MouseLeft : 0) | (held & SDL_BUTTON_RMASK ? MouseRight : 0) |
           (held & SDL_BUTTON_MMASK ? MouseMiddle : 0);
}

// --- The keyboard ---

// PC keyboard scan codes as the kit numbers them (set 1; the keys that set 1
// prefixes with E0 get 0x80 added) and the SDL key each stands for.
struct ScanCodeKey {
    int scanCode;
    SDL_Scancode key;
};

static constexpr ScanCodeKey ScanCodeKeys[] = {
    {0x01, SDL_SCANCODE_ESCAPE}, {0x02, SDL_SCANCODE_1}, {0x03, SDL_SCANCODE_2},
    {0x04, SDL_SCANCODE_3}, {0x05, SDL_SCANCODE_4}, {0x06, SDL_SCANCODE_5},
    {0x07, SDL_SCANCODE_6}, {0x08, SDL_SCANCODE_7}, {0x09, SDL_SCANCODE_8},
    {0x0A, SDL_SCANCODE_9}, {0x0B, SDL_SCANCODE_0}, {0x0C, SDL_SCANCODE_MINUS},
    {0x0D, SDL_SCANCODE_EQUALS}, {0x0E, SDL_SCANCODE_BACKSPACE}, {0x0F, SDL_SCANCODE_TAB},
    {0x10, SDL_SCANCODE_Q}, {0x11, SDL_SCANCODE_W}, {0x12, SDL_SCANCODE_E},
    {0x13, SDL_SCANCODE_R}, {0x14, SDL_SCANCODE_T}, {0x15, SDL_SCANCODE_Y},
    {0x16, SDL_SCANCODE_U}, {0x17, SDL_SCANCODE_I}, {0x18, SDL_SCANCODE_O},
    {0x19, SDL_SCANCODE_P}, {0x1A, SDL_SCANCODE_LEFTBRACKET}, {0x1B, SDL_SCANCODE_RIGHTBRACKET},
    {0x1C, SDL_SCANCODE_RETURN}, {0x1D, SDL_SCANCODE_LCTRL}, {0x1E, SDL_SCANCODE_A},
    {0x1F, SDL_SCANCODE_S}, {0x20, SDL_SCANCODE_D}, {0x21, SDL_SCANCODE_F},
    {0x22, SDL_SCANCODE_G}, {0x23, SDL_SCANCODE_H}, {0x24, SDL_SCANCODE_J},
    {0x25, SDL_SCANCODE_K}, {0x26, SDL_SCANCODE_L}, {0x27, SDL_SCANCODE_SEMICOLON},
    {0x28, SDL_SCANCODE_APOSTROPHE}, {0x29, SDL_SCANCODE_GRAVE}, {0x2A, SDL_SCANCODE_LSHIFT},
    {0x2B, SDL_SCANCODE_BACKSLASH}, {0x2C, SDL_SCANCODE_Z}, {0x2D, SDL_SCANCODE_X},
    {0x2E, SDL_SCANCODE_C}, {0x2F, SDL_SCANCODE_V}, {0x30, SDL_SCANCODE_B},
    {0x31, SDL_SCANCODE_N}, {0x32, SDL_SCANCODE_M}, {0x33, SDL_SCANCODE_COMMA},
    {0x34, SDL_SCANCODE_PERIOD}, {0x35, SDL_SCANCODE_SLASH}, {0x36, SDL_SCANCODE_RSHIFT},
    {0x37, SDL_SCANCODE_KP_MULTIPLY}, {0x38, SDL_SCANCODE_LALT}, {0x39, SDL_SCANCODE_SPACE},
    {0x3A, SDL_SCANCODE_CAPSLOCK}, {0x3B, SDL_SCANCODE_F1}, {0x3C, SDL_SCANCODE_F2},
    {0x3D, SDL_SCANCODE_F3}, {0x3E, SDL_SCANCODE_F4}, {0x3F, SDL_SCANCODE_F5},
    {0x40, SDL_SCANCODE_F6}, {0x41, SDL_SCANCODE_F7}, {0x42, SDL_SCANCODE_F8},
    {0x43, SDL_SCANCODE_F9}, {0x44, SDL_SCANCODE_F10}, {0x45, SDL_SCANCODE_NUMLOCKCLEAR},
    {0x46, SDL_SCANCODE_SCROLLLOCK}, {0x47, SDL_SCANCODE_KP_7}, {0x48, SDL_SCANCODE_KP_8},
    {0x49, SDL_SCANCODE_KP_9}, {0x4A, SDL_SCANCODE_KP_MINUS}, {0x4B, SDL_SCANCODE_KP_4},
    {0x4C, SDL_SCANCODE_KP_5}, {0x4D, SDL_SCANCODE_KP_6}, {0x4E, SDL_SCANCODE_KP_PLUS},
    {0x4F, SDL_SCANCODE_KP_1}, {0x50, SDL_SCANCODE_KP_2}, {0x51, SDL_SCANCODE_KP_3},
    {0x52, SDL_SCANCODE_KP_0}, {0x53, SDL_SCANCODE_KP_PERIOD}, {0x57, SDL_SCANCODE_F11},
    {0x58, SDL_SCANCODE_F12}, {0x9C, SDL_SCANCODE_KP_ENTER}, {0x9D, SDL_SCANCODE_RCTRL},
    {0xB5, SDL_SCANCODE_KP_DIVIDE}, {0xB8, SDL_SCANCODE_RALT}, {0xC7, SDL_SCANCODE_HOME},
    {0xC8, SDL_SCANCODE_UP}, {0xC9, SDL_SCANCODE_PAGEUP}, {0xCB, SDL_SCANCODE_LEFT},
    {0xCD, SDL_SCANCODE_RIGHT}, {0xCF, SDL_SCANCODE_END}, {0xD0, SDL_SCANCODE_DOWN},
    {0xD1, SDL_SCANCODE_PAGEDOWN}, {0xD2, SDL_SCANCODE_INSERT}, {0xD3, SDL_SCANCODE_DELETE},
};

static SDL_Scancode SdlKeyOf(int scanCode) {
    for (const ScanCodeKey& entry : ScanCodeKeys)
        if (entry.scanCode == scanCode) return entry.key;
    return SDL_SCANCODE_UNKNOWN;
}

int IsKeyDown(int scanCode) {
    SDL_Scancode key = SdlKeyOf(scanCode);
    if (key == SDL_SCANCODE_UNKNOWN) return 0;
    PumpEventsOnce();
    return SDL_GetKeyboardState(nullptr)[key] ? 1 : 0;
}

// --- Pads ---

// Every pad that is plugged in, opened as SDL announces it.
static std::vector<SDL_Joystick*> Pads;

void OpenPad(int deviceIndex) {
    SDL_Joystick* pad = SDL_JoystickOpen(deviceIndex);
    if (pad) Pads.push_back(pad);
}

void ClosePad(int instanceId) {
    for (auto pad = Pads.begin(); pad != Pads.end(); ++pad)
        if (SDL_JoystickInstanceID(*pad) == instanceId) {
            SDL_JoystickClose(*pad);
            Pads.erase(pad);
            return;
        }
}

void CloseAllPads() {
    for (SDL_Joystick* pad : Pads) SDL_JoystickClose(pad);
    Pads.clear();
}

// Buttons and the direction pad (a hat, on most pads) count; sticks and
// analogue triggers do not, as their resting values differ from driver to
// driver.
static bool AnyPadButtonHeld() {
    for (SDL_Joystick* pad : Pads) {
        for (int button = 0; button < SDL_JoystickNumButtons(pad); ++button)
            if (SDL_JoystickGetButton(pad, button)) return true;
        for (int hat = 0; hat < SDL_JoystickNumHats(pad); ++hat)
            if (SDL_JoystickGetHat(pad, hat) != SDL_HAT_CENTERED) return true;
    }
    return false;
}

// --- Waiting for any input ---

// Under X a Japanese keyboard's Zenkaku/Hankaku (Kanji) key arrives as the
// grave key, where it sits. SDL names its symbol no better than a German
// layout's dead circumflex on that key, which must count, so the server is
// asked what the key means in the current group. A desktop switches layout
// by locking another group, which SDL does not report, so the answer is
// asked afresh at each press of the key; while the key is held, its state
// (read every millisecond) goes by the press's answer. 49 is that key in
// both of X's key code sets (evdev and the older xfree86 one).
constexpr KeyCode X11GraveKeycode = 49;
static std::optional<bool> GraveKeyIsKanji;  // unknown until asked

void ForgetKeyboardLayout() { GraveKeyIsKanji.reset(); }

// XKB's own translation at the base level, which wraps or clamps a group
// beyond the key's own groups as the server does; nothing when the server
// cannot tell. A window that is not an X11 one has no server to ask: there
// the key is an ordinary one.
static std::optional<bool> AskX11IsKanjiAtGrave() {
    Display* display;
    ::Window window;
    if (!KitX11Handles(&display, &window)) return false;
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return std::nullopt;
    XkbDescPtr keyboard = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!keyboard) return std::nullopt;
    unsigned int modifiersUsed;
    KeySym keysym = NoSymbol;
    XkbTranslateKeyCode(keyboard, X11GraveKeycode, XkbBuildCoreState(0, state.group),
                        &modifiersUsed, &keysym);
    XkbFreeKeyboard(keyboard, 0, True);
    return keysym == XK_Zenkaku_Hankaku || keysym == XK_Kanji;
}

// A failed question is asked again at the next read, never kept.
static bool IsX11KanjiKeyAtGrave() {
    if (!GraveKeyIsKanji) GraveKeyIsKanji = AskX11IsKanjiAtGrave();
    return GraveKeyIsKanji.value_or(false);
}

bool IsLockKey(int key) {
    switch (key) {
        case SDL_SCANCODE_CAPSLOCK:
        case SDL_SCANCODE_INTERNATIONAL2:  // Katakana/Hiragana
        case SDL_SCANCODE_LANG3:           // Katakana
        case SDL_SCANCODE_LANG4:           // Hiragana
        case SDL_SCANCODE_LANG5:           // Zenkaku/Hankaku
            return true;
        case SDL_SCANCODE_GRAVE: return IsX11KanjiKeyAtGrave();
        default: return false;
    }
}

// Pumps the events, then tells whether any mouse or pad button, the
// direction pad, or any key but a lock key, is held.
static bool AnyInputHeld() {
    if (GetMouseButtons() != 0) return true;
    int keyCount = 0;
    const Uint8* keys = SDL_GetKeyboardState(&keyCount);
    for (int key = 0; key < keyCount; ++key)
        if (keys[key] && !IsLockKey(key)) return true;
    return AnyPadButtonHeld();
}

int WaitAnyInput() {
    if (!KitWindow()) return -1;
    // A key or button still held from before does not count: it must be let go first.
    while (!WindowClosed() && AnyInputHeld()) SDL_Delay(1);
    // The press events catch a tap that starts and ends between two reads.
    unsigned pressesBefore = PressesSeen();
    while (!WindowClosed() && !AnyInputHeld() && PressesSeen() == pressesBefore) SDL_Delay(1);
    return WindowClosed() ? -1 : 0;
}
