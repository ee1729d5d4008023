#!/usr/bin/env bash
# Checks that the product folders stay layers: a folder may include only
# folders below it, never a sibling at its own level or one above.
#
#   tools/check-layers.sh [ROOT]
#
# Prints one line per wrong-way include ("file:line: includes X (layer A may
# not use layer B)") and exits 1 when there is any, 0 when the tree is clean.
# The build runs it before compiling, and the suite runs it on a tree with a
# planted wrong-way include. tests/, tools/, bench/ and fuzz/ sit above every
# layer and may include anything.
set -euo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# Bottom to top. Folders on one line share a level and may not use each other.
layers=(
    "resources"
    "foundation"
    "dsp"
    "engine"
    "riffbox"
    "tab"
    "presets"
    "parameters"
    "plugin"
    "ui"
    "fxui settings"
    "editor"
)

declare -A level=()
for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do
        level[$folder]=$i
    done
done

if [ ! -d "$root" ]; then
    echo "check-layers: no folder $root" >&2
    exit 2
fi

levels=""
for folder in "${!level[@]}"; do
    levels="$levels $folder=${level[$folder]}"
done

folders=()
for folder in ${layers[@]}; do
    [ -d "$root/$folder" ] && folders+=("$root/$folder")
done
[ ${#folders[@]} -gt 0 ] || exit 0

# grep prints "path:line:text"; awk judges each include against the levels.
grep -rnE --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.inl' \
     '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${folders[@]}" |
awk -v root="$root/" -v levels="$levels" '
    BEGIN {
        n = split(levels, pairs, " ")
        for (i = 1; i <= n; ++i) { split(pairs[i], kv, "="); level[kv[1]] = kv[2] }
        status = 0
    }
    {
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        line = rest; sub(/:.*/, "", line)
        text = substr(rest, length(line) + 2)
        if (!match(text, /"[^"]*"/)) next
        target = substr(text, RSTART + 1, RLENGTH - 2)
        rel = substr(file, length(root) + 1)
        folder = rel; sub(/\/.*/, "", folder)
        if (target ~ /(^|\/)\.\.\//) {
            print rel ":" line ": includes " target " (a path out of its folder; name the folder instead)"
            status = 1; next
        }
        if (index(target, "/") == 0) next                  # a file beside it
        used = target; sub(/\/.*/, "", used)
        if (used == folder) next
        if (!(used in level)) {
            if (used ~ /^(tests|tools|bench|fuzz)$/) {
                print rel ":" line ": includes " target " (product code may not use " used "/)"
                status = 1
            }
            next                                          # a library path such as juce_core/...
        }
        if (level[used] + 0 >= level[folder] + 0) {
            print rel ":" line ": includes " target " (layer " folder "/ may not use " used "/)"
            status = 1
        }
    }
    END { exit status }'
