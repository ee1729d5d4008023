#!/usr/bin/env bash
# Lays out a fresh data root for Torvell:
#   ROOT/Olvar Sound/{Riffs/Bass, Tabs/Bass}
#   ROOT/Olvar Sound/QEL/{Configs, Localisation, Presets, Tune}
# with the settings files, the translation files, the factory riffs and the
# instrument folder.
# Settings files that already exist are left alone, so running it again never
# loses a user's settings.
#
# With --instrument-tool TOOL (or TORVELL_MAKE_INSTRUMENT=TOOL), TOOL (the
# make-demo-instrument binary) writes the demo instrument into the instrument
# folder, and "InstDir", "NumComs" and "HasCmInst" are set to match the
# databases it wrote, in new and existing settings files alike.
#
# With --presets-tool TOOL (or TORVELL_MAKE_PRESETS=TOOL), TOOL (the
# torvell-factory-presets binary) writes our factory presets and the default
# tuning file; files that already exist are kept.
#
# usage: tools/install-data.sh ROOT [INSTRUMENT_DIR] [--instrument-tool TOOL] [--presets-tool TOOL]
set -euo pipefail

usage() { echo "usage: $0 ROOT [INSTRUMENT_DIR] [--instrument-tool TOOL] [--presets-tool TOOL]" >&2; }
tool="${TORVELL_MAKE_INSTRUMENT:-}"
presets_tool="${TORVELL_MAKE_PRESETS:-}"
positional=()
while [ $# -gt 0 ]; do
    case "$1" in
        --help) usage; exit 0 ;;
        --instrument-tool)
            [ $# -ge 2 ] || { usage; exit 2; }
            tool="$2"; shift 2 ;;
        --presets-tool)
            [ $# -ge 2 ] || { usage; exit 2; }
            presets_tool="$2"; shift 2 ;;
        -*) echo "install-data.sh: unknown option $1" >&2; exit 2 ;;
        *) positional+=("$1"); shift ;;
    esac
