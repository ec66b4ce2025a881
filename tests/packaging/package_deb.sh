#!/bin/sh
# The Debian package CPack makes from a build tree: installed under /usr,
# depending on Qt 6, libxdo and the X11 library, holding the program, its help
# file, desktop entry, icon and manual page, with the stand-in tools off
# PATH; installable with apt; and lintian finds nothing but the warnings
# explained in packaging/lintian-explained.txt.
#
#   package_deb.sh BUILD_DIR SOURCE_DIR
#
# Exit 77 (skipped) when a Debian packaging tool is not installed
# (scripts/install-deps.sh installs them).
set -eu
build=$1
source=$2

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; echo "FAIL: cpack failed" >&2; exit 1; }
set -- "$work"/kelt_*.deb
[ -f "$1" ] || { cat "$work/cpack.log" >&2; echo "FAIL: no package made" >&2; exit 1; }
deb=$1

# Dependencies: what the programs link, named by their Debian packages.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6sql6-sqlite \
  libxdo3 libx11-6 libc6; do
  printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$package\b" \
    || fail "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = electronics ] || fail "section is not electronics"

# Contents.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' >"$work/contents"
for file in usr/bin/kelt usr/share/kelt/kelt.HLP usr/share/applications/kelt.desktop \
  usr/share/icons/hicolor/scalable/apps/kelt.svg usr/share/man/man1/kelt.1.gz \
  usr/share/metainfo/org.kelt.kelt.metainfo.xml usr/share/doc/kelt/copyright \
  usr/share/doc/kelt/changelog.Debian.gz usr/libexec/kelt/kelt-demo \
  usr/libexec/kelt/kelt-observe \
  usr/libexec/kelt/standin/kelt-standin usr/libexec/kelt/standin/simora; do
  grep -qx "$file" "$work/contents" || fail "the package lacks $file"
done
outside=$(grep -v '^usr/\(bin/kelt\|share/\|libexec/kelt/\)' "$work/contents" \
  | grep -vx -e '' -e 'usr/' -e 'usr/bin/' -e 'usr/libexec/' || true)
[ -z "$outside" ] || fail "files outside the program's places: $outside"
# The manual page in the package names the package's own directories.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/kelt.1.gz | gzip -dc \
  | grep -q '/usr/share/kelt' || fail "the packaged manual page does not name /usr/share/kelt"

# Installable here: apt finds every dependency and removes nothing for it
# (a simulation; the machine is not changed).
if command -v apt-get >/dev/null 2>&1; then
  if apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
    grep -q '^Inst kelt ' "$work/apt.log" || fail "apt would not install the package: $(cat "$work/apt.log")"
    ! grep -q '^Remv ' "$work/apt.log" || fail "installing would remove: $(grep '^Remv ' "$work/apt.log")"
  else
    fail "apt cannot install the package: $(tail -n 5 "$work/apt.log")"
  fi
fi

# lintian: every error or warning must be one we explain.
explained="$source/packaging/lintian-explained.txt"
# Exit 1 only says that tags were found; 2 and above, that lintian failed.
code=0
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || code=$?
[ "$code" -le 1 ] || { cat "$work/lintian.log" >&2; echo "FAIL: lintian did not run ($code)" >&2; exit 1; }
grep '^[EW]: ' "$work/lintian.log" | awk '{ print $3 }' | sort -u >"$work/tags"
while read -r tag; do
  grep -q "^$tag " "$explained" || fail "lintian $tag is not explained: $(grep " $tag" "$work/lintian.log")"
done <"$work/tags"

[ "$status" -eq 0 ] && echo "package $(basename "$deb") complete and lintian-clean"
exit "$status"
