// The pointer, the buttons and the keys, driven by xdotool under Xvfb.

#include <atomic>
#include <memory>
#include <optional>
#include <sstream>

#include "tests/platform/platform_helpers.h"

#include <X11/XKBlib.h>
#include <X11/Xlibint.h>  // the connection's flags, to make XKB questions fail

using namespace platform_test;

namespace {

class InputTest : public XdotoolKitTest {
  protected:
    void SetUp() override {
        XdotoolKitTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Display* display = XOpenDisplay(nullptr);
        Window child;
        XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, &windowX_,
                              &windowY_, &child);
        XCloseDisplay(display);
    }
    void TearDown() override {
        Xdotool("mouseup 1 mouseup 2 mouseup 3 keyup a keyup space keyup Caps_Lock");
        XdotoolKitTest::TearDown();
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

// --- WaitAnyInput ---
//
// The wait runs on this thread while another plays the input step by step.
// What ended the wait is told by how many steps had begun when it returned,
// never by how long it took, so a slow machine cannot fail a case.

// One thing the player does: once `ready` holds (when given), it pauses,
// then acts. Both are cut short when the wait returns.
struct Step {
    std::function<void()> act;
    int pauseMs = 200;
    std::function<bool()> ready = nullptr;
};

struct WaitOutcome {
    int result;
    int stepsBegun;       // when the wait returned
    bool everyStepReady;  // no step gave up waiting for its `ready`
};

WaitOutcome WaitAnyInputDuring(Window window, const std::vector<Step>& steps) {
    std::atomic<bool> returned{false};
    std::atomic<int> begun{0};
    bool everyStepReady = true;
    auto waitReturned = [&] { return returned.load(); };
    std::thread player([&] {
        for (const Step& step : steps) {
            if (step.ready && !SleepUntil([&] { return returned || step.ready(); }, PatientMs))
                everyStepReady = false;
            if (SleepUntil(waitReturned, step.pauseMs)) return;
            ++begun;
            step.act();
        }
        // A wait that missed every step fails instead of hanging.
        if (!SleepUntil(waitReturned, PatientMs)) SendDeleteWindow(window);
    });
    int result = WaitAnyInput();
    int stepsBegun = begun;
    returned = true;
    player.join();
    return {result, stepsBegun, everyStepReady};
}

Step XdotoolStep(const std::string& command, int pauseMs = 200,
                 std::function<bool()> ready = nullptr) {
    return {[command] { Xdotool(command); }, pauseMs, std::move(ready)};
}

// Counts the events of one type as SDL hands them to the kit's pump: once
// a release is counted, the wait has seen the press and the release.
class EventsSeen {
  public:
    explicit EventsSeen(Uint32 type) : type_(type) { SDL_AddEventWatch(Watch, this); }
    ~EventsSeen() { SDL_DelEventWatch(Watch, this); }
    // Counts from now on.
    void Mark() { mark_ = count_.load(); }
    // Whether one has been seen since the mark (or since the start).
    bool SinceMark() const { return count_ > mark_; }

  private:
    static int Watch(void* self, SDL_Event* event) {
        auto* seen = static_cast<EventsSeen*>(self);
        if (event->type == seen->type_) ++seen->count_;
        return 0;
    }
    Uint32 type_;
    std::atomic<int> count_{0};
    std::atomic<int> mark_{0};
};

TEST_F(InputTest, WaitAnyInputWaitsForAHeldKeyToGoThenForAFreshPress) {
    MoveTo(100, 100);  // a click as quick as xdotool's is caught by its event
    ASSERT_TRUE(Xdotool("keydown a"));
    ASSERT_TRUE(Eventually([] { return IsKeyDown(0x1E) == 1; }));
    EventsSeen releases(SDL_KEYUP);
    WaitOutcome wait = WaitAnyInputDuring(
        window_, {XdotoolStep("keyup a"),
                  XdotoolStep("click 1", 200, [&] { return releases.SinceMark(); })});
    EXPECT_EQ(wait.result, 0) << "the click was missed";
    EXPECT_EQ(wait.stepsBegun, 2) << "the held key's release ended the wait";
    EXPECT_TRUE(wait.everyStepReady) << "the release never reached the kit";
}

bool Setxkbmap(const std::string& arguments) {
    return std::system(("setxkbmap " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// What a command printed, or "" when it could not run.
std::string Output(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    return output;
}

// Loads an XKB keymap into the test's server.
bool Xkbcomp(const std::string& keymap) {
    FILE* pipe = popen("xkbcomp -w0 - \"$DISPLAY\" >/dev/null 2>&1", "w");
    if (!pipe) return false;
    fputs(keymap.c_str(), pipe);
    return pclose(pipe) == 0;
}

// A key held down by xdotool for as long as it is in scope, released even
// when an assertion ends the case early.
class HeldKey {
  public:
    explicit HeldKey(std::string key)
        : key_(std::move(key)), pressed_(Xdotool("keydown " + key_)) {}
    ~HeldKey() { Xdotool("keyup " + key_); }
    bool Pressed() const { return pressed_; }

  private:
    std::string key_;
    bool pressed_;
};

// The group the server's keyboard is in; 0 when it cannot be read.
unsigned CurrentGroup() {
    Display* display = XOpenDisplay(nullptr);
    XkbStateRec state{};
    bool read = display && XkbGetState(display, XkbUseCoreKbd, &state) == Success;
    if (display) XCloseDisplay(display);
    return read ? state.group : 0;
}

// true once the server's keyboard is in that group (the group must exist).
bool LockGroup(unsigned group) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XkbStateRec state{};
    bool locked = XkbLockGroup(display, XkbUseCoreKbd, group) &&
                  XkbGetState(display, XkbUseCoreKbd, &state) == Success &&
                  state.group == group;
    XCloseDisplay(display);
    return locked;
}

// The keyboard as the test found it, put back when it goes out of scope:
// the layout, the group, and Caps Lock, Num Lock and Scroll Lock, which the
// test's taps toggle.
class KeyboardKept {
  public:
    KeyboardKept()
        : layout_(SetxkbmapArguments()), group_(CurrentGroup()), locks_(LockStates()) {}
    ~KeyboardKept() {
        EXPECT_TRUE(Setxkbmap(layout_)) << layout_;
        EXPECT_TRUE(LockGroup(group_)) << "the group as found, " << group_;
        std::vector<bool> now = LockStates();
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != locks_[i]) Xdotool(std::string("key ") + Locks[i].key);
        EXPECT_EQ(LockStates(), locks_) << "Caps Lock, Num Lock and Scroll Lock as found";
    }

  private:
    struct Lock {
        const char* indicator;
        const char* key;
    };
    static constexpr Lock Locks[] = {
        {"Caps Lock", "Caps_Lock"}, {"Num Lock", "Num_Lock"}, {"Scroll Lock", "Scroll_Lock"}};

    static std::vector<bool> LockStates() {
        std::vector<bool> states;
        Display* display = XOpenDisplay(nullptr);
        for (const Lock& lock : Locks) {
            Bool on = False;
            if (display)
                XkbGetNamedIndicator(display, XInternAtom(display, lock.indicator, False),
                                     nullptr, &on, nullptr, nullptr);
            states.push_back(on);
        }
        if (display) XCloseDisplay(display);
        return states;
    }
    // setxkbmap -query's answer as setxkbmap's arguments.
    static std::string SetxkbmapArguments() {
        std::string arguments;
        std::istringstream query(Output("setxkbmap -query"));
        for (std::string name, value; query >> name >> value;)
            if (name == "model:" || name == "layout:" || name == "variant:")
                arguments += " -" + name.substr(0, name.size() - 1) + " " + value;
        return arguments.empty() ? "-model pc105 -layout us" : arguments;
    }

    std::string layout_;
    unsigned group_;
    std::vector<bool> locks_;
};

// Taps the key under test, then space, which always counts. A key that
// counts ends the wait before the space comes, however long that takes; one
// that does not must leave the wait running until the space.
WaitOutcome TapThenSpace(Window window, const std::string& key, bool counts) {
    EventsSeen releases(SDL_KEYUP);
    return WaitAnyInputDuring(
        window, {XdotoolStep("key " + key),
                 counts ? XdotoolStep("key space", PatientMs)
                        : XdotoolStep("key space", 200, [&] { return releases.SinceMark(); })});
}

class LayoutTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!Setxkbmap("-version")) SKIP_UNLESS_CI("setxkbmap (x11-xkb-utils) is missing");
        kept_.emplace();
    }
    void TearDown() override {
        kept_.reset();
        InputTest::TearDown();
    }
    std::optional<KeyboardKept> kept_;
};

