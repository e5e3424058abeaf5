// Starting the kit: only one copy runs at a time, a start with no display
// to show the window on fails, and a failed start says why in one line on
// standard error.

#include "tests/platform/platform_helpers.h"

#include <sys/prctl.h>

#include <fstream>

using namespace platform_test;

namespace {

// A first copy in a child process: it starts the kit, reports the result
// through a pipe and, once started, waits to be ended. It is ended when
// this goes out of scope, however the case ends, and dies with this
// process should that die first.
class FirstCopy {
  public:
    explicit FirstCopy(const std::string& caption) {
        int report[2];
        if (pipe(report) != 0) return;
        pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            bool started = StartKitOn("dummy", caption) == 0;
            (void)!write(report[1], started ? "y" : "n", 1);
            if (!started) _exit(1);
            for (;;) pause();
        }
        close(report[1]);
        char result = 'n';
        started_ = pid_ > 0 && read(report[0], &result, 1) == 1 && result == 'y';
        close(report[0]);
    }
    ~FirstCopy() { End(); }
    bool Started() const { return started_; }
    void End() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    bool started_ = false;
};

TEST(StartKit, ASecondCopyIsRefusedWhileTheFirstRunsAndAcceptedAfterItDies) {
    std::string caption = OwnCaption("lock");
    FirstCopy first(caption);
    ASSERT_TRUE(first.Started());

    testing::internal::CaptureStderr();
    EXPECT_EQ(StartKitOn("dummy", caption), -1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("already running"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(ProcessMessage(), -1) << "no window after a refused start";

    EXPECT_EQ(StartKitOn("dummy", OwnCaption("other")), 0) << "another caption is another game";
    EndKit();

    first.End();  // killed, as a crash would end it
    EXPECT_EQ(StartKitOn("dummy", caption), 0) << "the dead copy's lock is gone";
    EndKit();
}

// A display number that no X server answers on here.
std::string DeadDisplay() {
    int number = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    return ":" + std::to_string(number);
}

// Sets a hint of SDL's, as an SDL built otherwise would behave, until it
// goes out of scope.
class ScopedHint {
  public:
    ScopedHint(const char* name, const char* value) : name_(name) {
        if (value) SDL_SetHint(name, value);
    }
    ~ScopedHint() { SDL_ResetHint(name_); }

  private:
    const char* name_;
};

// A driver the user names is obeyed, and its failure is told in SDL's
// words; left to itself SDL would fall back to a driver that shows
// nothing, so no display is a failed start too.
TEST(StartKit, AFailedVideoStartSaysWhyInOneLineOnStandardErrorAndLeavesNoLock) {
    std::string dead = DeadDisplay();
    struct Case {
        const char* driver;      // SDL_VIDEODRIVER; nullptr leaves it unset
        const char* onlyDriver;  // the one driver of an SDL with no fallback
        const char* display;     // DISPLAY; nullptr leaves it unset
        std::string said;
    } cases[] = {
        {"x11", nullptr, nullptr, "cannot start video: x11 not available"},
        {"no-such-driver", nullptr, dead.c_str(),
         "cannot start video: no-such-driver not available"},
        {nullptr, nullptr, nullptr, "no display to show the window on: DISPLAY is not set"},
        // A launcher's SDL_VIDEODRIVER=$DRV with DRV unset names no driver.
        {"", nullptr, nullptr, "no display to show the window on: DISPLAY is not set"},
        {nullptr, nullptr, "", "no display to show the window on: DISPLAY is not set"},
        {nullptr, nullptr, dead.c_str(),
         "no display to show the window on: cannot connect to the X server at DISPLAY=" + dead},
        {nullptr, "x11", nullptr, "no display to show the window on: DISPLAY is not set"},
        {nullptr, "x11", dead.c_str(),
         "no display to show the window on: cannot connect to the X server at DISPLAY=" + dead},
    };
    // As in a player's session; without it Wayland's library adds a line of its own.
    TempDir runtime;
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.File("").c_str());
    auto shown = [](const char* value) { return !value ? "(unset)" : *value ? value : "\"\""; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "SDL_VIDEODRIVER=" << shown(c.driver)
                     << (c.onlyDriver ? ", an SDL with only its x11 driver" : "")
                     << ", DISPLAY=" << shown(c.display));
        std::string caption = OwnCaption("novideo");
        {
            ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
            ScopedEnv display("DISPLAY", c.display);
            ScopedHint onlyDriver(SDL_HINT_VIDEODRIVER, c.onlyDriver);
            SetWindowCaption(caption.c_str());
            testing::internal::CaptureStderr();
            testing::internal::CaptureStdout();
            EXPECT_EQ(StartKit(), -1);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "stdout is the game's own";
            EXPECT_EQ(testing::internal::GetCapturedStderr(), caption + ": " + c.said + "\n");
            EXPECT_EQ(ProcessMessage(), -1) << "no window";
        }
        EXPECT_EQ(StartKitOn("dummy", caption), 0) << "the failed start kept its lock";
        EndKit();
    }
}

// An X authority file holding one cookie, for any display: a server started
// with it lets in only the clients that present that cookie.
void WriteCookieFile(const std::string& path) {
    std::string entry = "\xff\xff";  // any address family
    // Address, display number, the cookie's kind and the cookie, each after
    // its length in two bytes, high byte first.
    for (const std::string& field :
         {std::string(), std::string(), std::string("MIT-MAGIC-COOKIE-1"), std::string(16, 'k')}) {
        entry += char(field.size() >> 8);
        entry += char(field.size() & 0xFF);
        entry += field;
    }
    std::ofstream(path, std::ios::binary) << entry;
}

// What libX11 itself prints when a server refuses a client that has no
// cookie: the server's reason, which ends in a line feed, and one more.
constexpr const char* NoCookieRefusal =
    "Authorization required, but no authorization protocol specified\n\n";

// SDL's own try at the display is the only one: libX11 tells the server's
// refusal once, and a second connection would tell it again (and, to an
// address that drops packets, wait out a second time-out).
TEST(StartKit, AServerThatRefusesUsIsTriedOnceAndTheLastLineNamesIt) {
    TempDir dir;
    WriteCookieFile(dir.File("cookie"));
    ScopedEnv keptDisplay("DISPLAY", std::getenv("DISPLAY"));  // Start points it elsewhere
    XvfbServer refusing;
    std::string why;
    if (!refusing.Start(why, dir.File("cookie"))) SKIP_UNLESS_CI(why);
    std::string display = std::getenv("DISPLAY");
    ScopedEnv noCookie("XAUTHORITY", dir.File("no-such-file").c_str());
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", dir.File("").c_str());  // no Wayland line

    std::string caption = OwnCaption("refused");
    SetWindowCaption(caption.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(StartKit(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              NoCookieRefusal + caption +
                  ": no display to show the window on: cannot connect to the X server at "
                  "DISPLAY=" +
                  display + "\n");
    EXPECT_EQ(ProcessMessage(), -1) << "no window";
}

}  // namespace