done
if [ ${#positional[@]} -lt 1 ] || [ ${#positional[@]} -gt 2 ]; then
    usage
    exit 2
fi
set -- "${positional[@]}"
if [ -n "$tool" ] && [ ! -x "$tool" ]; then
    echo "install-data.sh: instrument tool not found: $tool" >&2
    exit 2
fi
if [ -n "$presets_tool" ] && [ ! -x "$presets_tool" ]; then
    echo "install-data.sh: presets tool not found: $presets_tool" >&2
    exit 2
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
resources="$here/../resources/data"
root="$(realpath -m "$1")"
maker="$root/Olvar Sound"
product="$maker/QEL"
instdir="${2:-$product/Instrument}"
instdir="$(realpath -m "$instdir")"
numcoms="${TORVELL_NUMCOMS:-0}"
hascm="${TORVELL_HASCMINST:-0}"
# The product version, written once: the project version in CMakeLists.txt.
version="$(sed -n 's/^project(Torvell VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$here/../CMakeLists.txt")"
if [ -z "$version" ]; then
    echo "install-data.sh: no project version found in $here/../CMakeLists.txt" >&2
    exit 2
fi

mkdir -p "$maker/Riffs/Bass" "$maker/Tabs/Bass" \
         "$maker/FX/Compressor" "$maker/FX/Echo" "$maker/FX/EQ" "$maker/FX/Reverb" \
         "$product/Configs" "$product/Localisation" "$product/Presets" "$product/Tune" \
         "$instdir"

# Escapes the five XML special characters of a value. The replacements are
# quoted: unquoted, bash 5.2 reads "&" in them as the matched text.
xml_escape() {
    local s="$1"
    s="${s//&/'&amp;'}"; s="${s//</'&lt;'}"; s="${s//>/'&gt;'}"; s="${s//\"/'&quot;'}"; s="${s//\'/'&apos;'}"
    printf '%s' "$s"
}

# Writes a settings file from "key<TAB>value" lines on standard input
# (one awk for the whole file: a subshell per value made this the slowest
# step of a fresh root).
write_plist() {
    local target="$1"
    if [ -e "$target" ]; then
        echo "kept existing $target"
        cat > /dev/null
        return
    fi
    local tmp
    tmp="$(mktemp "$target.XXXXXX")"
    awk '
        function esc(s) {
            gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s)
            gsub(/"/, "\\&quot;", s); gsub(/\047/, "\\&apos;", s)
            return s
        }
        BEGIN { printf "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<plist version=\"1.0\">\n  <dict>\n" }
        {
            tab = index($0, "\t")
            key = tab ? substr($0, 1, tab - 1) : $0
            value = tab ? substr($0, tab + 1) : ""
            sub(/^\t+/, "", value); sub(/\t+$/, "", value)
            if (key != "")
                printf "    <key>%s</key>\n    <string>%s</string>\n", esc(key), esc(value)
        }
        END { printf "  </dict>\n</plist>\n" }' > "$tmp"
    mv "$tmp" "$target"
    echo "wrote $target"
}

# Sets key to value in an existing settings file (temporary file, then rename).
set_plist_key() {
    local target="$1" key="$2" value="$3" tmp
    tmp="$(mktemp "$target.XXXXXX")"
    KEY="$(xml_escape "$key")" VALUE="$(xml_escape "$value")" awk '
        BEGIN { key = "<key>" ENVIRON["KEY"] "</key>"; done = 0; want = 0 }
        want && /<string>/ {
            match($0, /^[ \t]*/)
            $0 = substr($0, 1, RLENGTH) "<string>" ENVIRON["VALUE"] "</string>"; want = 0; done = 1
        }
        index($0, key) && !done { want = 1 }
        /<\/dict>/ && !done {
            print "    " key; print "    <string>" ENVIRON["VALUE"] "</string>"; done = 1
        }
        { print }' "$target" > "$tmp"
    mv "$tmp" "$target"
}

if [ -n "$tool" ]; then
    "$tool" "$instdir" ${TORVELL_INSTRUMENT_SEED:+--seed "$TORVELL_INSTRUMENT_SEED"}
    numcoms=$(find "$instdir" -maxdepth 1 -name 'QELFgVaz*_DBConfig.cf' | wc -l)
    hascm=0
    if [ -f "$instdir/QELCm_DBConfig.cf" ]; then hascm=1; fi
fi

# Folder values may hold any character but a newline; substitute them literally.
awk -v numcoms="$numcoms" -v hascm="$hascm" -v version="$version" -v maker="$maker" -v product="$product" '
    { gsub(/@NUMCOMS@/, numcoms); gsub(/@HASCMINST@/, hascm); gsub(/@VERSION@/, version);
      i = index($0, "@MAKER@");   if (i) $0 = substr($0, 1, i - 1) maker   substr($0, i + 7);
      i = index($0, "@PRODUCT@"); if (i) $0 = substr($0, 1, i - 1) product substr($0, i + 9);
      print }' "$resources/info.settings" \
    | write_plist "$product/Configs/var.edivuzovud.QEL.info.plist"
printf 'InstDir\t%s\n' "$instdir" | write_plist "$product/Configs/var.edivuzovud.QEL.inst.plist"

if [ -n "$tool" ]; then
    set_plist_key "$product/Configs/var.edivuzovud.QEL.info.plist" NumComs "$numcoms"
    set_plist_key "$product/Configs/var.edivuzovud.QEL.info.plist" HasCmInst "$hascm"
    set_plist_key "$product/Configs/var.edivuzovud.QEL.inst.plist" InstDir "$instdir"
    echo "demo instrument in $instdir (NumComs $numcoms, HasCmInst $hascm)"
fi

# Factory riffs; a riff the user already has under the same name is kept.
for riff in "$resources/../riffs/"*.briff; do
    [ -e "$maker/Riffs/Bass/$(basename "$riff")" ] || cp "$riff" "$maker/Riffs/Bass/"
done

# Factory presets and the default tuning file; the tool keeps existing files.
if [ -n "$presets_tool" ]; then
    "$presets_tool" "$root"
fi

cp "$resources/Translation_EN.txt" "$product/Localisation/Translation_EN.txt"
# The Chinese file starts out with the English texts under its own header.
{ printf 'language: Chinese\ncountries: cn zh tw hk\n'; tail -n +3 "$resources/Translation_EN.txt"; } \
    > "$product/Localisation/Translation_CN.txt"
echo "data root ready: $root"