TEST_F(LayoutTest, OnlyCapsLockKanaAndKanjiDoNotEndTheWaitAndAQuickTapDoes) {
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
        WaitOutcome wait = TapThenSpace(window_, c.key, c.counts);
        std::string what = std::string(c.key) + " on a " + c.layout + " layout";
        EXPECT_EQ(wait.result, 0) << "the tap was missed after " << what;
        EXPECT_EQ(wait.stepsBegun, c.counts ? 1 : 2)
            << what << (c.counts ? " did not count" : " counted");
        EXPECT_TRUE(wait.everyStepReady) << what << " never reached the kit";
    }
}

// A layout whose key 49 has fewer groups than the one in use: the server
// wraps the group round to the key's own, and so must the kit.
constexpr const char* KanjiInTheFirstGroupOnly = R"keymap(xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols { include "pc+us+de:2+inet(evdev)"
        replace key <TLDE> { [ Zenkaku_Hankaku, Kanji ] }; };
};)keymap";

TEST_F(LayoutTest, TheKanjiKeyIsReadAsTheServerTranslatesItBeyondItsGroups) {
    ASSERT_TRUE(Xkbcomp(KanjiInTheFirstGroupOnly)) << "xkbcomp could not load the keymap";
    ASSERT_TRUE(LockGroup(1));
    WaitOutcome wait = TapThenSpace(window_, "49", false);
    EXPECT_EQ(wait.result, 0);
    EXPECT_EQ(wait.stepsBegun, 2) << "Zenkaku/Hankaku in the second group counted";
    EXPECT_TRUE(wait.everyStepReady);
}

