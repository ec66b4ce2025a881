#!/bin/sh
# `cmake --install` of a build tree into a fresh prefix: every file where the
# GNU install directories put it, the stand-in tools in their own directory
# and never in bin, the icon sizes really of their size, and the desktop
# entry, AppStream metainfo and manual page accepted by their checkers.
#
#   install_tree.sh BUILD_DIR
#
# Exit 77 (skipped) when a checker is not installed (scripts/install-deps.sh
# installs them).
set -eu
build=$1

for tool in desktop-file-validate appstream-util man; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

prefix="$work/prefix with blank"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }

# What an installation holds.
for file in bin/kelt share/kelt/kelt.HLP share/applications/kelt.desktop \
  share/metainfo/org.kelt.kelt.metainfo.xml \
  share/icons/hicolor/scalable/apps/kelt.svg share/man/man1/kelt.1.gz \
  share/doc/kelt/copyright share/doc/kelt/changelog.Debian.gz \
  libexec/kelt/kelt-demo libexec/kelt/kelt-observe \
  libexec/kelt/standin/kelt-standin libexec/kelt/standin/runTsim.bat; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for program in bin/kelt libexec/kelt/kelt-demo libexec/kelt/kelt-observe \
  libexec/kelt/standin/runTsim.bat; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
done
cmp -s "$prefix/share/kelt/kelt.HLP" "$(dirname "$0")/../../resources/kelt.HLP" \
  || fail "the installed help file differs from resources/kelt.HLP"

# The stand-ins: every tool name a link to the program beside it (so the
# directory can move as a whole), and none of them in bin.
for name in scriba simora wavel planix librix synthar abelix notepad kdesk \
  kdebug kcable qbuild epfit tanlz pinkeep mkimage quvex edifout wir2qdl snl \
  snth schgen simprep vhdl; do
  link="$prefix/libexec/kelt/standin/$name"
  [ -L "$link" ] || { fail "stand-in $name is not installed as a link"; continue; }
  [ "$(readlink "$link")" = kelt-standin ] \
    || fail "stand-in $name points at $(readlink "$link"), not the program beside it"
done
for file in "$prefix"/bin/*; do
  [ "$(basename "$file")" = kelt ] || fail "bin holds more than the program: $file"
done

# Each fixed-size icon is a PNG of its directory's size (the width and height
# are the big-endian words at bytes 16 to 23).
sizes=0
for png in "$prefix"/share/icons/hicolor/*x*/apps/kelt.png; do
  [ -f "$png" ] || continue
  sizes=$((sizes + 1))
  dir=$(basename "$(dirname "$(dirname "$png")")")
  # shellcheck disable=SC2046 # the eight byte values, one argument each
  set -- $(od -An -tu1 -j16 -N8 "$png")
  width=$(( ($1 << 24) + ($2 << 16) + ($3 << 8) + $4 ))
  height=$(( ($5 << 24) + ($6 << 16) + ($7 << 8) + $8 ))
  [ "${width}x${height}" = "$dir" ] || fail "icon in $dir is ${width}x${height}"
done
if command -v rsvg-convert >/dev/null 2>&1; then
  [ "$sizes" -ge 6 ] || fail "only $sizes fixed icon sizes installed"
fi

# The checkers' verdicts.
desktop-file-validate "$prefix/share/applications/kelt.desktop" \
  || fail "desktop-file-validate rejects kelt.desktop"
grep -qx 'Categories=Development;Electronics;' "$prefix/share/applications/kelt.desktop" \
  || fail "kelt.desktop is not in Development and Electronics"
appstream-util validate-relax --nonet "$prefix/share/metainfo/org.kelt.kelt.metainfo.xml" \
  || fail "appstream-util rejects the metainfo"
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.kelt.kelt.metainfo.xml" \
    || fail "appstreamcli rejects the metainfo"
fi
# The manual page as lintian reads it: any groff warning is a fault.
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/share/man/man1/kelt.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
page=$(MANWIDTH=200 man -l "$prefix/share/man/man1/kelt.1.gz" 2>/dev/null)
for text in --debug --help --version SDIR KDEV KDEVEPLD PATH KELT.INI \
  "$prefix/share/kelt" "$prefix/libexec/kelt/standin/"; do
  printf '%s' "$page" | grep -qF -- "$text" || fail "the manual page does not mention $text"
done

# The installed program answers without a display.
"$prefix/bin/kelt" --version | grep -q '^kelt ' || fail "kelt --version"
"$prefix/bin/kelt" --help | grep -q -- '--debug' || fail "kelt --help"

[ "$status" -eq 0 ] && echo "installed tree complete"
exit "$status"
