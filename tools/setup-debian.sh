#!/bin/sh
# Installs every Debian package the project needs to build, run, test and
# benchmark, and only those that are missing, so a second run is instant.
# As root it runs apt-get itself; otherwise it prints the command to run.
set -eu

# The one list of packages. fontconfig and its library find the default
# font (its cache makes the look-up quick); lame makes the MP3 the sound
# tests load.
PACKAGES="
  cmake g++ make pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libx11-dev libvorbis-dev libogg-dev libpng-dev zlib1g-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-ipafont-gothic fontconfig
  xvfb xdotool x11-utils x11-apps imagemagick sox lame
  python3-xlib python3-pil python3-numpy
"

# One dpkg-query for the whole list; a package it has never heard of is
# simply not printed, so it counts as missing.
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' $PACKAGES 2>/dev/null |
    awk '$2 == "installed" { print $1 }')
missing=""
for package in $PACKAGES; do
    echo "$installed" | grep -qx "$package" || missing="$missing $package"
done

if [ -z "$missing" ]; then
    echo "setup-debian: every package is installed"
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
