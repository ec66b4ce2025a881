#!/bin/sh
# Installs the Debian packages KELT needs to build, run and test.
set -eu
packages="build-essential cmake ninja-build pkg-config clang-format \
  clang-14 libclang-rt-14-dev \
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libgl-dev libx11-dev libxdo-dev \
  libgtest-dev libgmock-dev libbenchmark-dev libxxhash-dev xxhash libssl-dev \
  python3 python3-cryptography \
  xvfb xdotool x11-utils xauth openbox \
  librsvg2-bin desktop-file-utils appstream-util appstream man-db groff-base \
  dpkg-dev lintian \
  slurmctld slurmd slurm-client munge"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
    || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
# shellcheck disable=SC2086
$SUDO apt-get install -y --no-install-recommends $missing
