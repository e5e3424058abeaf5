// The mole grid: spawns, the advance of a tick, and what each hole draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "game/game.h"
#include "tests/game/draw_counting.h"
#include "tests/scripted/scripted.h"

namespace {

using drawtest::DrawsSince;

// Each test starts with a cleared scripted platform and all nine holes empty; holes are numbered 1
// to 9, and Cells() compares only those, leaving element 0 out.
class MoleGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::Reset();
        Fill(MoleEmpty);
    }
    static void Fill(int state) { std::fill(std::begin(MoleGrid), std::end(MoleGrid), state); }
    static std::vector<int> Cells() { return {std::begin(MoleGrid) + 1, std::end(MoleGrid)}; }
};

// The case bounds fit cell = draw * 9 / 32768 + 1: 3640 * 9 = 32760 stays in cell 1, while 3641 *
// 9 = 32769 crosses into cell 2. Mole and decoy spawns must pick the same hole for the same draw.
TEST_F(MoleGridTest, OneDrawPicksTheCellByNinthsOfTheDrawRange) {
    struct Case {
        int draw, cell;
    };
    const Case cases[] = {{0, 1},     {3640, 1},  {3641, 2},  {7281, 2},
                          {7282, 3},  {29127, 8}, {29128, 9}, {32767, 9}};
    std::set<int> draws;
    for (const Case& c : cases) draws.insert(c.draw);
    // A single scan finds a seed for every wanted first draw, and the ASSERT stops the test if any
    // draw value was never met below the scan limit.
    std::map<int, uint32_t> seeds = drawtest::SeedsForFirstDraws(draws);
    ASSERT_EQ(seeds.size(), draws.size());

    for (const Case& c : cases) {
        for (int spawned : {MoleSpawned, DecoySpawned}) {
            SCOPED_TRACE(testing::Message() << "draw " << c.draw << ", spawning " << spawned);
            Fill(MoleEmpty);
            SeedRandom(seeds[c.draw]);
            spawned == MoleSpawned ? SpawnMole() : SpawnDecoy();
            std::vector<int> expected(9, MoleEmpty);
            expected[c.cell - 1] = spawned;
            EXPECT_EQ(Cells(), expected);
            // DrawsSince re-seeds the generator, so the count made for the mole spawn does not
            // leak into the decoy spawn.
            EXPECT_EQ(DrawsSince(seeds[c.draw]), 1);
        }
    }
}

// A spawn on a full grid still takes exactly one draw, so the random sequence keeps the same
// length whether or not the hole was free.
TEST_F(MoleGridTest, SpawnOnOccupiedHoleTakesOneDrawAndChangesNothing) {
    // 9 and 15 stand for a mole or decoy put earlier in the same tick.
    for (int state : {9, 8, 7, 6, 5, 1, 15, 14, 13}) {
        SCOPED_TRACE(testing::Message() << "every hole holds " << state);
        Fill(state);
        SeedRandom(4242);
        SpawnMole();
        EXPECT_EQ(DrawsSince(4242), 1);
        SpawnDecoy();
        EXPECT_EQ(DrawsSince(4242), 1);
        EXPECT_EQ(Cells(), std::vector<int>(9, state));
    }
}

// From the table, states 1 to 5 count down to 0 and 9 down to 6 step by one, while 6, 13 and 14
// clear to 0 and 15 becomes 14.
TEST_F(MoleGridTest, AdvanceMovesEveryHoleOneTickAlongItsBand) {
    struct Case {
        int before, after;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1},  {3, 2},  {4, 3},   {5, 4},  {6, 0},
                          {7, 6}, {8, 7}, {9, 8}, {13, 0}, {14, 0}, {15, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.before);
        Fill(c.before);
        AdvanceMoleGrid();
        EXPECT_EQ(Cells(), std::vector<int>(9, c.after));
    }
}

// Mixing several states in one grid shows that one hole's state never affects its neighbours.
TEST_F(MoleGridTest, AdvanceTreatsEachHoleOnItsOwn) {
    const int before[9] = {9, 15, 7, 6, 5, 14, 1, 0, 8};
    std::copy(std::begin(before), std::end(before), MoleGrid + 1);
    AdvanceMoleGrid();
    EXPECT_EQ(Cells(), (std::vector<int>{8, 14, 6, 0, 4, 0, 0, 0, 7}));
}

TEST_F(MoleGridTest, EachOccupiedHoleDrawsItsPieceAtItsCorner) {
    ReadImageGrid("DATA\\zembit.png", 4, 4, 1, 42, 42, MolePieces, 0);
    // The corners are a 3 by 3 layout in row-major order, so hole 5 sits at (104, 56).
    const int cornerX[9] = {55, 104, 152, 55, 104, 152, 55, 104, 152};
    const int cornerY[9] = {7, 7, 7, 56, 56, 56, 104, 104, 104};
    struct Case {
        int state, piece;  // piece -1: nothing drawn
    };
    const Case cases[] = {{0, -1}, {1, 3},  {2, 3},  {3, 3},  {4, 3},  {5, 3}, {6, 2}, {7, 2},
                          {8, 1},  {9, 1}, {13, 1}, {14, 1}, {15, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "every hole holds " << c.state);
        scripted::calls.clear();
        Fill(c.state);
        DrawMoleGrid();
        std::vector<scripted::Call> puts = scripted::CallsOf("PutImage");
        // The whole record is counted, not just the PutImage calls, so DrawMoleGrid must make no
        // other platform call.
        ASSERT_EQ(int(scripted::calls.size()), c.piece < 0 ? 0 : 9);
        for (size_t i = 0; i < puts.size(); i++) {
            EXPECT_EQ(puts[i].args, (std::vector<long long>{cornerX[i], cornerY[i],
                                                            MolePieces[c.piece], 1}));
            EXPECT_EQ(puts[i].text, "DATA\\zembit.png#" + std::to_string(c.piece));
        }
    }
}

TEST_F(MoleGridTest, OnlyOccupiedHolesDraw) {
    ReadImageGrid("DATA\\zembit.png", 4, 4, 1, 42, 42, MolePieces, 0);
    MoleGrid[2] = MoleUp;
    MoleGrid[9] = DecoyPeeking;
    scripted::calls.clear();
    DrawMoleGrid();
    // Empty holes draw nothing, and the two pieces appear in hole order: hole 2 first, then hole
    // 9.
    ASSERT_EQ(scripted::calls.size(), 2u);
    EXPECT_EQ(scripted::calls[0].args, (std::vector<long long>{104, 7, MolePieces[2], 1}));
    EXPECT_EQ(scripted::calls[1].args, (std::vector<long long>{152, 104, MolePieces[1], 1}));
}

}  // namespace
