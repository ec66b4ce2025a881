#!/bin/sh
# Fails when an #include "..." points up the floors of the source tree:
#   core/                                   includes nothing of ours
#   platform/, project/, ui/                the ground floor only
#   entry/, implement/, simulate/, synth/   the floors below and each other
#   flow/                                   everything below the shell
#   shell/, app/                            everything
# An include without a folder names a file beside the includer and must exist
# there. Tests, benchmarks, stand-in tools and tools are not checked.
set -eu
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

allowed() {
  case $1 in
  core) echo "core" ;;
  platform | project | ui) echo "core $1" ;;
  entry | implement | simulate | synth)
    echo "core platform project ui entry implement simulate synth" ;;
  flow) echo "core platform project ui entry implement simulate synth flow" ;;
  *) echo "*" ;;
  esac
}

report() {
for floor in core platform project ui entry implement simulate synth flow shell app; do
  [ -d "$floor" ] || continue
  ok=$(allowed "$floor")
  for file in $(find "$floor" -name '*.cpp' -o -name '*.h' -o -name '*.inl'); do
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
      sed 's/^\([0-9]*\):.*include[[:space:]]*"\([^"]*\)".*/\1 \2/' |
      while read -r line target; do
        case $target in
        */*)
          top=${target%%/*}
          if [ "$ok" != "*" ]; then
            case " $ok " in
            *" $top "*) ;;
            *)
              echo "$file:$line: includes $target, which is above $floor/"
              ;;
            esac
          fi
          ;;
        *)
          if [ ! -f "$(dirname "$file")/$target" ]; then
            echo "$file:$line: includes $target without its folder"
          fi
          ;;
        esac
      done
  done
done
}

found=$(report)
[ -z "$found" ] && exit 0
echo "$found"
exit 1
