// The process entry: it takes the place of the Windows GUI entry point, and
// its result is the exit code.
#include <csignal>

#include "game/game.h"

int main() {
    // Started as `zembit | head -c0`, or by a launcher that has closed its
    // pipes, a write to standard output or error must fail, not end the game.
    std::signal(SIGPIPE, SIG_IGN);
    return GameMain();
}
