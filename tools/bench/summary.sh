#!/usr/bin/env bash
# The speed figures side by side: make bench runs this after the benchmarks.
#
#   summary.sh --bench-json FILE [--host HOST --bundle BUNDLE --data-root DIR]
#              [--midi FILE] [--seconds S=60] [--runs N=5] [--soundfont SF2] [--work DIR]
#
# (a) and (b) are read from torvell_bench's JSON output (--benchmark_out).
# (c) runs torvell-host N times for 0.1 s of audio with a note at 0 s (offline,
#     demo instrument in the data root): the median of its JSON's
#     "first_sound_ms" and the median wall time of the whole process.
# (d) renders the MIDI file (S seconds long) N times through torvell-host
#     (default state, 48 kHz, WAV out) and through fluidsynth with the
#     SoundFont (reverb and chorus at their defaults), interleaved, each timed
#     as a whole process; the ratio of the medians.
# A figure that cannot be had (benchmark not built in, field not reported,
# tool or file missing, a run failed) is printed as n/a; the script then
# still exits 0. Prints one table; bad arguments exit 2.
set -u
export LC_ALL=C   # decimal points in EPOCHREALTIME, printf and sort

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bench_json="" host="" bundle="" data_root="" midi="" seconds=60 runs=5 work=""
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2

usage() { sed -n '4,5p' "${BASH_SOURCE[0]}" | sed 's/^# //'; }
while [ $# -gt 0 ]; do
    case "$1" in --help|-h) usage; exit 0 ;; esac
    [ $# -ge 2 ] || { echo "summary.sh: error: $1 needs a value" >&2; usage >&2; exit 2; }
    case "$1" in
        --bench-json) bench_json=$2 ;;
        --host) host=$2 ;;
        --bundle) bundle=$2 ;;
        --data-root) data_root=$2 ;;
        --midi) midi=$2 ;;
        --seconds) seconds=$2 ;;
        --runs) runs=$2 ;;
        --soundfont) soundfont=$2 ;;
        --work) work=$2 ;;
        *) echo "summary.sh: error: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
    shift 2
done
case "$runs" in ''|*[!0-9]*|0) echo "summary.sh: error: --runs must be a positive whole number" >&2; exit 2 ;; esac

own_work=""
if [ -z "$work" ]; then
    work=$(mktemp -d) || exit 2
    own_work=$work
fi
trap '[ -n "$own_work" ] && rm -rf "$own_work"' EXIT
mkdir -p "$work" || exit 2

# median of the numbers on standard input, one a line; nothing when there are none
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit; if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

counter() {
    [ -f "$bench_json" ] || return 0
    awk -v run="$1" -v counter="$2" -f "$here/benchmark-counter.awk" "$bench_json"
}