// A desktop's layout switcher locks another group through a connection of
// its own and grabs its hot key, so the kit sees no key event for the
// switch; the key's meaning must be asked at its next press. That press is
// known by where the key sits: a German first group puts a dead circumflex
// there, which is no backquote.
TEST_F(LayoutTest, TheGraveKeyFollowsASwitchOfLayoutMadeWithoutAKeyEvent) {
    struct Case {
        unsigned group;
        bool counts;
    } cases[] = {{0, true}, {1, false}, {0, true}};
    for (const char* layouts : {"us,jp", "de,jp"}) {
        ASSERT_TRUE(Setxkbmap(std::string("-model pc105 -layout ") + layouts));
        for (const Case& c : cases) {
            ASSERT_TRUE(LockGroup(c.group)) << layouts << ", group " << c.group;
            WaitOutcome wait = TapThenSpace(window_, "49", c.counts);
            std::string what = "49 in group " + std::to_string(c.group) + " of " + layouts +
                               (c.group ? " (Zenkaku/Hankaku)" : "");
            EXPECT_EQ(wait.result, 0) << "the tap was missed after " << what;
            EXPECT_EQ(wait.stepsBegun, c.counts ? 1 : 2)
                << what << (c.counts ? " did not count" : " counted");
            EXPECT_TRUE(wait.everyStepReady) << what << " never reached the kit";
        }
    }
}

Display* KitDisplay() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(KitWindow(), &info) ? info.info.x11.display : nullptr;
}

// Pumps until the kit's keyboard state has the grave key down.
bool GraveKeySeenDown() {
    return Eventually([] {
        PumpEventsOnce();
        return SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_GRAVE] == 1;
    });
}

// Makes every XKB question on the kit's connection fail, as Xlib does for
// a server without the extension, while it is in scope.
class XkbUnanswered {
  public:
    XkbUnanswered() : display_(KitDisplay()) {
        if (display_) display_->flags |= XlibDisplayNoXkb;
    }
    ~XkbUnanswered() {
        if (display_) display_->flags &= ~XlibDisplayNoXkb;
    }

  private:
    Display* display_;
};

TEST_F(LayoutTest, AQuestionTheServerDidNotAnswerIsAskedAgainNotKept) {
    ASSERT_TRUE(Setxkbmap("-model pc105 -layout jp"));
    HeldKey held("49");
    ASSERT_TRUE(held.Pressed());
    {
        XkbUnanswered unanswered;
        ASSERT_TRUE(GraveKeySeenDown());  // the press is judged unanswered
        EXPECT_FALSE(IsLockKey(SDL_SCANCODE_GRAVE)) << "unknown, the key counts";
    }
    EXPECT_TRUE(IsLockKey(SDL_SCANCODE_GRAVE)) << "the failed answer was kept";
}

