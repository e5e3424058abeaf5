#!/usr/bin/env bash
# Builds the benchmarks and runs them all, then prints each figure beside its
# budget: a play frame's own cost, processor use through a whole round of the
# real program, the start-up to the first title frame with the share of the
# three tunes, peak resident memory, and the music-pack expander's rates.
# Takes about two minutes (a round lasts 60 s). Under X when DISPLAY is set,
# else under an Xvfb of its own.
#
#   bench/run.sh [build dir]      (default: build, as run.sh and test.sh use)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${1:-build}")
runs=${STARTUP_RUNS:-7}

# Google Benchmark and Xvfb come with the test tools.
bash tools/setup-debian.sh test

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBIT_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target zembit assets frame_bench startup_bench music_pack_bench >/dev/null

out=$(mktemp -d)
. "$root/tests/xvfb.sh"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT
start_xvfb_unless_display 130
export SDL_AUDIODRIVER=dummy
# A one-copy lock of the benchmarks' own, so that a game running beside them
# does not make theirs refuse to start.
export XDG_RUNTIME_DIR="$out"
run="$build/run"

echo "== a play frame (dummy video driver, no pacing)"
"$build/bench/frame_bench" --benchmark_out="$out/frame.json" --benchmark_out_format=json

echo "== start-up, $runs runs"
for _ in $(seq "$runs"); do
  ZEMBIT_RUN_DIR="$run" "$build/bench/startup_bench" >>"$out/startup.jsonl"
done

echo "== the real program: start-up, a whole round, peak memory"
/usr/bin/python3 bench/play_bench.py --game "$run/zembit" --logs "$out" --json "$out/play.json" \
  >/dev/null

echo "== music-pack expansion"
"$build/bench/music_pack_bench" --benchmark_format=console 2>/dev/null | tail -n 12

echo
/usr/bin/python3 bench/report.py "$out"