# Runs a command with its output to $work/out.txt; prints its wall time in
# seconds, or nothing when it failed.
timed() {
    local start=$EPOCHREALTIME end
    "$@" > "$work/out.txt" 2>&1 || { echo "summary.sh: failed: $*" >&2; tail -n 3 "$work/out.txt" >&2; return 1; }
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

# A JSON number field from the host's last output line, or nothing.
json_field() {
    tail -n 1 "$work/out.txt" | sed -n "s/.*\"$1\": *\(-\{0,1\}[0-9][0-9.eE+-]*\).*/\1/p"
}

rows=()
# row FIGURE VALUE UNIT FORMAT [GOAL]: GOAL is the largest value that meets it.
row() {
    local figure=$1 value=$2 unit=$3 format=$4 goal=${5:-} measured verdict goal_text
    if [ -z "$value" ]; then
        measured="n/a"; verdict=$([ -n "$goal" ] && echo "n/a" || echo "")
    else
        measured="$(printf "$format" "$value") $unit"
        verdict=$([ -n "$goal" ] && awk -v v="$value" -v g="$goal" 'BEGIN { print (v <= g) ? "met" : "not met" }')
    fi
    goal_text=$([ -n "$goal" ] && echo "<= $goal $unit" || echo "-")
    rows+=("$(printf '%-58s  %-20s  %-16s  %s' "$figure" "$measured" "$goal_text" "$verdict")")
}

# (a) streamed voices
for n in 1 16 128; do
    goal=$([ "$n" = 128 ] && echo 5)
    row "(a) streamed voices at 48 kHz: $n, per voice-frame" "$(counter "BM_StreamedVoices/$n" ns_per_voice_frame)" ns "%.2f" "$goal"
done

# (b) the effects rack
for config in default compressor equaliser delay reverb; do
    label=$([ "$config" = default ] && echo "default settings" || echo "$config alone")
    row "(b) effects rack, $label, per second of audio" "$(counter "BM_EffectsRack/$config" ms_per_audio_second)" ms "%.2f"
done

host_ready=""
[ -n "$host" ] && [ -x "$host" ] && [ -e "$bundle" ] && [ -d "$data_root" ] && host_ready=1

# (c) start-up: note at 0 s, 0.1 s of audio
first_sound="" process=""
if [ -n "$host_ready" ]; then
    : > "$work/first.txt"; : > "$work/process.txt"
    for ((i = 0; i < runs; ++i)); do
        t=$(timed "$host" "$bundle" --data-root "$data_root" --note 0:40:100:0.1 --seconds 0.1) || { : > "$work/process.txt"; break; }
        echo "$t" >> "$work/process.txt"
        json_field first_sound_ms >> "$work/first.txt"
    done
    [ "$(wc -l < "$work/first.txt")" = "$runs" ] && first_sound=$(median < "$work/first.txt")
    [ "$(wc -l < "$work/process.txt")" = "$runs" ] && process=$(median < "$work/process.txt")
fi
row "(c) createInstance to end of first sounding block" "$first_sound" ms "%.1f" 150
row "(c) torvell-host process, 0.1 s of audio (median of $runs)" "$process" s "%.3f" 0.3

# (d) the MIDI file through torvell-host and fluidsynth
torvell="" fluid="" ratio=""
if [ -n "$host_ready" ] && [ -f "$midi" ]; then
    have_fluid=""
    command -v fluidsynth > /dev/null && [ -f "$soundfont" ] && have_fluid=1
    [ -n "$have_fluid" ] || echo "summary.sh: no fluidsynth or no $soundfont: its render is n/a" >&2
    : > "$work/torvell.txt"; : > "$work/fluid.txt"
    for ((i = 0; i < runs; ++i)); do
        timed "$host" "$bundle" --data-root "$data_root" --midi "$midi" --tempo 120 --play --seconds "$seconds" \
            --out "$work/torvell.wav" >> "$work/torvell.txt"
        [ -n "$have_fluid" ] && timed fluidsynth -ni -q -F "$work/fluidsynth.wav" -r 48000 "$soundfont" "$midi" >> "$work/fluid.txt"
    done
    [ "$(wc -l < "$work/torvell.txt")" = "$runs" ] && torvell=$(median < "$work/torvell.txt")
    [ "$(wc -l < "$work/fluid.txt")" = "$runs" ] && fluid=$(median < "$work/fluid.txt")
    [ -n "$torvell" ] && [ -n "$fluid" ] && ratio=$(awk -v t="$torvell" -v f="$fluid" 'BEGIN { if (f > 0) print t / f }')
fi
row "(d) ${seconds} s four-voice file: torvell-host (median of $runs)" "$torvell" s "%.2f"
row "(d) ${seconds} s four-voice file: fluidsynth (median of $runs)" "$fluid" s "%.2f"
row "(d) render time ratio torvell-host / fluidsynth" "$ratio" "" "%.2f" 0.5

echo
printf '%-58s  %-20s  %-16s  %s\n' "figure" "measured" "goal" "verdict"
printf '%s\n' "${rows[@]}"
exit 0
