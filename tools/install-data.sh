#!/usr/bin/env bash
# Lays out a fresh data root for Torvell:
#   ROOT/Olvar Sound/{Riffs/Bass, Tabs/Bass}
#   ROOT/Olvar Sound/QEL/{Configs, Localisation, Presets, Tune}
# with the settings files, the translation files and the instrument folder. Settings files that already exist are left alone, so running it
# again never loses a user's settings.
#
# usage: tools/install-data.sh ROOT [INSTRUMENT_DIR]
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ "$1" = "--help" ]; then
    echo "usage: $0 ROOT [INSTRUMENT_DIR]" >&2
    [ "${1:-}" = "--help" ] && exit 0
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

mkdir -p "$maker/Riffs/Bass" "$maker/Tabs/Bass" \
         "$maker/FX/Compressor" "$maker/FX/Echo" "$maker/FX/EQ" "$maker/FX/Reverb" \
         "$product/Configs" "$product/Localisation" "$product/Presets" "$product/Tune" \
         "$instdir"

# Escapes the five XML special characters of a value.
xml_escape() {
    local s="$1"
    s="${s//&/&amp;}"; s="${s//</&lt;}"; s="${s//>/&gt;}"; s="${s//\"/&quot;}"; s="${s//\'/&apos;}"
    printf '%s' "$s"
}

# Writes a settings file from "key<TAB>value" lines on standard input.
write_plist() {
    local target="$1"
    if [ -e "$target" ]; then
        echo "kept existing $target"
        cat > /dev/null
        return
    fi
    local tmp
    tmp="$(mktemp "$target.XXXXXX")"
    {
        printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<plist version="1.0">\n  <dict>\n'
        while IFS=$'\t' read -r key value; do
            [ -z "$key" ] && continue
            printf '    <key>%s</key>\n    <string>%s</string>\n' "$(xml_escape "$key")" "$(xml_escape "$value")"
        done
        printf '  </dict>\n</plist>\n'
    } > "$tmp"
    mv "$tmp" "$target"
    echo "wrote $target"
}

# Folder values may hold any character but a newline; substitute them literally.
awk -v numcoms="$numcoms" -v hascm="$hascm" -v maker="$maker" -v product="$product" '
    { gsub(/@NUMCOMS@/, numcoms); gsub(/@HASCMINST@/, hascm);
      i = index($0, "@MAKER@");   if (i) $0 = substr($0, 1, i - 1) maker   substr($0, i + 7);
      i = index($0, "@PRODUCT@"); if (i) $0 = substr($0, 1, i - 1) product substr($0, i + 9);
      print }' "$resources/info.settings" \
    | write_plist "$product/Configs/var.edivuzovud.QEL.info.plist"
printf 'InstDir\t%s\n' "$instdir" | write_plist "$product/Configs/var.edivuzovud.QEL.inst.plist"

# Factory riffs; a riff the user already has under the same name is kept.
for riff in "$resources/../riffs/"*.briff; do
    [ -e "$maker/Riffs/Bass/$(basename "$riff")" ] || cp "$riff" "$maker/Riffs/Bass/"
done

cp "$resources/Translation_EN.txt" "$product/Localisation/Translation_EN.txt"
# The Chinese file starts out with the English texts under its own header.
{ printf 'language: Chinese\ncountries: cn zh tw hk\n'; tail -n +3 "$resources/Translation_EN.txt"; } \
    > "$product/Localisation/Translation_CN.txt"
echo "data root ready: $root"
