// Clicks in play: the hit rectangles, the press latch, and the strike.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

#include "game/game.h"
#include "tests/game/draw_counting.h"
#include "tests/scripted/scripted.h"

namespace {

// Each test starts from empty holes, no sparks, a zero score and a cleared latch, with HitSound
// loaded through the scripted platform so later sound calls can be matched against its handle.
// Tests that loop over cases call SetUp again themselves, so each case starts afresh.
class ClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::Reset();
        std::fill(std::begin(MoleGrid), std::end(MoleGrid), MoleEmpty);
        std::memset(ParticlePool, 0, sizeof ParticlePool);
        Score = 0;
        PlayClickLatch = 0;
        HitSound = ReadSoundFile("DATA\\piki-n1.wav", 3, -1);
    }
    static void PointAt(int x, int y) {
        scripted::cursorX = x;
        scripted::cursorY = y;
    }
    // One play frame's click handling, with the left button as `held`.
    static void Frame(bool held) {
        // The held button is set before picking, so a Frame(false) followed by a Frame(true) is
        // one fresh press. A result of 0, or a cell whose mole is not up, leaves the grid and the
        // score alone.
        scripted::buttonsHeld = held ? MouseLeft : 0;
        StrikeCell(PickClickedCell());
    }
    static int LiveSparks() {
        return int(std::count_if(std::begin(ParticlePool), std::end(ParticlePool),
                                 [](const Particle& p) { return p.active == 1; }));
    }
};

// Each case sits one pixel inside or outside a rectangle's edge. The first column spans x 55 to
// 100 and the first row spans y 7 to 52, so (54, 7) and (55, 6) both miss. The gaps between holes,
// such as x 101 to 106, report 0.
TEST_F(ClickTest, FreshPressReportsTheCellWhoseRectangleHoldsThePointer) {
    struct Case {
        int x, y, cell;
    };
    const Case cases[] = {
        {55, 7, 1},     {100, 52, 1},   {54, 7, 0},     {55, 6, 0},    {101, 52, 0},
        {106, 30, 0},   {107, 30, 2},   {148, 52, 2},   {149, 30, 0},  {154, 30, 0},
        {155, 7, 3},    {200, 52, 3},   {201, 52, 0},   {77, 53, 0},   {77, 58, 0},
        {77, 59, 4},    {129, 81, 5},   {105, 80, 0},   {129, 57, 0},  {177, 100, 6},
        {177, 101, 0},  {77, 106, 0},   {77, 107, 7},   {129, 153, 8}, {200, 153, 9},
        {198, 150, 9},  {201, 153, 0},  {200, 154, 0},  {-1, 30, 0},   {77, -1, 0},
        {-56, -8, 0},   {INT_MIN, 30, 0}, {300, 81, 0}, {129, 200, 0}, {77, 159, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer at (" << c.x << ", " << c.y << ")");
        PointAt(c.x, c.y);
        // With the latch armed and the reads going up then left, this is a fresh press, so only
        // the pointer decides the result.
        PlayClickLatch = 1;
        scripted::buttonReads = {0, MouseLeft};
        EXPECT_EQ(PickClickedCell(), c.cell);
        // Reported inside a rectangle or not, the press is used up.
        EXPECT_EQ(PlayClickLatch, 0);
    }
}

TEST_F(ClickTest, LatchArmsOnTheFirstReadAndReportsOnTheSecond) {
    const int up = 0, left = MouseLeft;
    struct Case {
        int latch, first, second, result, latchAfter;
    };
    // Each call reads the cursor once and the buttons twice. An up first read arms the latch. A
    // left second read, with the latch armed, reports the cell and clears the latch. So latch 0
    // with reads left, left reports nothing: the press began before the latch was armed.
    const Case cases[] = {
        {0, up, up, 0, 1},     {0, up, left, 5, 0},   {0, left, up, 0, 0},
        {0, left, left, 0, 0}, {1, up, up, 0, 1},     {1, up, left, 5, 0},
        {1, left, up, 0, 1},   {1, left, left, 5, 0},
        // Only bit 0 is the left button.
        {1, up, MouseRight | MouseMiddle, 0, 1},      {0, MouseRight, left | MouseRight, 5, 0},
    };
    PointAt(129, 81);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "latch " << c.latch << ", reads " << c.first << " "
                                        << c.second);
        scripted::calls.clear();
        PlayClickLatch = c.latch;
        scripted::buttonReads = {c.first, c.second};
        EXPECT_EQ(PickClickedCell(), c.result);
        EXPECT_EQ(PlayClickLatch, c.latchAfter);
        std::vector<std::string> ops;
        for (const scripted::Call& call : scripted::calls) ops.push_back(call.op);
        EXPECT_EQ(ops, (std::vector<std::string>{"GetCursorPoint", "GetMouseButtons",
                                                 "GetMouseButtons"}));
    }
}

