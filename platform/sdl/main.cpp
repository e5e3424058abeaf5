// The process entry: it takes the place of the Windows GUI entry point, and
// its result is the exit code.
#include "game/game.h"

int main() { return GameMain(); }
