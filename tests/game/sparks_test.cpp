// Sparks: where a burst puts them, the draws it takes, and how they fly and
// fade frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/game/draw_counting.h"
#include "tests/scripted/scripted.h"

namespace {

using drawtest::DrawsSince;
using drawtest::NoSeed;

// The fixture resets the scripted platform and zeroes every particle, so each slot starts
// inactive. It then loads spark pictures 1 to 5 and clears the call record, so the image reads
// made here never show up in a test's expectations.
class SparksTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::Reset();
        std::memset(ParticlePool, 0, sizeof ParticlePool);
        // Index 0 of SparkImages is never filled: a spark's image number runs from 1 to 5.
        for (int i = 1; i <= 5; i++) {
            std::string path = "DATA\\ctama0" + std::to_string(i) + ".png";
            SparkImages[i] = ReadImageFile(path.c_str(), 0);
        }
        scripted::calls.clear();
    }
    // Leaves only slot 0 of a burst alive.
    static void KeepOnlySlotZero() {
        // Slot 0 is left alone because a burst into an empty pool puts its first spark there.
        // Clearing the other slots leaves exactly one spark to follow frame by frame.
        for (int slot = 1; slot < ParticlePoolSize; slot++) ParticlePool[slot].active = 0;
    }
};

TEST_F(SparksTest, BurstIntoEmptyPoolFillsSlotsZeroToNineFromItsDraws) {
    const uint32_t seed = 2024;
    std::vector<int> draws = drawtest::ReferenceDraws(seed, 75);
    SeedRandom(seed);
    BurstSparks(77, 29);
    // Each spark rescans the pool from slot 0 and takes one draw for every live slot it passes,
    // then three draws for the free slot it fills. Spark k therefore takes k + 3 draws, and the
    // ten sparks take 45 + 30 = 75.
    EXPECT_EQ(DrawsSince(seed), 75);

    size_t next = 0;
    for (int slot = 0; slot < 10; slot++) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        next += slot;  // one dropped direction for each live slot before it
        // Given the /32768 scaling, direction falls in 0 to 360 degrees, life in 5 to 15 frames
        // and image in 1 to 5.
        int direction = draws[next++] * 361 / 32768;
        int life = 5 + draws[next++] * 11 / 32768;
        int image = 1 + draws[next++] * 5 / 32768;
        const Particle& spark = ParticlePool[slot];
        EXPECT_EQ(spark.x, 77);
        EXPECT_EQ(spark.y, 29);
        // Bit for bit: degrees times pi cut after ten decimals, then over 180.
        double angle = direction * 3.1415926535 / 180;
        // The speed is 10 pixels a frame. Exact equality of doubles holds only while the game
        // evaluates the same expression in the same order.
        EXPECT_EQ(spark.vx, std::cos(angle) * 10);
        EXPECT_EQ(spark.vy, std::sin(angle) * 10);
        EXPECT_EQ(spark.life, life);
        EXPECT_EQ(spark.alpha, 255);
        // The fade step uses integer division. For example, life 7 gives a step of 36.
        EXPECT_EQ(spark.alphaStep, 255 / life);
        EXPECT_EQ(spark.image, image);
        EXPECT_EQ(spark.active, 1);
    }
    // The burst makes exactly ten sparks, so the slot after them stays free.
    EXPECT_EQ(ParticlePool[10].active, 0);
}