TEST_F(LayoutTest, AHeldGraveKeyIsAskedOfTheServerAtItsPressNotAtEveryRead) {
    ASSERT_TRUE(Setxkbmap("-model pc105 -layout jp"));
    {
        HeldKey held("49");
        ASSERT_TRUE(held.Pressed());
        ASSERT_TRUE(GraveKeySeenDown());
        EXPECT_TRUE(IsLockKey(SDL_SCANCODE_GRAVE)) << "Zenkaku/Hankaku on a jp layout";
        unsigned long requestsBefore = XNextRequest(KitDisplay());
        for (int read = 0; read < 100; ++read) IsLockKey(SDL_SCANCODE_GRAVE);
        EXPECT_EQ(XNextRequest(KitDisplay()) - requestsBefore, 0ul) << "requests for 100 reads";
    }

    ASSERT_TRUE(Setxkbmap("-model pc105 -layout us"));
    EXPECT_TRUE(Eventually([] {
        PumpEventsOnce();
        return !IsLockKey(SDL_SCANCODE_GRAVE);
    })) << "the layout's change was not followed";
}

// A window that is not an X11 one (here SDL's dummy driver's) has no server
// to ask what the grave key means, so it is an ordinary key, and that
// answer is kept until the key's next press as the server's is. The asking
// is seen by SDL's error: SDL_GetWindowWMInfo sets one where a driver has no
// such information.
TEST_F(DummyKitTest, AWindowWithNoServerToAskJudgesTheGraveKeyAtItsPressNotAtEveryRead) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.state = SDL_PRESSED;
    press.key.keysym.scancode = SDL_SCANCODE_GRAVE;
    for (int pressNumber = 1; pressNumber <= 2; ++pressNumber) {
        SCOPED_TRACE(testing::Message() << "press " << pressNumber);
        SDL_ClearError();
        unsigned pressesBefore = PressesSeen();
        ASSERT_EQ(SDL_PushEvent(&press), 1);
        PumpEventsOnce();
        EXPECT_EQ(PressesSeen(), pressesBefore + 1) << "the grave key counts";
        EXPECT_STRNE(SDL_GetError(), "") << "the press was not judged afresh";

        SDL_ClearError();
        int readsAsKanji = 0;
        for (int read = 0; read < 100; ++read) readsAsKanji += IsLockKey(SDL_SCANCODE_GRAVE);
        EXPECT_EQ(readsAsKanji, 0) << "of 100 reads";
        EXPECT_STREQ(SDL_GetError(), "") << "asked again while the key was held";
    }
}

// --- Pads ---

// One of SDL's virtual pads, so no hardware is needed: two sticks, two
// triggers, eight buttons and a direction pad. It is driven through the
// kit's own handle: SDL sends a pad's events only once it is opened, so a
// kit that never opened the pad sees nothing.
struct VirtualPad {
    int index = -1;

