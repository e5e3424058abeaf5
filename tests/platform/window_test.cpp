// The real window under an Xvfb of the test's own: its shape, closing it,
// and standing still while it is inactive.

#include <atomic>

#include "tests/platform/platform_helpers.h"

using namespace platform_test;

namespace {

using WindowTest = XvfbKitTest;

TEST_F(WindowTest, TheClientAreaIsTheDrawingAreaFixedInSizeAndCentred) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, window_, &attributes));
    EXPECT_EQ(attributes.width, Width);
    EXPECT_EQ(attributes.height, Height);

    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, (640 - Width) / 2);
    EXPECT_EQ(y, (480 - Height) / 2);

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, window_, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize && hints.flags & PMaxSize) << "must not be resizable";
    EXPECT_EQ(hints.min_width, Width);
    EXPECT_EQ(hints.max_width, Width);
    EXPECT_EQ(hints.max_height, Height);

    char* title = nullptr;
    XFetchName(display, window_, &title);
    EXPECT_EQ(std::string(title ? title : ""), OwnCaption("x11"));
    XFree(title);
    XCloseDisplay(display);
}

TEST_F(WindowTest, ClosingTheWindowEndsMessagesAndCutsEveryWaitShort) {
    SendDeleteWindow(window_);
    auto start = std::chrono::steady_clock::now();
    WaitMilliseconds(5000);  // the close arrives during the wait
    EXPECT_LT(MillisecondsSince(start), 2500.0);
    EXPECT_TRUE(WindowClosed());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ProcessMessage(), -1) << "and on every call after";

    start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitAnyInput(), -1);
    WaitMilliseconds(5000);
    EXPECT_LT(MillisecondsSince(start), 2500.0);
}

// The focus is moved with xdotool.
using FocusTest = XdotoolKitTest;

// Takes the focus away from the window, as clicking another window would,
// and waits until the kit has seen it go.
void LoseFocus() {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    std::string root = std::to_string(DefaultRootWindow(display));
    XCloseDisplay(display);
    ASSERT_TRUE(Xdotool("windowfocus " + root));
    ASSERT_TRUE(Eventually([] {
        PumpEventsOnce();
        return SDL_GetKeyboardFocus() != KitWindow();
    })) << "the focus loss never reached the window";
}

// Each case's pump would wait for ever if the kit missed what ends it, so
// the other thread ends it another way after PatientMs, and the case fails
// by its result.
TEST_F(FocusTest, AnInactiveWindowHoldsTheMessagePumpUntilFocusReturns) {
    LoseFocus();
    int counterBefore = GetMilliseconds(0);
    std::atomic<bool> focusGivenBack{false}, returned{false};
    std::thread giveFocusBack([&] {
        SDL_Delay(400);
        focusGivenBack = true;
        Xdotool("windowfocus " + WindowId());
        if (!SleepUntil([&] { return returned.load(); }, PatientMs)) SendDeleteWindow(window_);
    });
    EXPECT_EQ(ProcessMessage(), 0) << "the focus came back and the pump never went on";
    returned = true;
    EXPECT_TRUE(focusGivenBack) << "returned while the window was inactive";
    EXPECT_GE(uint32_t(GetMilliseconds(0) - counterBefore), 300u) << "the counter runs on";
    giveFocusBack.join();
}

TEST_F(FocusTest, ClosingAnInactiveWindowEndsTheWaitForFocus) {
    LoseFocus();
    std::atomic<bool> returned{false}, shownAgain{false};
    std::thread close([&] {
        SDL_Delay(300);
        SendDeleteWindow(window_);
        if (SleepUntil([&] { return returned.load(); }, PatientMs)) return;
        shownAgain = true;  // the close hid the window
        Xdotool("windowmap --sync " + WindowId() + " windowfocus " + WindowId());
    });
    EXPECT_EQ(ProcessMessage(), -1);
    returned = true;
    EXPECT_FALSE(shownAgain) << "the close never ended the wait for focus";
    close.join();
}

}  // namespace
