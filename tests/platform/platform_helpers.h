// What the platform tests share: a started kit on SDL's dummy drivers or
// under an Xvfb of the test's own, picture fixtures written with SDL, and
// the X11 window behind the kit's window.
#pragma once

// gtest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace platform_test {

constexpr int Width = 256;
constexpr int Height = 160;

// For a test that cannot run for want of a tool (Xvfb, xdotool, sox, lame).
// CI installs every one, so there a missing tool is a failure; elsewhere the
// test is skipped with the reason.
inline bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci;
}
#define SKIP_UNLESS_CI(reason)                                                  \
    do {                                                                        \
        if (platform_test::InCi()) FAIL() << reason << " (CI is set: no skips)"; \
        GTEST_SKIP() << reason;                                                 \
    } while (0)

// Sets an environment variable (or unsets it, for nullptr) until it goes
// out of scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// A caption of this process alone, so tests that run side by side never
// meet in the one-copy lock.
inline std::string OwnCaption(const char* name) {
    return std::string("kit-test-") + name + "-" + std::to_string(getpid());
}

// Configures the kit as the game does and starts it on the video driver.
inline int StartKitOn(const char* videoDriver, const std::string& caption) {
    setenv("SDL_VIDEODRIVER", videoDriver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetLogOutput(0);
    SetWindowCaption(caption.c_str());
    ChangeWindowMode(1);
    SetScreenMode(Width, Height, 16, 60);
    int started = StartKit();
    SelectDrawTarget(BackBufferTarget);
    return started;
}

// A kit started on the dummy video driver, ended after each test.
class DummyKitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(StartKitOn("dummy", OwnCaption("dummy")), 0);
        ClearTarget();
    }
    void TearDown() override { EndKit(); }
};

inline double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Polls until the condition holds, for up to two seconds: X events take a
// moment to travel from xdotool through the server to SDL.
inline bool Eventually(const std::function<bool()>& condition) {
    for (int attempt = 0; attempt < 400; ++attempt) {
        if (condition()) return true;
        SDL_Delay(5);
    }
    return condition();
}

// Far beyond any wait for an event or a sound here: a test that waits this
// long for the kit has seen it fail, never merely a slow machine.
constexpr int PatientMs = 10000;

// Sleeps in 5 ms steps until `done` holds or `ms` have passed; true if it held.
inline bool SleepUntil(const std::function<bool()>& done, int ms) {
    for (int slept = 0; slept < ms; slept += 5) {
        if (done()) return true;
        SDL_Delay(5);
    }
    return done();
}

// --- Fixture files ---

// A temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kit-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A width x height picture of 0xRRGGBB pixels, row by row.
struct Pixels {
    int width;
    int height;
    std::vector<uint32_t> rgb;
};

inline Pixels Filled(int width, int height, uint32_t rgb) {
    return {width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, rgb)};
}

inline SDL_Surface* SurfaceOf(const Pixels& pixels) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pixels.width, pixels.height, 24,
                                                          SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            uint32_t rgb = pixels.rgb[y * pixels.width + x];
            uint8_t* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 3;
            p[0] = rgb >> 16, p[1] = rgb >> 8 & 0xFF, p[2] = rgb & 0xFF;
        }
    return surface;
}

