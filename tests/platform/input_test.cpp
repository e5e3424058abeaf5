// The pointer, the buttons and the keys, driven by xdotool under Xvfb.

#include <atomic>

#include "tests/platform/platform_helpers.h"

using namespace platform_test;

namespace {

class InputTest : public XvfbKitTest {
  protected:
    void SetUp() override {
        XvfbKitTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!Xdotool("version")) SKIP_UNLESS_CI("xdotool is missing");
        Display* display = XOpenDisplay(nullptr);
        Window child;
        XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, &windowX_,
                              &windowY_, &child);
        XCloseDisplay(display);
    }
    void TearDown() override {
        Xdotool("mouseup 1 mouseup 2 mouseup 3 keyup a keyup space keyup Caps_Lock");
        XvfbKitTest::TearDown();
    }
    // Warps the pointer to a drawing-area point (xdotool moves it with
    // XWarpPointer, which SDL's global mouse state does not notice).
    void MoveTo(int x, int y) {
        ASSERT_TRUE(Xdotool("mousemove --sync " + std::to_string(windowX_ + x) + " " +
                            std::to_string(windowY_ + y)));
    }
    static bool CursorAt(int x, int y) {
        int readX = -9999, readY = -9999;
        GetCursorPoint(&readX, &readY);
        return readX == x && readY == y;
    }
    int windowX_ = 0, windowY_ = 0;
};

TEST_F(InputTest, TheCursorPointIsRightInsideAndOutsideTheWindow) {
    struct Point {
        int x, y;
    } route[] = {{10, 20}, {0, 0}, {255, 159}, {-30, -40}, {300, 200}, {128, 80},
                 {256, 160}, {-1, 5}, {40, 50}};
    for (const Point& p : route) {
        MoveTo(p.x, p.y);
        EXPECT_TRUE(Eventually([&] { return CursorAt(p.x, p.y); })) << p.x << ", " << p.y;
    }
    // XTest motion, as a real mouse makes it.
    ASSERT_TRUE(Xdotool("mousemove_relative --sync -- -100 -100"));
    EXPECT_TRUE(Eventually([] { return CursorAt(-60, -50); }));
}

TEST_F(InputTest, ButtonsAreReadAtTheMomentOfTheCall) {
    MoveTo(100, 100);
    struct Case {
        const char* button;
        int bit;
    } cases[] = {{"1", MouseLeft}, {"3", MouseRight}, {"2", MouseMiddle}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Xdotool(std::string("mousedown ") + c.button));
        EXPECT_TRUE(Eventually([&] { return GetMouseButtons() == c.bit; })) << c.button;
        ASSERT_TRUE(Xdotool(std::string("mouseup ") + c.button));
        EXPECT_TRUE(Eventually([] { return GetMouseButtons() == 0; })) << c.button;
    }
    // Held outside the window too.
    MoveTo(-20, -20);
    Xdotool("mousedown 1");
    EXPECT_TRUE(Eventually([] { return GetMouseButtons() == MouseLeft; }));
}

TEST_F(InputTest, KeysAreKnownByTheirPcScanCodes) {
    struct Case {
        const char* key;
        int scanCode;
    } cases[] = {{"Escape", KeyEscape}, {"Return", 0x1C}, {"space", 0x39}, {"a", 0x1E},
                 {"z", 0x2C},          {"1", 0x02},      {"0", 0x0B},     {"Up", 0xC8},
                 {"Down", 0xD0},       {"Left", 0xCB},   {"Right", 0xCD}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Xdotool(std::string("keydown ") + c.key));
        EXPECT_TRUE(Eventually([&] { return IsKeyDown(c.scanCode) == 1; })) << c.key;
        EXPECT_EQ(IsKeyDown(c.scanCode == 0x1E ? 0x30 : 0x1E), 0) << "only " << c.key;
        ASSERT_TRUE(Xdotool(std::string("keyup ") + c.key));
        EXPECT_TRUE(Eventually([&] { return IsKeyDown(c.scanCode) == 0; })) << c.key;
    }
    EXPECT_EQ(IsKeyDown(0), 0);
    EXPECT_EQ(IsKeyDown(1000), 0);
}

// Runs WaitAnyInput while another thread plays the input. A wait that
// misses the input is ended by closing the window two seconds after the
// last step, so it fails instead of hanging.
struct WaitResult {
    int result;
    double ms;
};

WaitResult WaitAnyInputWhile(Window window, const std::function<void()>& play) {
    std::atomic<bool> returned{false};
    std::thread input([&] {
        play();
        for (int i = 0; i < 200 && !returned; ++i) SDL_Delay(10);
        if (!returned) SendDeleteWindow(window);
    });
    auto start = std::chrono::steady_clock::now();
    WaitResult wait{WaitAnyInput(), MillisecondsSince(start)};
    returned = true;
    input.join();
    return wait;
}

// The xdotool steps, each after its delay in ms.
WaitResult WaitAnyInputDuring(Window window, std::vector<std::pair<int, std::string>> steps) {
    return WaitAnyInputWhile(window, [&] {
        for (const auto& [delay, command] : steps) {
            SDL_Delay(delay);
            Xdotool(command);
        }
    });
}

