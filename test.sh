#!/usr/bin/env bash
# Builds everything and runs every test: unit tests on the scripted platform,
# the SDL platform headless and under Xvfb, the asset tools, the end-to-end
# tests in a real window, the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded fuzzing run of the music-pack
# loader. On a fresh Debian 12 machine it first installs what is missing.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
jobs=$(nproc)

bash tools/setup-debian.sh test

# One Xvfb for every test that needs a window, unless a display is given.
. "$root/tests/xvfb.sh"
xvfb_pid=
runtime_dir=
stop_xvfb() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; [ -n "$runtime_dir" ] && rm -rf "$runtime_dir"; }
trap stop_xvfb EXIT
start_xvfb_unless_display 90
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The one-copy lock lives in the runtime folder: a private one keeps a game
# that runs elsewhere on this machine from refusing the tests' copies.
runtime_dir=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime_dir

# ctest names the tests it skipped but not why: the reasons, once each.
# (In CI, where CI is set, a test that lacks a tool fails instead.)
print_skip_reasons() {  # build dir
  grep -h -A1 ': Skipped$' "$1/Testing/Temporary/LastTest.log" 2>/dev/null |
    grep -v -e ': Skipped$' -e '^--$' | sort | uniq -c | sed -E 's/^ *([0-9]+) /\1 skipped: /' || true
}

run_suite() {  # build dir, extra cmake flags...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  # The end-to-end tests share one display and the one-copy lock: one at a time.
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j"$jobs" -LE e2e)
  print_skip_reasons "$dir"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -L e2e)
  print_skip_reasons "$dir"
}

echo "== build and tests"
# The folder run.sh builds in, where tests and benchmarks may be off: say on.
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DZEMBIT_BENCH=ON

echo "== the same under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZEMBIT_SANITIZE=ON -DBUILD_TESTING=ON -DZEMBIT_BENCH=OFF

echo "== fuzzing the music-pack loader"
bash tests/fuzz/run.sh build-fuzz "${FUZZ_SECONDS:-60}" build/run/MUSIC

echo "== all tests passed"
