#!/usr/bin/env bash
# Builds the game with its pictures, sounds and tunes, and starts it.
# On a fresh Debian 12 machine it first installs what the game needs and
# is missing; the test tools are left to test.sh.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-debian.sh game
# Tests and benchmarks off: playing needs neither their packages nor their
# build. test.sh turns them on again in the same folder.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DZEMBIT_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target zembit assets
cd build/run
exec ./zembit
