#!/bin/bash
# Builds the music-pack fuzzer (libFuzzer, AddressSanitizer, UBSan) into a
# build folder, writes its seed corpus there and runs it for a bounded time.
#
#   tests/fuzz/run.sh BUILD_DIR [SECONDS] [MUSIC_DIR]
#
# SECONDS defaults to 60; MUSIC_DIR (shipped packs to seed from) defaults to
# BUILD_DIR/run/MUSIC and is skipped when it holds none. Exits non-zero when
# the fuzzer finds a crash, leak or mismatch (the input is left in BUILD_DIR
# as crash-*), or when the build fails. The corpus grows in BUILD_DIR/corpus
# from run to run.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SECONDS] [MUSIC_DIR]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "$1" && cd "$1" && pwd)
seconds=${2:-60}
music=${3:-$build/run/MUSIC}
seeds=$build/seeds
mkdir -p "$seeds" "$build/corpus"

clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root" "$root/game/music_pack.cpp" "$root/tests/fuzz/music_pack_fuzz.cpp" \
  -o "$build/music_pack_fuzz"

byte() { printf "\\$(printf '%03o' "$1")"; }
le32() {
  local v=$(( $1 & 0xFFFFFFFF ))
  byte $(( v & 255 )); byte $(( v >> 8 & 255 )); byte $(( v >> 16 & 255 )); byte $(( v >> 24 ))
}
# seed NAME EXPANDED TOTAL ESCAPE PAYLOAD...: one pack, numbers in decimal;
# TOTAL "-" covers the header and the payload exactly.
seed() {
  local name=$1 expanded=$2 total=$3 escape=$4
  shift 4
  [ "$total" = - ] && total=$(( 12 + $# ))
  { le32 "$expanded"; le32 "$total"; le32 "$escape"; for b in "$@"; do byte "$b"; done; } \
    > "$seeds/$name"
}

seed worked-example       8 - 3    97 98 99 3 3 3 5 4
seed doubled-escape       3 - 7    1 7 7 2
seed escape-0             5 - 0    10 20 30 0 3 2
seed escape-255           3 - 255  10 255 0 0 20 255 255
seed code-255             4 - 100  1 2 100 255 0 3 100 3 2
seed escape-256           4 - 256  0 1 0 3
seed empty-payload        0 - 3
seed beyond-total         3 16 3   97 3 3 98 3 200
seed cut-sequence         2 - 9    1 9 3
seed before-image         2 - 9    1 9 2 1
seed longer-than-distance 4 - 9    1 2 9 1 2
seed too-many             2 - 9    1 2 3
seed too-few              4 - 9    1 2 9 2 1
seed total-beyond-file    8 21 3   97 98 99 3 3 3 5 4
seed claims-4GiB          4294967295 - 3  1 2 3 4 5 6 7 8
head -c 11 "$seeds/worked-example" > "$seeds/short-file"

shopt -s nullglob
packs=("$music"/*.lzs)
if [ ${#packs[@]} -eq 0 ]; then
  echo "no shipped packs in $music: seeding without them"
fi
for pack in "${packs[@]}"; do
  cp "$pack" "$seeds/shipped-$(basename "$pack")"
  # The first 4 KiB with the total size cut to match: real payload bytes
  # that fit the fuzzer's input length.
  { head -c 4 "$pack"; le32 4096; head -c 4096 "$pack" | tail -c +9; } \
    > "$seeds/cut-$(basename "$pack")"
done

"$build/music_pack_fuzz" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="$build/" "$build/corpus" "$seeds"
