#!/usr/bin/env bash
# Builds the Guitar Pro readers with clang under the address and undefined-
# behaviour sanitizers, runs their unit tests (tests/tab, the tool test left
# out), then fuzzes the binary readers and the score readers with libFuzzer
# from the Guitar Pro fixtures, SECONDS each.
#   fuzz/run-tab-fuzz.sh [SECONDS=60] [BUILD_DIR=build/tab-fuzz]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_TO_RUN="${1:-60}"
OUT="${2:-$ROOT/build/tab-fuzz}"
DATA="$ROOT/../shared/testdata/guitarpro"
JUCE_MODULES="${JUCE_MODULES:-/usr/share/juce/modules}"
mkdir -p "$OUT/corpus"

FLAGS=(-std=c++20 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=undefined
       -I"$ROOT" -I"$ROOT/tests" -I"$JUCE_MODULES"
       -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 -DJUCE_STANDALONE_APPLICATION=1
       -DJUCE_USE_CURL=0 -DJUCE_WEB_BROWSER=0 -DNDEBUG=1)
LIBS=(-lz -lpthread -ldl)

if [ ! -f "$OUT/juce_core.o" ]; then
    clang++ "${FLAGS[@]}" -fsanitize=fuzzer-no-link -c "$JUCE_MODULES/juce_core/juce_core.cpp" -o "$OUT/juce_core.o"
fi

# The readers and the song model only: the tab player and its modules need the
# engine, the riff player and the parameters, and so do their tests, the
# loader's tests (they also run the tabdump tool) and the tool test.
READERS=()
for f in "$ROOT"/tab/*.cpp; do
    grep -q 'ZnTabPlayer\|ZnTabModule\|ZnTabEngineLink' "$f" || READERS+=("$f")
done
TESTS=()
for f in "$ROOT"/tests/tab/*.cpp; do
    grep -q 'ZnTabPlayer\|ZnTabModule\|TabPlayerFixture\|TORVELL_TABDUMP_PATH\|ZnTabLoader' "$f" || TESTS+=("$f")
done
clang++ "${FLAGS[@]}" -DTORVELL_SOURCE_DIR="\"$ROOT\"" "${READERS[@]}" "$ROOT/engine/ZnSafeXml.cpp" "${TESTS[@]}" "$OUT/juce_core.o" \
    -lgtest -lgtest_main "${LIBS[@]}" -o "$OUT/tab-tests"
"$OUT/tab-tests"

clang++ "${FLAGS[@]}" -fsanitize=fuzzer "${READERS[@]}" "$ROOT/engine/ZnSafeXml.cpp" "$ROOT/fuzz/ZnTabReaderFuzz.cpp" "$OUT/juce_core.o" \
    "${LIBS[@]}" -o "$OUT/tab-fuzz"
if [ -d "$DATA" ]; then
    cp "$DATA"/*.gp3 "$DATA"/*.gp4 "$DATA"/*.gp5 "$OUT/corpus/" 2>/dev/null || true
fi
"$OUT/tab-fuzz" -artifact_prefix="$OUT/" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -rss_limit_mb=1024 \
    -timeout=5 "$OUT/corpus"

mkdir -p "$OUT/score-corpus"
clang++ "${FLAGS[@]}" -fsanitize=fuzzer "${READERS[@]}" "$ROOT/engine/ZnSafeXml.cpp" \
    "$ROOT/fuzz/ZnScoreReaderFuzz.cpp" "$OUT/juce_core.o" "${LIBS[@]}" -o "$OUT/score-fuzz"
if [ -d "$DATA" ]; then
    cp "$DATA"/*.gpx "$DATA"/*.gp "$OUT/score-corpus/" 2>/dev/null || true
fi
"$OUT/score-fuzz" -artifact_prefix="$OUT/score-" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 \
    -rss_limit_mb=1024 -timeout=5 "$OUT/score-corpus"
