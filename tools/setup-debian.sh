#!/bin/sh
# Installs the Debian packages the project needs, and only those that are
# missing, so a second run is instant.
#
#   tools/setup-debian.sh game   what building and playing the game needs
#   tools/setup-debian.sh test   that, and what the tests and benchmarks need
#
# As root it runs apt-get itself; otherwise it prints the command to run.
set -eu

# The game: the compiler, SDL2 and its libraries, vorbisfile for the sound
# loader, fontconfig and its cache to find the default font, the font
# itself, and libX11, through which the platform asks the X server where
# the pointer is and what the keyboard layout makes of a key. libpng and
# vorbisenc are for the tools that make the assets.
GAME_PACKAGES="
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libvorbis-dev libogg-dev libfontconfig-dev fontconfig fonts-ipafont-gothic
  libx11-dev libpng-dev
"

# The tests and benchmarks: clang for the fuzzer, GoogleTest, Google
# Benchmark, zlib to compare with, Xvfb and xdotool for a real window,
# setxkbmap and xkbcomp for a Japanese keyboard's layouts, ImageMagick, sox
# and lame for the sound tests (lame makes the MP3 they load), and the
# end-to-end tests' Python modules.
TEST_PACKAGES="
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  xvfb xdotool x11-utils x11-apps x11-xkb-utils imagemagick sox lame
  python3-xlib python3-pil python3-numpy
"

case "${1:-}" in
    game) PACKAGES=$GAME_PACKAGES ;;
    test) PACKAGES="$GAME_PACKAGES $TEST_PACKAGES" ;;
    *) echo "usage: $0 game|test" >&2; exit 2 ;;
esac

# One dpkg-query for the whole list; a package it has never heard of is
# simply not printed, so it counts as missing.
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' $PACKAGES 2>/dev/null |
    awk '$2 == "installed" { print $1 }')
missing=""
for package in $PACKAGES; do
    echo "$installed" | grep -qx "$package" || missing="$missing $package"
done

if [ -z "$missing" ]; then
    echo "setup-debian: every $1 package is installed"
    exit 0
fi

command="apt-get install -y --no-install-recommends$missing"
if [ "$(id -u)" -ne 0 ]; then
    echo "setup-debian: missing:$missing"
    echo "run as root: apt-get update && $command"
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
$command
