#!/bin/sh
# The include check on small source trees: a tree that keeps the floors
# passes; each row adds files that break one rule and must fail with the
# message that names it.
#
#   check_layers.sh CHECK_LAYERS_SCRIPT
set -eu
check=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

# put TREE PATH INCLUDE... : a source file including the given files.
put() {
  tree=$1
  path=$2
  shift 2
  mkdir -p "$tree/$(dirname "$path")"
  : >"$tree/$path"
  for inc in "$@"; do
    echo "#include \"$inc\"" >>"$tree/$path"
  done
}

# A tree every rule allows: each floor on the ones below, implementation on
# synthesis, the features on the flow model, both front ends on the
# features, app on everything.
base() {
  tree=$1
  put "$tree" core/Ground.h
  put "$tree" core/Ground.cpp Ground.h
  put "$tree" cache/Store.h core/Ground.h
  put "$tree" platform/Box.h core/Ground.h
  put "$tree" project/Status.h core/Ground.h
  put "$tree" ui/Window.h core/Ground.h
  put "$tree" dialogs/Browse.h project/Status.h platform/Box.h ui/Window.h
  put "$tree" entry/Entry.h dialogs/Browse.h
  put "$tree" simulate/Sim.h project/Status.h
  put "$tree" synth/Syn.h core/Ground.h
  put "$tree" implement/Impl.h synth/Syn.h dialogs/Browse.h
  put "$tree" verify/Checks.h entry/Entry.h
  put "$tree" record/Runs.h core/Ground.h
  put "$tree" flow/Model.h implement/Impl.h verify/Checks.h record/Runs.h
  put "$tree" update/Plan.h flow/Model.h
  put "$tree" explore/Variants.h flow/Model.h
  put "$tree" cli/Run.h update/Plan.h explore/Variants.h simulate/Sim.h
  put "$tree" shell/Main.h update/Plan.h explore/Variants.h
  put "$tree" app/main.cpp cli/Run.h shell/Main.h
  # Not a floor: never checked.
  put "$tree" tests/AnyTest.cpp shell/Main.h app/main.cpp
}

# Each row: name | expected message (empty: must pass) | files "path:inc,inc"
rows='
KeptFloorsPass||
GroundIncludesProject|core/Up.h:1: includes project/Status.h, which is not below core/|core/Up.h:project/Status.h
CacheStandsOnCoreOnly|cache/Up.h:1: includes project/Status.h, which is not below cache/|cache/Up.h:project/Status.h
GroundIncludesCache|core/Up.h:1: includes cache/Store.h, which is not below core/|core/Up.h:cache/Store.h
UiStandsOnCoreOnly|ui/Up.h:1: includes project/Status.h, which is not below ui/|ui/Up.h:project/Status.h
DialogsBelowSubsystems|dialogs/Up.h:1: includes entry/Entry.h, which is not below dialogs/|dialogs/Up.h:entry/Entry.h
SiblingSubsystems|simulate/Side.h:1: includes entry/Entry.h, but simulate/ may not use the entry/ subsystem|simulate/Side.h:entry/Entry.h
SynthesisDoesNotUseImplementation|synth/Back.h:1: includes implement/Impl.h, but synth/ may not use the implement/ subsystem|synth/Back.h:implement/Impl.h
FlowModelBelowFrontEnds|flow/Up.h:1: includes cli/Run.h, which is not below flow/|flow/Up.h:cli/Run.h
FrontEndsArePeers|cli/Side.h:1: includes shell/Main.h, which is not below cli/|cli/Side.h:shell/Main.h
ShellBelowApp|shell/Up.h:1: includes app/main.cpp, which is not below shell/|shell/Up.h:app/main.cpp
MissingFileBeside|entry/Lost.cpp:1: includes Gone.h without its folder|entry/Lost.cpp:Gone.h
FilesInACircle|includes between files go round in a circle:|core/A.h:B.h core/B.h:A.h
FoldersInACircle|includes between folders go round in a circle:|synth/Back.h:implement/Impl.h
UnitsInACircle|includes between units go round in a circle:|core/A.h core/B.h core/A.cpp:A.h,B.h core/B.cpp:B.h,A.h
RecordBelowTheFlowModel|record/Up.h:1: includes flow/Model.h, which is not below record/|record/Up.h:flow/Model.h
FlowModelBelowFeatures|flow/Up.h:1: includes update/Plan.h, which is not below flow/|flow/Up.h:update/Plan.h
FeaturesArePeers|explore/Side.h:1: includes update/Plan.h, which is not below explore/|explore/Side.h:update/Plan.h
VerificationBelowTheFlowModel|verify/Up.h:1: includes flow/Model.h, which is not below verify/|verify/Up.h:flow/Model.h
'

echo "$rows" | while IFS='|' read -r name expected files; do
  [ -n "$name" ] || continue
  tree="$work/$name"
  base "$tree"
  for spec in $files; do
    path=${spec%%:*}
    incs=$(echo "${spec#*:}" | tr ',' ' ')
    # shellcheck disable=SC2086
    put "$tree" "$path" $incs
  done
  if sh "$check" "$tree" >"$work/$name.out" 2>&1; then
    [ -z "$expected" ] || fail "$name: passed, expected: $expected"
  else
    if [ -z "$expected" ]; then
      fail "$name: failed: $(cat "$work/$name.out")"
    elif ! grep -qF "$expected" "$work/$name.out"; then
      fail "$name: expected '$expected', got: $(cat "$work/$name.out")"
    fi
  fi
  echo "$status" >"$work/status"
done

[ -f "$work/status" ] && status=$(tail -n1 "$work/status")
[ "$status" -eq 0 ] && echo "every row as expected"
exit "$status"