TEST_F(ClickTest, PressSeenOnlyBetweenCallsIsNeverReported) {
    PointAt(129, 81);
    PlayClickLatch = 1;
    // Down from after one call's second read until between the next one's reads.
    scripted::buttonReads = {0, 0, MouseLeft, 0, 0, 0};
    EXPECT_EQ(PickClickedCell(), 0);
    EXPECT_EQ(PickClickedCell(), 0);
    EXPECT_EQ(PickClickedCell(), 0);
    // The latch set before the first call is never cleared, since no second read saw the button
    // down.
    EXPECT_EQ(PlayClickLatch, 1);
}

TEST_F(ClickTest, HeldPressScoresOnceEvenWhenAnotherMoleRisesUnderIt) {
    PointAt(129, 81);
    MoleGrid[5] = MoleUp;
    Frame(false);
    Frame(true);
    EXPECT_EQ(Score, 1);
    EXPECT_EQ(MoleGrid[5], MoleStruck);
    // The mole rises again under a button that stays held. The latch stays clear until a release,
    // so five held frames score nothing and the mole stays up.
    MoleGrid[5] = MoleUp;
    for (int i = 0; i < 5; i++) Frame(true);
    EXPECT_EQ(Score, 1);
    EXPECT_EQ(MoleGrid[5], MoleUp);
    // The release arms the latch again, and the next press scores.
    Frame(false);
    Frame(true);
    EXPECT_EQ(Score, 2);
}

