#!/bin/sh
# Builds the Debian package of KELT: configures a release tree with Debian's
# hardening flags, builds it and lets CPack make the .deb from it.
#
#   scripts/package.sh [build directory]    (default: build-package)
#
# JOBS sets the build's job count (default: all processors). Prints the path
# of the package.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/${1:-build-package}
"$root/scripts/install-deps.sh"

# The compiler and linker flags Debian builds its own packages with
# (stack protector, fortified functions, read-only relocations, bind now).
DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_BUILD_MAINT_OPTIONS
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS

launcher=
command -v ccache >/dev/null 2>&1 && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# RelWithDebInfo optimises as Debian does (-O2); CPack strips the debug
# information from what it packs.
# shellcheck disable=SC2086
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELT_WERROR=ON -DKELT_BENCHMARKS=OFF -DCMAKE_INSTALL_PREFIX=/usr $launcher
cmake --build "$dir" --parallel "${JOBS:-$(nproc)}"
(cd "$dir" && cpack -G DEB -B "$dir/packages" >/dev/null)
ls "$dir"/packages/kelt_*.deb
