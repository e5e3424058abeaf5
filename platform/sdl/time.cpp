// The millisecond counter, the waits and the frame pacing.

#include <SDL.h>

#include <cstdint>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

constexpr int FramesPerSecond = 60;

// How many times faster than the wall clock the counter and the waits run.
// 1 in the game; the fault tests' build sets more, so that a round lasts
// seconds. Frame pacing stays real either way.
#ifndef ZEMBIT_TIME_SCALE
#define ZEMBIT_TIME_SCALE 1
#endif
constexpr Uint64 TimeScale = ZEMBIT_TIME_SCALE;
static_assert(TimeScale >= 1, "ZEMBIT_TIME_SCALE must be 1 or more");

// Off only for benchmarks that time a frame's own work.
static bool FramePacing = true;

// The deadline of the next frame, in performance-counter ticks; 0 before
// the first present.
static Uint64 NextFrameDeadline = 0;

// The kit's milliseconds: the wall clock's, TimeScale times over.
static Uint64 KitTicks() { return SDL_GetTicks64() * TimeScale; }

int GetMilliseconds(int) { return static_cast<int>(static_cast<uint32_t>(KitTicks())); }

int WaitMilliseconds(int ms) {
    Uint64 start = KitTicks();
    while (!WindowClosed()) {
        PumpEventsOnce();
        if (WindowClosed() || KitTicks() - start >= static_cast<Uint64>(ms > 0 ? ms : 0))
            break;
        SDL_Delay(1);
    }
    return WindowClosed() ? -1 : 0;
}

int PlainSleep(int ms) {
    if (ms > 0) SDL_Delay(static_cast<Uint32>(static_cast<Uint64>(ms) / TimeScale));
    return 0;
}

// No display here really waits for its vertical blank, so the frames are
// paced by sleeping: deadlines 1/60 s apart keep the average rate exact
// however the sleeps round.
void WaitForNextFrame() {
    if (!FramePacing) return;
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 period = frequency / FramesPerSecond;
    Uint64 now = SDL_GetPerformanceCounter();
    if (NextFrameDeadline == 0 || now >= NextFrameDeadline + period) {
        // The first frame, or one that ran a whole frame late: start afresh
        // rather than rushing to catch up.
        NextFrameDeadline = now + period;
        return;
    }
    while (now < NextFrameDeadline) {
        Uint64 remainingMs = (NextFrameDeadline - now) * 1000 / frequency;
        SDL_Delay(remainingMs > 0 ? static_cast<Uint32>(remainingMs) : 1);
        now = SDL_GetPerformanceCounter();
    }
    NextFrameDeadline += period;
}

void SetFramePacing(bool paced) {
    FramePacing = paced;
    NextFrameDeadline = 0;
}
