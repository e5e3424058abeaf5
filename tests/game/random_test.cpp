// The game's generator: its fixed sequences and the scaling idiom.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/game.h"

namespace {

std::vector<int> Draws(int count) {
    std::vector<int> draws;
    for (int i = 0; i < count; i++) draws.push_back(DrawRandom());
    return draws;
}

// Seeds the generator so that its next draw is r (0..32767): the state
// after the step must be r << 16, so step back once with the inverse rule.
void SeedForNextDraw(int r) {
    uint32_t inverse = 214013u;  // Newton's iteration for 1/214013 mod 2^32
    for (int i = 0; i < 5; i++) inverse *= 2u - 214013u * inverse;
    uint32_t after = uint32_t(r) << 16;
    SeedRandom((after - 2531011u) * inverse);
}

TEST(RandomSource, DrawsFromAKnownSeed) {
    struct Case { uint32_t seed; std::vector<int> first; };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
    };
    for (const Case& c : cases) {
        SeedRandom(c.seed);
        EXPECT_EQ(Draws(5), c.first) << "seed " << c.seed;
    }
}

// A fresh process has not seeded yet; its state is 1. Run in a process of
// its own so no earlier test has drawn.
TEST(RandomSourceDeathTest, StartsFromStateOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::vector<int> draws = Draws(5);
            std::fprintf(stderr, "%d %d %d %d %d", draws[0], draws[1], draws[2], draws[3], draws[4]);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^41 18467 6334 26500 19169$");
}

TEST(RandomSource, ScalingTruncatesTowardZero) {
    struct Case { int draw; int factor; int scaled; };
    const Case cases[] = {
        {0, -9, 0},      {32767, -9, -8},  {16384, -9, -4},
        {0, 361, 0},     {32767, 361, 360}, {16384, 361, 180},
        {0, -11, 0},     {32767, -11, -10},
        {0, -5, 0},      {32767, -5, -4},
    };
    for (const Case& c : cases) {
        SeedForNextDraw(c.draw);
        EXPECT_EQ(DrawScaled(c.factor), c.scaled) << "draw " << c.draw << " factor " << c.factor;
    }
}

// Over every draw, the idiom agrees with integer arithmetic: the floor of
// r * |F| / 32768, negated for a negative factor.
TEST(RandomSource, ScalingMatchesIntegerArithmeticForEveryDraw) {
    for (int factor : {-9, 361, -11, -5}) {
        int magnitude = std::abs(factor);
        for (int r = 0; r <= 32767; r++) {
            SeedForNextDraw(r);
            int expected = r * magnitude / 32768 * (factor < 0 ? -1 : 1);
            ASSERT_EQ(DrawScaled(factor), expected) << "draw " << r << " factor " << factor;
        }
    }
}

TEST(RandomSource, ScalingTakesExactlyOneDraw) {
    SeedRandom(0);
    DrawScaled(361);
    EXPECT_EQ(DrawRandom(), 7719);
}

}  // namespace