// Each case lists the expected draw count and the slots that get filled. With slots 0 to 4 alive,
// spark n passes 5 + n live slots before filling one: 50 + 45 + 30 = 125 draws. With the even
// slots alive, spark n passes 2n + 1 live slots: 90 + 40 = 130 draws. The 1003 + 9 * 1001 and
// 10010 cases imply a pool of 1001 slots. A full pool still costs one draw per slot for each spark
// but writes nothing.
TEST_F(SparksTest, BurstDrawsForEverySlotItExaminesAndStartsEachSparkAtSlotZero) {
    struct Case {
        const char* pool;
        bool (*alive)(int slot);
        int draws;
        std::vector<int> filled;
    };
    const Case cases[] = {
        {"empty", [](int) { return false; }, 75, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"slots 0 to 4 alive", [](int s) { return s < 5; }, 125,
         {5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"even slots alive", [](int s) { return s % 2 == 0; }, 130,
         {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
        {"all but slot 1000 alive", [](int s) { return s < 1000; }, 1003 + 9 * 1001, {1000}},
        {"every slot alive", [](int) { return true; }, 10010, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        std::memset(ParticlePool, 0, sizeof ParticlePool);
        for (int slot = 0; slot < ParticlePoolSize; slot++)
            if (c.alive(slot)) ParticlePool[slot] = {1, 2, 3, 4, 99, 98, 97, 2, 1};
        std::vector<Particle> before(ParticlePool, ParticlePool + ParticlePoolSize);
        // Every case uses the same seed, so draw counts differ only because of the pool's pattern.
        SeedRandom(7);
        BurstSparks(129, 81);
        EXPECT_EQ(DrawsSince(7), c.draws);
        for (int slot = 0; slot < ParticlePoolSize; slot++) {
            bool filled = std::find(c.filled.begin(), c.filled.end(), slot) != c.filled.end();
            if (filled) {
                EXPECT_EQ(ParticlePool[slot].active, 1) << "slot " << slot;
                EXPECT_EQ(ParticlePool[slot].x, 129) << "slot " << slot;
            } else {
                // Any slot not named in filled must be byte-for-byte as before, whether it was
                // live or free.
                EXPECT_EQ(std::memcmp(&ParticlePool[slot], &before[slot], sizeof(Particle)), 0)
                    << "slot " << slot << " was written";
            }
        }
    }
}

// DrawSparks moves a spark before drawing it, so the first frame already shows one step: 87, 97,
// 107 for direction 0. A positive sine moves the spark down the screen.
TEST_F(SparksTest, SparkFliesTenPixelsAFrameInItsDirection) {
    struct Case {
        int direction;
        int points[3][2];
    };
    // 360 comes out a hair above the horizontal, and the drawing truncates.
    const Case cases[] = {
        {0, {{87, 29}, {97, 29}, {107, 29}}},
        {90, {{77, 39}, {77, 49}, {77, 59}}},
        {180, {{67, 29}, {57, 29}, {47, 29}}},
        {360, {{87, 28}, {97, 28}, {107, 28}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        // The found seed makes the burst's first draw, slot 0's direction, come out as the case's
        // direction.
        uint32_t seed = drawtest::FindSeed([&] { return DrawScaled(361) == c.direction; });
        ASSERT_NE(seed, NoSeed);
        std::memset(ParticlePool, 0, sizeof ParticlePool);
        SeedRandom(seed);
        BurstSparks(77, 29);
        // Only one spark remains, so each frame makes exactly one PutImage.
        KeepOnlySlotZero();
        if (c.direction == 180) {
            // The angle uses pi cut after ten decimals, not the full pi.
            EXPECT_NEAR(ParticlePool[0].vy, 8.9793184e-10, 1e-15);
        }
        for (const auto& point : c.points) {
            scripted::calls.clear();
            DrawSparks();
            std::vector<scripted::Call> puts = scripted::CallsOf("PutImage");
            ASSERT_EQ(puts.size(), 1u);
            EXPECT_EQ(puts[0].args[0], point[0]);
            EXPECT_EQ(puts[0].args[1], point[1]);
        }
    }
}

TEST_F(SparksTest, SparkIsDrawnForItsLifeFadingInEqualSteps) {
    struct Case {
        int life, alphaStep, lastAlpha;
    };
    // alphaStep is 255 / life. lastAlpha is 255 - (life - 1) * alphaStep: for life 8, that is 255
    // - 7 * 31 = 38.
    const Case cases[] = {{5, 51, 51},  {6, 42, 45},  {7, 36, 39},  {8, 31, 38},
                          {9, 28, 31},  {10, 25, 30}, {11, 23, 25}, {12, 21, 24},
                          {13, 19, 27}, {14, 18, 21}, {15, 17, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "life " << c.life);
        // The search repeats the burst's first two draws: one is skipped for the direction, and
        // the next gives slot 0's life.
        uint32_t seed = drawtest::FindSeed([&] {
            DrawRandom();
            return 5 - DrawScaled(-11) == c.life;
        });
        ASSERT_NE(seed, NoSeed);
        std::memset(ParticlePool, 0, sizeof ParticlePool);
        SeedRandom(seed);
        BurstSparks(129, 29);
        KeepOnlySlotZero();
        EXPECT_EQ(ParticlePool[0].alphaStep, c.alphaStep);
        std::string picture = "DATA\\ctama0" + std::to_string(ParticlePool[0].image) + ".png";

        scripted::calls.clear();
        // The three extra frames show that a dead spark makes no calls, so the record holds
        // exactly three calls per frame of life.
        for (int frame = 0; frame < c.life + 3; frame++) DrawSparks();
        ASSERT_EQ(int(scripted::calls.size()), 3 * c.life);
        for (int k = 0; k < c.life; k++) {
            const scripted::Call* call = &scripted::calls[3 * k];
            EXPECT_EQ(call[0].op, "SetBlend");
            // Frame k blends with the alpha from before that frame's subtraction, 255 - k *
            // alphaStep.
            EXPECT_EQ(call[0].args, (std::vector<long long>{BlendAlpha, 255 - k * c.alphaStep}));
            EXPECT_EQ(call[1].op, "PutImage");
            EXPECT_EQ(call[1].text, picture);
            EXPECT_EQ(call[2].args, (std::vector<long long>{BlendNone, 0}));
        }
        // The last frame's SetBlend sits three calls before the end of the record.
        EXPECT_EQ(scripted::calls[3 * c.life - 3].args[1], c.lastAlpha);
        EXPECT_EQ(ParticlePool[0].active, 0);
    }
}

TEST_F(SparksTest, EveryLiveSlotIsDrawnInSlotOrderTruncatedTowardZero) {
    // Slot 3 has no picture: it still flies, fades and blends.
    SparkImages[4] = -1;
    // Slot 3 moves by (1.5, -0.5) to (1.5, -0.5). Truncation toward zero draws this at (1, 0), not
    // at y = -1.
    ParticlePool[3] = {0, 0, 1.5, -0.5, 4, 200, 50, 4, 1};
    // active is 0, so its life of 9 and nonzero alpha must not make it move or draw.
    ParticlePool[500] = {10, 10, 0, 0, 9, 255, 28, 1, 0};  // free: left alone
    // Slot 700 moves to (-0.78, -7.85), drawn at (0, -7). Its alpha drops 100 - 30 = 70 and its
    // life drops from 2 to 1.
    ParticlePool[700] = {9.22, 2.15, -10, -10, 2, 100, 30, 2, 1};
    DrawSparks();
    std::vector<std::vector<long long>> args;
    for (const scripted::Call& call : scripted::calls) args.push_back(call.args);
    EXPECT_EQ(args, (std::vector<std::vector<long long>>{
                        {BlendAlpha, 200}, {1, 0, -1, 1}, {BlendNone, 0},
                        {BlendAlpha, 100}, {0, -7, SparkImages[2], 1}, {BlendNone, 0}}));
    EXPECT_EQ(ParticlePool[700].life, 1);
    EXPECT_EQ(ParticlePool[700].alpha, 70);
    EXPECT_EQ(ParticlePool[500].x, 10);
    EXPECT_EQ(ParticlePool[500].life, 9);

    scripted::calls.clear();
    DrawSparks();
    DrawSparks();
    // Slot 700 ends on its second frame; slot 3 lives four.
    EXPECT_EQ(scripted::CountOf("PutImage"), 3);
    EXPECT_EQ(ParticlePool[700].active, 0);
    EXPECT_EQ(ParticlePool[3].life, 1);
}

}  // namespace

namespace {

// This holds the calendar at one value, so both rounds read the same seconds.
uint32_t FixedCalendarSeconds() { return 1700000000; }

// The spark pictures drawn in the record, in order, with the alpha each
// was drawn with (the SetBlend just before it).
struct SparkDrawing {
    int x, y, alpha;
};
// The scan starts at index 1 so the call before each picture exists; that call's second argument
// is taken as the alpha.
std::vector<SparkDrawing> SparkDrawings() {
    std::vector<SparkDrawing> drawings;
    for (size_t i = 1; i < scripted::calls.size(); i++) {
        const scripted::Call& call = scripted::calls[i];
        // The rfind at position 0 is a starts-with test: only spark pictures are kept, and the
        // other pictures drawn in play are skipped.
        if (call.op != "PutImage" || call.text.rfind("DATA\\ctama", 0) != 0) continue;
        drawings.push_back({int(call.args[0]), int(call.args[1]),
                            int(scripted::calls[i - 1].args[1])});
    }
    return drawings;
}

TEST_F(SparksTest, SparksOfARoundsLastFramesCarryOnInTheNextRound) {
    struct RestoreCalendar {
        // The saved function is captured at construction and restored in the destructor. This
        // happens even when an ASSERT ends the test early.
        uint32_t (*saved)() = ReadCalendarSeconds;
        ~RestoreCalendar() { ReadCalendarSeconds = saved; }
    } restore;
    ReadCalendarSeconds = FixedCalendarSeconds;
    std::fill(std::begin(MoleGrid), std::end(MoleGrid), MoleEmpty);
    PlayClickLatch = 0;
    PlayTune = -1;
    scripted::cursorX = 129;
    scripted::cursorY = 81;
    // Two frames before time is up, a mole stands up under the pointer and
    // the button goes down.
    bool pressed = false;
    scripted::onPresent = [&] {
        // The pressed flag makes the mole and the press happen only once, at the first present
        // from 59970 ms on.
        if (pressed || scripted::clockMs < 59970) return;
        MoleGrid[5] = MoleUp;
        scripted::buttonsHeld = MouseLeft;
        pressed = true;
    };
    RunGame();
    ASSERT_EQ(Score, 1);
    std::vector<SparkDrawing> first = SparkDrawings();
    // The first ten entries come from the first of the two frames, and entries 10 to 19 from the
    // second.
    ASSERT_EQ(first.size(), 20u);  // ten sparks, two frames
    std::vector<Particle> carried(ParticlePool, ParticlePool + 10);
    for (int slot = 0; slot < 10; slot++) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        // Still alive, and standing where its last play frame drew it.
        EXPECT_EQ(carried[slot].active, 1);
        // Two frames of fading have already been applied to each spark.
        EXPECT_EQ(carried[slot].alpha, 255 - 2 * carried[slot].alphaStep);
        EXPECT_EQ(first[10 + slot].x, int(carried[slot].x));
        EXPECT_EQ(first[10 + slot].y, int(carried[slot].y));
    }
    EXPECT_EQ(ParticlePool[10].active, 0);

    // The second round has no hit, so every spark it draws is one carried from the first round.
    scripted::onPresent = nullptr;
    scripted::buttonsHeld = 0;
    scripted::calls.clear();
    RunGame();
    std::vector<SparkDrawing> second = SparkDrawings();
    int framesLeft = 0;
    // Each carried spark draws once for each frame of life it has left.
    for (const Particle& spark : carried) framesLeft += spark.life;
    EXPECT_EQ(int(second.size()), framesLeft);
    ASSERT_GE(second.size(), 10u);
    // The next round's first frame moves each on by one step, at the alpha it kept.
    EXPECT_LT(scripted::IndexOf("SetBlend", 19), scripted::IndexOf("PresentFrame"));
    for (int slot = 0; slot < 10; slot++) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        EXPECT_EQ(second[slot].x, int(carried[slot].x + carried[slot].vx));
        EXPECT_EQ(second[slot].y, int(carried[slot].y + carried[slot].vy));
        EXPECT_EQ(second[slot].alpha, carried[slot].alpha);
        // By the end of the second round every carried spark has run out its life.
        EXPECT_EQ(ParticlePool[slot].active, 0);
    }
}

}  // namespace
