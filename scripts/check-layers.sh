#!/bin/sh
# Fails when an #include "..." goes against the floors of the source tree,
# when the includes between folders, between files or between units (a
# header with its source) go round in a circle, or
# when the subsystem order below names a use that points up. The floors,
# bottom up, and what each may include besides itself:
#   core/                          nothing of ours
#   cache/                         core/ (the result cache's stores)
#   platform/, project/, ui/       core/
#   dialogs/                       core/, platform/, project/, ui/
#   entry/ simulate/ synth/        the floors above, and of the other
#     implement/                   subsystems only what `subsystem_uses` names
#   verify/                        everything below (the start-up checks that
#                                  both front ends run)
#   steps/                         the floors up to the subsystems (the
#                                  steps that run without a dialog, which
#                                  both front ends run)
#   record/                        core/ (what is known about past runs and
#                                  the files they read and made)
#   observe/                       core/ (the observer program, which links
#                                  the access list only)
#   flow/                          everything below
#   update/, explore/, provenance/ everything below (features beyond the
#                                  chart: none includes another)
#   rebuild/                       everything below and explore/ (its
#                                  scratch copies are an exploration's)
#   resultcache/                   everything below and provenance/ (the
#                                  key names tool programs as statements do)
#   cli/, shell/                   everything below (peers: neither includes
#                                  the other)
#   app/                           everything
# An include without a folder names a file beside the includer and must exist
# there. Tests, benchmarks, stand-in tools and tools are not checked.
set -eu
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The subsystems in their order: one may use only subsystems before it, and
# only those named here, where its step really runs the other's
# (implementation runs synthesis).
subsystems="entry simulate synth implement"
subsystem_uses() {
  case $1 in
  implement) echo "synth" ;;
  *) echo "" ;;
  esac
}

below_subsystems="core cache platform project ui dialogs"
features="update explore rebuild provenance resultcache"
floors="$below_subsystems $subsystems verify steps record observe flow $features cli shell app"

is_subsystem() {
  case " $subsystems " in
  *" $1 "*) return 0 ;;
  *) return 1 ;;
  esac
}

allowed() {
  case $1 in
  core) echo "core" ;;
  cache) echo "core cache" ;;
  platform | project | ui) echo "core $1" ;;
  dialogs) echo "$below_subsystems" ;;
  verify) echo "$below_subsystems $subsystems verify" ;;
  steps) echo "$below_subsystems $subsystems steps" ;;
  record) echo "core record" ;;
  observe) echo "core observe" ;;
  flow) echo "$below_subsystems $subsystems verify steps record flow" ;;
  update | explore | provenance) echo "$below_subsystems $subsystems verify steps record flow $1" ;;
  rebuild) echo "$below_subsystems $subsystems verify steps record flow explore rebuild" ;;
  resultcache) echo "$below_subsystems $subsystems verify steps record flow provenance resultcache" ;;
  cli | shell) echo "$below_subsystems $subsystems verify steps record flow $features $1" ;;
  app) echo "$floors" ;;
  *)
    if is_subsystem "$1"; then
      echo "$below_subsystems $1 $(subsystem_uses "$1")"
    fi
    ;;
  esac
}

# Every use a subsystem is given must point to a subsystem before it.
order_report() {
  earlier=""
  for sub in $subsystems; do
    for used in $(subsystem_uses "$sub"); do
      case " $earlier " in
      *" $used "*) ;;
      *) echo "check-layers.sh: $sub may use $used, which is not before it in the subsystem order" ;;
      esac
    done
    earlier="$earlier $sub"
  done
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/folders"
: >"$work/files"

report() {
  for floor in $floors; do
    [ -d "$floor" ] || continue
    ok=$(allowed "$floor")
    for file in $(find "$floor" -name '*.cpp' -o -name '*.h' -o -name '*.inl'); do
      echo "$file $file" >>"$work/files"
      grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
        sed 's/^\([0-9]*\):.*include[[:space:]]*"\([^"]*\)".*/\1 \2/' |
        while read -r line target; do
          case $target in
          */*)
            top=${target%%/*}
            echo "$floor $top" >>"$work/folders"
            [ -f "$target" ] && echo "$file $target" >>"$work/files"
            case " $ok " in
            *" $top "*) ;;
            *)
              if is_subsystem "$floor" && is_subsystem "$top"; then
                echo "$file:$line: includes $target, but $floor/ may not use the $top/ subsystem"
              else
                echo "$file:$line: includes $target, which is not below $floor/"
              fi
              ;;
            esac
            ;;
          *)
            beside="$(dirname "$file")/$target"
            if [ -f "$beside" ]; then
              echo "$file $beside" >>"$work/files"
            else
              echo "$file:$line: includes $target without its folder"
            fi
            ;;
          esac
        done
    done
  done
}

# tsort names the members of a circle on standard error.
cycle_report() {
  what=$1
  edges=$2
  if ! tsort "$edges" >/dev/null 2>"$work/loop"; then
    echo "includes between $what go round in a circle:"
    sed -n 's/^tsort: \([^:]*\)$/  \1/p' "$work/loop"
  fi
}

# A header and its source are one unit: two units that include each other
# (a.cpp includes b.h, b.cpp includes a.h) are a circle as well.
units() {
  sed 's/\.\(h\|cpp\|inl\)\( \|$\)/\2/g' "$work/files" >"$work/units"
}

found=$(
  order_report
  report
  cycle_report folders "$work/folders"
  cycle_report files "$work/files"
  units
  cycle_report units "$work/units"
)
[ -z "$found" ] && exit 0
echo "$found"
exit 1
