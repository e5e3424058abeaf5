// The game's generator: a 32-bit linear congruential rule, the same on every
// platform, so a seed always gives the same moles and sparks.
#include <ctime>

#include "game/game.h"

namespace {

// 1 until the first round seeds it.
uint32_t RandomState = 1;

uint32_t CalendarSecondsNow() { return uint32_t(std::time(nullptr)); }

}  // namespace

uint32_t (*ReadCalendarSeconds)() = CalendarSecondsNow;

void SeedRandom(uint32_t seed) { RandomState = seed; }

int DrawRandom() {
    // Unsigned arithmetic wraps modulo 2^32, which is the rule itself.
    RandomState = RandomState * 214013u + 2531011u;
    return int((RandomState >> 16) & 0x7FFF);
}

int DrawScaled(int factor) {
    // Both products are exact in double precision (1/32768 is a power of
    // two), and the cast truncates toward zero for negative factors too.
    return int(double(DrawRandom()) * factor * (1.0 / 32768.0));
}