TEST_F(InputTest, WaitAnyInputWaitsForAHeldKeyToGoThenForAFreshPress) {
    MoveTo(100, 100);  // a click as quick as xdotool's is caught by its event
    ASSERT_TRUE(Xdotool("keydown a"));
    ASSERT_TRUE(Eventually([] { return IsKeyDown(0x1E) == 1; }));
    WaitResult wait = WaitAnyInputDuring(window_, {{200, "keyup a"}, {200, "click 1"}});
    EXPECT_EQ(wait.result, 0) << "the click was missed";
    EXPECT_GE(wait.ms, 350.0) << "the held key counted as a press";
}

bool Setxkbmap(const std::string& arguments) {
    return std::system(("setxkbmap " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(InputTest, OnlyCapsLockKanaAndKanjiDoNotEndTheWaitAndAQuickTapDoes) {
    if (!Setxkbmap("-version")) SKIP_UNLESS_CI("setxkbmap (x11-xkb-utils) is missing");
    // Key codes of a Japanese keyboard: 49 Zenkaku/Hankaku (grave elsewhere;
    // a German layout puts a dead key there that SDL does not name either),
    // 101 Hiragana/Katakana, 98 Katakana, 99 Hiragana, 100 Henkan.
    struct Case {
        const char* layout;
        const char* key;
        bool counts;
    } cases[] = {{"us", "Caps_Lock", false},  {"us", "Num_Lock", true},
                 {"us", "Scroll_Lock", true}, {"us", "49", true},
                 {"de", "49", true},          {"jp", "49", false},
                 {"jp", "101", false},        {"jp", "98", false},
                 {"jp", "99", false},         {"jp", "100", true}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Setxkbmap(std::string("-model pc105 -layout ") + c.layout));
        WaitResult wait = WaitAnyInputDuring(
            window_, {{100, std::string("key ") + c.key}, {250, "key --delay 0 space"}});
        EXPECT_EQ(wait.result, 0) << "the tap was missed after " << c.key;
        if (c.counts)
            EXPECT_LT(wait.ms, 300.0) << c.key << " on a " << c.layout << " layout did not count";
        else
            EXPECT_GE(wait.ms, 300.0) << c.key << " on a " << c.layout << " layout counted";
    }
    EXPECT_TRUE(Setxkbmap("-model pc105 -layout us"));
}

// One of SDL's virtual pads, so no hardware is needed. Its buttons are set
// through the kit's own handle: SDL sends a pad's events only once it is
// opened, so a kit that never opened the pad sees nothing.
struct VirtualPad {
    int index = -1;

    void Attach() { index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 8, 0); }
    SDL_Joystick* OpenedByKit() const {
        return index < 0 ? nullptr
                         : SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    }
    void Set(int button, bool down) const {
        SDL_JoystickSetVirtualButton(OpenedByKit(), button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    // Down and up within SDL's reads of the pad, so only the events show it.
    void Tap(int button) const {
        SDL_LockJoysticks();
        Set(button, true);
        SDL_JoystickUpdate();
        Set(button, false);
        SDL_JoystickUpdate();
        SDL_UnlockJoysticks();
    }
    ~VirtualPad() {
        if (index >= 0) SDL_JoystickDetachVirtual(index);
    }
};

struct PadCase {
    const char* name;
    bool attachedBeforeTheWait;
    void (*press)(const VirtualPad&);
};

void PrintTo(const PadCase& padCase, std::ostream* out) { *out << padCase.name; }

// Each case has a kit of its own: a missed press closes the window.
class PadWaitTest : public InputTest, public ::testing::WithParamInterface<PadCase> {};

TEST_P(PadWaitTest, AnyButtonOfAnyPadEndsTheWait) {
    VirtualPad pad;
    if (GetParam().attachedBeforeTheWait) pad.Attach();
    WaitResult wait = WaitAnyInputWhile(window_, [&] {
        SDL_Delay(100);
        if (!pad.OpenedByKit()) pad.Attach();
        SDL_Delay(100);
        GetParam().press(pad);
    });
    EXPECT_EQ(wait.result, 0) << "the pad's press was missed";
}

INSTANTIATE_TEST_SUITE_P(
    Pads, PadWaitTest,
    ::testing::Values(
        PadCase{"PluggedInBefore", true, [](const VirtualPad& pad) { pad.Set(2, true); }},
        PadCase{"PluggedInDuring", false, [](const VirtualPad& pad) { pad.Set(7, true); }},
        PadCase{"QuickTap", true, [](const VirtualPad& pad) { pad.Tap(0); }}),
    [](const ::testing::TestParamInfo<PadCase>& info) { return info.param.name; });

TEST_F(InputTest, WaitAnyInputWaitsForAHeldPadButtonToGoThenForAFreshPress) {
    VirtualPad pad;
    pad.Attach();
    ASSERT_TRUE(Eventually([&] {
        PumpEventsOnce();
        return pad.OpenedByKit() != nullptr;
    })) << "the pad was not opened";
    pad.Set(0, true);
    ASSERT_TRUE(Eventually([&] {
        PumpEventsOnce();
        return SDL_JoystickGetButton(pad.OpenedByKit(), 0) == 1;
    }));
    WaitResult wait = WaitAnyInputWhile(window_, [&] {
        SDL_Delay(200);
        pad.Set(0, false);
        SDL_Delay(200);
        pad.Set(3, true);
    });
    EXPECT_EQ(wait.result, 0) << "the fresh press was missed";
    EXPECT_GE(wait.ms, 350.0) << "the held button counted as a press";
}

}  // namespace
