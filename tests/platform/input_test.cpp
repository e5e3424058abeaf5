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

// Runs WaitAnyInput while another thread plays the xdotool steps, each
// after its delay in ms. A wait that misses the input is ended by closing
// the window two seconds after the last step, so it fails instead of hanging.
struct WaitResult {
    int result;
    double ms;
};

WaitResult WaitAnyInputDuring(Window window, std::vector<std::pair<int, std::string>> steps) {
    std::atomic<bool> returned{false};
    std::thread input([&] {
        for (const auto& [delay, command] : steps) {
            SDL_Delay(delay);
            Xdotool(command);
        }
        for (int i = 0; i < 200 && !returned; ++i) SDL_Delay(10);
        if (!returned) SendDeleteWindow(window);
    });
    auto start = std::chrono::steady_clock::now();
    WaitResult wait{WaitAnyInput(), MillisecondsSince(start)};
    returned = true;
    input.join();
    return wait;
}

TEST_F(InputTest, WaitAnyInputWaitsForAHeldKeyToGoThenForAFreshPress) {
    MoveTo(100, 100);  // a click as quick as xdotool's is caught by its event
    ASSERT_TRUE(Xdotool("keydown a"));
    ASSERT_TRUE(Eventually([] { return IsKeyDown(0x1E) == 1; }));
    WaitResult wait = WaitAnyInputDuring(window_, {{200, "keyup a"}, {200, "click 1"}});
    EXPECT_EQ(wait.result, 0) << "the click was missed";
    EXPECT_GE(wait.ms, 350.0) << "the held key counted as a press";
}

TEST_F(InputTest, LockKeysDoNotCountAsInputButAQuickTapDoes) {
    WaitResult wait = WaitAnyInputDuring(
        window_, {{100, "keydown Caps_Lock"}, {50, "keyup Caps_Lock"}, {50, "key Num_Lock"},
                  {200, "key --delay 0 space"}});
    EXPECT_EQ(wait.result, 0) << "the tap was missed";
    EXPECT_GE(wait.ms, 350.0) << "a lock key ended the wait";
}

}  // namespace
