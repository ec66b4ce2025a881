#!/bin/sh
# Restoring a step's products from the result cache against copying them
# and hashing the copies: eight files of MB/8 each (default 1 GB in all),
# restored from the local store and from the test nginx on loopback
# (tests/support/nginx-cache.sh), beside `cp` + `sha256sum` of the same
# files in the same run. The page cache is warm for all three.
#
#   bench/cache-restore-bench.sh [build-dir] [work-dir] [MB]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
work=${2:-$(mktemp -d)}
mb=${3:-1024}
bench="$build/bench/kelt_cache_restore_bench"
[ -x "$bench" ] || {
  echo "build $bench first" >&2
  exit 2
}
mkdir -p "$work/src"
trap 'sh "$here/../tests/support/nginx-cache.sh" stop "$work/nginx" >/dev/null 2>&1 || true; rm -rf "$work/src" "$work/cp" "$work/local" "$work/out-local" "$work/out-http" "$work/nginx"' EXIT

each=$((mb / 8))
files=""
for i in 1 2 3 4 5 6 7 8; do
  head -c "$((each * 1024 * 1024))" /dev/urandom >"$work/src/product$i.bin"
  files="$files $work/src/product$i.bin"
done
# Warm the page cache for everyone alike.
cat $files >/dev/null

now() { date +%s.%N; }

mkdir -p "$work/cp"
start=$(now)
# shellcheck disable=SC2086
cp $files "$work/cp/"
sha256sum "$work"/cp/* >/dev/null
baseline=$(echo "$(now) - $start" | bc)

# shellcheck disable=SC2086
local_line=$("$bench" local "$work/local" - "$work/out-local" $files)

url=$(sh "$here/../tests/support/nginx-cache.sh" start "$work/nginx" | sed -n 's/^URL=//p')
# shellcheck disable=SC2086
http_line=$("$bench" http "${url}basic/bench/" "$work/nginx/basic-credentials" \
  "$work/out-http" $files)

restore() { echo "$1" | sed 's/.*restore //'; }
put() { echo "$1" | sed 's/put \([^ ]*\).*/\1/'; }
printf '%-34s %8s %8s\n' "$mb MB in 8 files" "seconds" "beyond"
printf '%-34s %8.3f\n' "cp + sha256sum" "$baseline"
printf '%-34s %8.3f %8.3f\n' "restore from the local store" \
  "$(restore "$local_line")" "$(echo "$(restore "$local_line") - $baseline" | bc)"
printf '%-34s %8.3f %8.3f\n' "restore from nginx on loopback" \
  "$(restore "$http_line")" "$(echo "$(restore "$http_line") - $baseline" | bc)"
printf '%-34s %8.3f\n' "(store into the local store)" "$(put "$local_line")"
printf '%-34s %8.3f\n' "(upload to nginx)" "$(put "$http_line")"