inline std::string SaveBmp(const TempDir& dir, const std::string& name, const Pixels& pixels) {
    SDL_Surface* surface = SurfaceOf(pixels);
    std::string path = dir.File(name);
    EXPECT_EQ(SDL_SaveBMP(surface, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
    return path;
}

inline std::string SavePng(const TempDir& dir, const std::string& name, const Pixels& pixels) {
    SDL_Surface* surface = SurfaceOf(pixels);
    std::string path = dir.File(name);
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
    return path;
}

// The game's form of a path: backslashes for the folder separators.
inline std::string GamePath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// --- Reading the back buffer ---

inline std::vector<int> BackBufferPixels() {
    std::vector<int> pixels;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) pixels.push_back(ReadBackBufferPixel(x, y));
    return pixels;
}

inline int CountPixels(int rgb) {
    int count = 0;
    for (int pixel : BackBufferPixels()) count += pixel == rgb;
    return count;
}

// Fills the whole back buffer with one colour by drawing an opaque picture.
inline void FillBackBuffer(const TempDir& dir, uint32_t rgb) {
    int handle = ReadImageFile(SaveBmp(dir, "fill.bmp", Filled(Width, Height, rgb)).c_str(), 0);
    ASSERT_GT(handle, 0);
    PutImage(0, 0, handle, 0);
    ReleaseImage(handle);
}

// --- An X server of the test's own ---

// Xvfb on a display number it picks itself, with DISPLAY set to it.
class XvfbServer {
  public:
    // false (with the reason in `why`) when Xvfb is missing or does not start.
    // Given an authority file, the server lets in only the clients that
    // present a cookie from it.
    bool Start(std::string& why, const std::string& authFile = "") {
        int ready[2];
        if (pipe(ready) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) RunXvfb(ready[1], authFile);
        close(ready[1]);
        std::string display = ReadDisplayNumber(ready[0]);
        close(ready[0]);
        if (display.empty()) {
            why = "Xvfb is missing or did not start";
            return false;
        }
        setenv("DISPLAY", (":" + display).c_str(), 1);
        return true;
    }
    ~XvfbServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

  private:
    [[noreturn]] static void RunXvfb(int readyFd, const std::string& authFile) {
        std::string fd = std::to_string(readyFd);
        std::vector<const char*> arguments = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                                              "640x480x24", "-noreset", "-nolisten", "tcp"};
        if (!authFile.empty()) arguments.insert(arguments.end(), {"-auth", authFile.c_str()});
        arguments.push_back(nullptr);
        freopen("/dev/null", "w", stderr);
        execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        _exit(127);
    }
    static std::string ReadDisplayNumber(int fd) {
        std::string number;
        pollfd wait{fd, POLLIN, 0};
        char c;
        while (poll(&wait, 1, 10000) > 0 && read(fd, &c, 1) == 1 && c != '\n') number += c;
        return number;
    }
    pid_t pid_ = -1;
};

// The X11 window behind the kit's window.
inline Window KitX11Window() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(KitWindow(), &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// Runs an xdotool command against the test's display; true when it worked.
inline bool Xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// What a window manager sends when the user clicks the close button.
inline void SendDeleteWindow(Window window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
}

// A kit started in a real window under an Xvfb shared by the suite; the
// suite is skipped (outside CI) when Xvfb cannot run here.
class XvfbKitTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new XvfbServer;
        if (!server_->Start(skipReason_)) {
            delete server_;
            server_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_) SKIP_UNLESS_CI(skipReason_);
        ASSERT_EQ(StartKitOn("x11", OwnCaption("x11")), 0);
        window_ = KitX11Window();
        ASSERT_NE(window_, 0u);
        ASSERT_TRUE(Eventually([] { return ProcessMessage() == 0 && WindowViewable(); }));
    }
    void TearDown() override {
        if (server_) EndKit();
    }
    static bool WindowViewable() {
        Display* display = XOpenDisplay(nullptr);
        XWindowAttributes attributes{};
        bool viewable = display && XGetWindowAttributes(display, KitX11Window(), &attributes) &&
                        attributes.map_state == IsViewable;
        if (display) XCloseDisplay(display);
        return viewable;
    }
    std::string WindowId() const { return std::to_string(window_); }

    static inline XvfbServer* server_ = nullptr;
    static inline std::string skipReason_;
    Window window_ = 0;
};

// The same, for tests that drive the window with xdotool: skipped (outside
// CI) when xdotool is missing.
class XdotoolKitTest : public XvfbKitTest {
  protected:
    void SetUp() override {
        XvfbKitTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!Xdotool("version")) SKIP_UNLESS_CI("xdotool is missing");
    }
};

}  // namespace platform_test
