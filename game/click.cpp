// Clicks in play: a fresh left press over a hole that holds a mole fully up
// scores, turns the mole struck, throws sparks and plays the hit sound.
#include "game/game.h"

int PlayClickLatch;

namespace {

// An inclusive range of signed pixel coordinates.
struct Span {
    int low, high;
};

// Hit rectangles: a column's x range by a row's y range. They do not match
// the pictures exactly, and the gaps between them belong to no cell.
constexpr Span ColumnX[3] = {{55, 100}, {107, 148}, {155, 200}};
constexpr Span RowY[3] = {{7, 52}, {59, 100}, {107, 153}};
// Where a struck cell's sparks start.
constexpr int SparkX[3] = {77, 129, 177};
constexpr int SparkY[3] = {29, 81, 129};

bool Within(int value, Span span) { return value >= span.low && value <= span.high; }

// The cell whose rectangle holds (x, y), or 0.
int CellAt(int x, int y) {
    int found = 0;
    for (int cell = 1; cell <= 9; cell++)
        if (Within(x, ColumnX[(cell - 1) % 3]) && Within(y, RowY[(cell - 1) / 3])) found = cell;
    return found;
}

bool LeftHeld() { return (GetMouseButtons() & MouseLeft) != 0; }

}  // namespace

int PickClickedCell() {
    int x = 0, y = 0;
    GetCursorPoint(&x, &y);
    int cell = CellAt(x, y);
    // Only the first read arms, only the second reports: a press counts once,
    // and a press outside every rectangle is used up all the same.
    bool heldAtFirst = LeftHeld();
    if (!heldAtFirst && PlayClickLatch == 0) PlayClickLatch = 1;
    bool heldAtSecond = LeftHeld();
    if (!heldAtSecond || PlayClickLatch != 1) return 0;
    PlayClickLatch = 0;
    return cell;
}

int StrikeCell(int cell) {
    if (cell < 1 || cell > 9) return 0;
    int& state = MoleGrid[cell];
    if (state != MoleUp && state != MoleUpLast) return 0;
    Score++;
    state = MoleStruck;
    BurstSparks(SparkX[(cell - 1) % 3], SparkY[(cell - 1) / 3]);
    StartSound(HitSound, PlayBackground, 1);
    return 0;
}
