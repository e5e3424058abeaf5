#!/usr/bin/env bash
# Builds the game with its pictures, sounds and tunes, and starts it.
# On a fresh Debian 12 machine it first installs what is missing.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zembit assets
cd build/run
exec ./zembit