TEST_F(ClickTest, PressUsedUpElsewhereScoresOnlyAfterARelease) {
    struct Case {
        const char* what;
        int x, y, state;  // where the press begins, and what the hole held then
    };
    const Case cases[] = {
        {"over a rising mole", 129, 81, MoleRising},
        {"over a decoy", 129, 81, DecoyPeeking},
        {"in the gap beside the hole", 103, 81, MoleUp},
        {"on the picture's edge outside the rectangle", 105, 80, MoleUp},
        {"outside the window", -20, 81, MoleUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture is needed for each case, since the previous one ended with a struck mole
        // and a score of 1.
        SetUp();
        PointAt(c.x, c.y);
        MoleGrid[5] = c.state;
        Frame(false);
        // This press is used up here: either the reported cell holds no mole that is up, or no
        // cell is reported at all.
        Frame(true);
        // The held press slides onto a mole that is up: nothing.
        PointAt(129, 81);
        MoleGrid[5] = MoleUp;
        Frame(true);
        Frame(true);
        EXPECT_EQ(Score, 0);
        EXPECT_EQ(scripted::CountOf("StartSound"), 0);
        Frame(false);
        Frame(true);
        EXPECT_EQ(Score, 1);
        EXPECT_EQ(MoleGrid[5], MoleStruck);
    }
}

TEST_F(ClickTest, StrikeOnAMoleUpScoresBurstsAndSounds) {
    for (int state : {MoleUp, MoleUpLast}) {
        SCOPED_TRACE(testing::Message() << "the hole holds " << state);
        SetUp();
        MoleGrid[8] = state;
        Score = 41;
        StrikeCell(8);
        EXPECT_EQ(Score, 42);
        EXPECT_EQ(MoleGrid[8], MoleStruck);
        EXPECT_EQ(LiveSparks(), 10);
        for (int slot = 0; slot < 10; slot++) {
            // Cell 8's spark point is (129, 129): the second column's x and the third row's y in
            // the next test's tables.
            EXPECT_EQ(ParticlePool[slot].x, 129);
            EXPECT_EQ(ParticlePool[slot].y, 129);
        }
        std::vector<scripted::Call> sounds = scripted::CallsOf("StartSound");
        ASSERT_EQ(sounds.size(), 1u);
        // The hit sound starts with the handle that ReadSoundFile gave, PlayBackground, and 1.
        EXPECT_EQ(sounds[0].args, (std::vector<long long>{HitSound, PlayBackground, 1}));
        EXPECT_TRUE(scripted::IsSounding(HitSound));
    }
}

TEST_F(ClickTest, StrikeOnAnythingButAMoleUpDoesNothing) {
    // These are every hole state other than the two up states. MoleGrid[5] stands for all the
    // holes, and no score, sparks or sound may follow.
    for (int state : {0, 9, 8, 5, 4, 3, 2, 1, 15, 14, 13}) {
        SCOPED_TRACE(testing::Message() << "every hole holds " << state);
        SetUp();
        std::fill(std::begin(MoleGrid), std::end(MoleGrid), state);
        SeedRandom(99);
        for (int cell = 1; cell <= 9; cell++) StrikeCell(cell);
        EXPECT_EQ(Score, 0);
        EXPECT_EQ(MoleGrid[5], state);
        EXPECT_EQ(LiveSparks(), 0);
        EXPECT_EQ(drawtest::DrawsSince(99), 0);
        EXPECT_EQ(scripted::CountOf("StartSound"), 0);
    }
}

TEST_F(ClickTest, StrikeTouchesOnlyTheNamedCellAndStartsAtItsSparkPoint) {
    const int sparkX[9] = {77, 129, 177, 77, 129, 177, 77, 129, 177};
    const int sparkY[9] = {29, 29, 29, 81, 81, 81, 129, 129, 129};
    for (int cell = 1; cell <= 9; cell++) {
        SCOPED_TRACE(testing::Message() << "cell " << cell);
        SetUp();
        std::fill(std::begin(MoleGrid), std::end(MoleGrid), MoleUp);
        StrikeCell(cell);
        for (int other = 1; other <= 9; other++)
            EXPECT_EQ(MoleGrid[other], other == cell ? MoleStruck : MoleUp);
        // Slot 0 and slot 9 are the first and last of the ten sparks, and both start at the cell's
        // point.
        EXPECT_EQ(ParticlePool[0].x, sparkX[cell - 1]);
        EXPECT_EQ(ParticlePool[9].y, sparkY[cell - 1]);
        EXPECT_EQ(Score, 1);
    }
    // These out-of-range cells score nothing, even though the fill also put MoleUp in MoleGrid[0],
    // the slot that cell 0 would index.
    for (int cell : {0, -1, 10, INT_MIN}) {
        SetUp();
        std::fill(std::begin(MoleGrid), std::end(MoleGrid), MoleUp);
        StrikeCell(cell);
        EXPECT_EQ(Score, 0) << "cell " << cell;
        EXPECT_EQ(LiveSparks(), 0) << "cell " << cell;
    }
}

TEST_F(ClickTest, HitsWithoutAHitSoundStillScoreAndBurst) {
    // With no hit sound loaded, each hit still scores and bursts ten sparks. StartSound is still
    // called once per hit.
    HitSound = -1;
    MoleGrid[1] = MoleUp;
    MoleGrid[2] = MoleUpLast;
    StrikeCell(1);
    StrikeCell(2);
    EXPECT_EQ(Score, 2);
    EXPECT_EQ(LiveSparks(), 20);
    EXPECT_EQ(scripted::CountOf("StartSound"), 2);
}

}  // namespace
