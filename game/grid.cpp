// The mole grid: nine holes, each holding a MoleState that says what the
// hole shows and how many spawn ticks it has left.
#include "game/game.h"

int MoleGrid[10];
int MolePieces[4];

namespace {

// Top-left corners of the mole pictures, by column and by row.
constexpr int PictureX[3] = {55, 104, 152};
constexpr int PictureY[3] = {7, 56, 104};

// The piece a state shows, or -1 for none. The first band that holds wins.
int PieceFor(int state) {
    if (state == MoleUp || state == MoleUpLast) return 2;
    if (state >= 1 && state <= MoleStruck) return 3;
    if (state == MoleRising || state == MoleSpawned) return 1;
    if (state >= DecoyLeaving) return 1;
    return -1;
}

// One tick of one cell. The steps run in this order, each on what the one
// before left: 7 only reaches 6 here, 14 falls through 13 to empty.
int AdvanceCell(int state) {
    if (state == MoleUpLast) return MoleEmpty;
    if (state >= MoleUp && state <= MoleSpawned) state--;
    if (state >= 1 && state <= MoleStruck) state--;
    if (state >= DecoyPeeking) state--;
    if (state == DecoyLeaving) state = MoleEmpty;
    return state;
}

// Puts `state` into the hole one draw picks; an occupied hole loses it.
void SpawnInto(int state) {
    int cell = 1 - DrawScaled(-9);
    if (MoleGrid[cell] == MoleEmpty) MoleGrid[cell] = state;
}

}  // namespace

int SpawnMole() {
    SpawnInto(MoleSpawned);
    return 0;
}

int SpawnDecoy() {
    SpawnInto(DecoySpawned);
    return 0;
}

int AdvanceMoleGrid() {
    for (int cell = 1; cell <= 9; cell++) MoleGrid[cell] = AdvanceCell(MoleGrid[cell]);
    return 0;
}

int DrawMoleGrid() {
    for (int cell = 1; cell <= 9; cell++) {
        int piece = PieceFor(MoleGrid[cell]);
        if (piece < 0) continue;
        PutImage(PictureX[(cell - 1) % 3], PictureY[(cell - 1) / 3], MolePieces[piece], 1);
    }
    return 0;
}
