// Starting the kit: only one copy runs at a time, a start with no display
// to show the window on fails, and a failed start says why in one line on
// standard error.

#include "tests/platform/platform_helpers.h"

using namespace platform_test;

namespace {

// A first copy in a child process: it starts the kit, reports the result
// through the pipe, then waits to be killed.
pid_t StartFirstCopy(const std::string& caption, int& started) {
    int report[2];
    if (pipe(report) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        char result = StartKitOn("dummy", caption) == 0 ? 'y' : 'n';
        (void)!write(report[1], &result, 1);
        for (;;) pause();
    }
    close(report[1]);
    char result = 'n';
    started = read(report[0], &result, 1) == 1 && result == 'y';
    close(report[0]);
    return child;
}

TEST(StartKit, ASecondCopyIsRefusedWhileTheFirstRunsAndAcceptedAfterItDies) {
    std::string caption = OwnCaption("lock");
    int firstStarted = 0;
    pid_t first = StartFirstCopy(caption, firstStarted);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(firstStarted);

    testing::internal::CaptureStderr();
    EXPECT_EQ(StartKitOn("dummy", caption), -1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("already running"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(ProcessMessage(), -1) << "no window after a refused start";

    EXPECT_EQ(StartKitOn("dummy", OwnCaption("other")), 0) << "another caption is another game";
    EndKit();

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    EXPECT_EQ(StartKitOn("dummy", caption), 0) << "the dead copy's lock is gone";
    EndKit();
}

TEST(StartKit, AFailedVideoStartSaysWhyOnStandardErrorAloneAndLeavesNoLock) {
    std::string caption = OwnCaption("novideo");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(StartKitOn("no-such-driver", caption), -1);
    std::string printed = testing::internal::GetCapturedStdout();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "") << "standard output is the game's own";
    EXPECT_NE(said.find("video"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(ProcessMessage(), -1);

    EXPECT_EQ(StartKitOn("dummy", caption), 0) << "the failed start kept its lock";
    EndKit();
}

// A display number that no X server answers on here.
std::string DeadDisplay() {
    int number = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    return ":" + std::to_string(number);
}

// Left to itself SDL would fall back to a driver that shows nothing.
TEST(StartKit, WithNoDisplayTheStartFailsSayingSoAndLeavesNoLock) {
    std::string dead = DeadDisplay();
    struct Case {
        const char* display;
        std::string said;
    } cases[] = {{nullptr, "no display to show the window on: DISPLAY is not set\n"},
                 {dead.c_str(), "no display to show the window on: the X server at DISPLAY=" +
                                    dead + " does not answer\n"}};
    // As in a player's session; without it Wayland's library adds a line of its own.
    TempDir runtime;
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.File("").c_str());
    for (const Case& c : cases) {
        std::string caption = OwnCaption("nodisplay");
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
        SetWindowCaption(caption.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(StartKit(), -1) << (c.display ? c.display : "DISPLAY unset");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), caption + ": " + c.said);
        EXPECT_EQ(ProcessMessage(), -1) << "no window";

        EXPECT_EQ(StartKitOn("dummy", caption), 0) << "the failed start kept its lock";
        EndKit();
    }
}

}  // namespace