    void Attach() { index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 8, 1); }
    SDL_Joystick* OpenedByKit() const {
        return index < 0 ? nullptr
                         : SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    }
    void SetButton(int button, bool down) const {
        SDL_JoystickSetVirtualButton(OpenedByKit(), button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void SetHat(Uint8 value) const { SDL_JoystickSetVirtualHat(OpenedByKit(), 0, value); }
    void SetAxes(Sint16 value) const {
        for (int axis = 0; axis < 6; ++axis) SDL_JoystickSetVirtualAxis(OpenedByKit(), axis, value);
    }
    // Down and up within SDL's reads of the pad, so only the events show it.
    void Tap(const std::function<void(bool)>& set) const {
        SDL_LockJoysticks();
        set(true);
        SDL_JoystickUpdate();
        set(false);
        SDL_JoystickUpdate();
        SDL_UnlockJoysticks();
    }
    ~VirtualPad() {
        if (index >= 0) SDL_JoystickDetachVirtual(index);
    }
};

using PadAction = void (*)(VirtualPad&);

// What the player does with the pad, and the event that tells the kit saw
// it (0 when none need be waited for).
struct PadStep {
    PadAction act;
    Uint32 showsAs = 0;
};

// The wait must end with the last step and not before; `held`, when
// given, is held as the wait begins.
struct PadCase {
    const char* name;
    bool attachedBeforeTheWait;
    PadAction held;
    std::vector<PadStep> steps;
};

void PrintTo(const PadCase& padCase, std::ostream* out) { *out << padCase.name; }

void AttachIfAbsent(VirtualPad& pad) {
    if (pad.index < 0) pad.Attach();
}

// Each case has a kit of its own: a missed press closes the window.
class PadWaitTest : public InputTest, public ::testing::WithParamInterface<PadCase> {
  protected:
    void HoldAsTheWaitBegins(VirtualPad& pad) {
        if (GetParam().attachedBeforeTheWait) {
            pad.Attach();
            ASSERT_TRUE(Eventually([&] {
                PumpEventsOnce();
                return pad.OpenedByKit() != nullptr;
            })) << "the pad was not opened";
        }
        if (!GetParam().held) return;
        GetParam().held(pad);
        ASSERT_TRUE(Eventually([&] {
            PumpEventsOnce();
            return SDL_JoystickGetButton(pad.OpenedByKit(), 0) ||
                   SDL_JoystickGetHat(pad.OpenedByKit(), 0) != SDL_HAT_CENTERED;
        }));
    }
};

TEST_P(PadWaitTest, TheWaitEndsWithThePadsPressAndNotBefore) {
    VirtualPad pad;
    HoldAsTheWaitBegins(pad);
    if (HasFatalFailure()) return;
    // Each step after the first waits for the kit to have opened the pad and
    // seen the step before (its event, counted from the moment it acted).
    std::vector<Step> steps;
    std::vector<std::unique_ptr<EventsSeen>> watches;
    EventsSeen* previous = nullptr;
    for (const PadStep& step : GetParam().steps) {
        EventsSeen* shows = nullptr;
        if (step.showsAs) shows = watches.emplace_back(new EventsSeen(step.showsAs)).get();
        Step played{[&pad, act = step.act, shows] {
                        if (shows) shows->Mark();
                        act(pad);
                    },
                    steps.empty() ? 100 : 200};
        if (!steps.empty())
            played.ready = [&pad, previous] {
                return pad.OpenedByKit() && (!previous || previous->SinceMark());
            };
        steps.push_back(played);
        previous = shows;
    }
    WaitOutcome wait = WaitAnyInputDuring(window_, steps);
    EXPECT_EQ(wait.result, 0) << "the pad's press was missed";
    EXPECT_EQ(wait.stepsBegun, static_cast<int>(steps.size())) << "the wait ended too soon";
    EXPECT_TRUE(wait.everyStepReady) << "a step never reached the kit";
}

void Nothing(VirtualPad&) {}
void Button2Down(VirtualPad& pad) { pad.SetButton(2, true); }
void Button0Down(VirtualPad& pad) { pad.SetButton(0, true); }
void Button0Up(VirtualPad& pad) { pad.SetButton(0, false); }
void Button3Down(VirtualPad& pad) { pad.SetButton(3, true); }
void Button3Up(VirtualPad& pad) { pad.SetButton(3, false); }
void Button0Tap(VirtualPad& pad) {
    pad.Tap([&](bool down) { pad.SetButton(0, down); });
}
void HatUp(VirtualPad& pad) { pad.SetHat(SDL_HAT_UP); }
void HatDown(VirtualPad& pad) { pad.SetHat(SDL_HAT_DOWN); }
void HatLeft(VirtualPad& pad) { pad.SetHat(SDL_HAT_LEFT); }
void HatCentred(VirtualPad& pad) { pad.SetHat(SDL_HAT_CENTERED); }
void HatRightTap(VirtualPad& pad) {
    pad.Tap([&](bool down) { pad.SetHat(down ? SDL_HAT_RIGHT : SDL_HAT_CENTERED); });
}
void SticksAndTriggersPushed(VirtualPad& pad) { pad.SetAxes(SDL_JOYSTICK_AXIS_MAX); }

INSTANTIATE_TEST_SUITE_P(
    Pads, PadWaitTest,
    ::testing::Values(
        PadCase{"PluggedInBefore", true, nullptr, {{Nothing}, {Button2Down}}},
        PadCase{"PluggedInDuring", false, nullptr, {{AttachIfAbsent}, {Button2Down}}},
        PadCase{"QuickTap", true, nullptr, {{Nothing}, {Button0Tap}}},
        PadCase{"DirectionPad", true, nullptr, {{Nothing}, {HatUp}}},
        PadCase{"DirectionPadQuickTap", true, nullptr, {{Nothing}, {HatRightTap}}},
        PadCase{"SticksAndTriggersDoNotCount", true, nullptr,
                {{SticksAndTriggersPushed, SDL_JOYAXISMOTION}, {Button3Down}}},
        PadCase{"AHeldButtonMustGoFirst", true, Button0Down,
                {{Button3Down, SDL_JOYBUTTONDOWN}, {Button0Up, SDL_JOYBUTTONUP},
                 {Button3Up, SDL_JOYBUTTONUP}, {Button2Down}}},
        PadCase{"AHeldDirectionPadMustCentreFirst", true, HatLeft,
                {{HatDown, SDL_JOYHATMOTION}, {HatCentred, SDL_JOYHATMOTION}, {HatUp}}}),
    [](const ::testing::TestParamInfo<PadCase>& info) { return info.param.name; });

}  // namespace
