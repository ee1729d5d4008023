# Torvell: everything a newcomer needs, from a fresh Debian 12 machine.
#   make demo          install packages, build, lay out a data root, render the demo
#   make test          install packages, build and run every test
#   make install       plug-in bundle to ~/.vst3, data root to its default place
#   make install-data  lay out the data root only
#   make bench         build and run the benchmarks, a real-time demo render (its late blocks), the
#                      start-up and render timings against fluidsynth, and print the figures side by side
#   make tsan          build the concurrency tests, their layers and the framework with ThreadSanitizer and run them
#                      (TSAN_FILTER; tests/tsan.supp); make test runs it
#   make fuzz          build the fuzz targets with clang and libFuzzer (address and undefined-behaviour
#                      sanitizers) in build-fuzz, replay the kept inputs (fuzz/corpus, fuzz/crashes)
#                      and run each target FUZZ_SECONDS from its corpus in fuzz/corpus
#   make asan-unload   the plug-in and the dlopen runner under AddressSanitizer: 50 cycles of editor,
#                      settings window closed (its fade running) and an unload at once

SHELL := /bin/bash
ROOT := $(abspath .)
BUILD := $(ROOT)/build
# The tests that exercise several threads; every name holds "Concurrent".
TSAN_FILTER ?= *Concurrent*
JOBS ?= $(shell nproc)
# Length of make bench's real-time demo render, in seconds.
BENCH_REALTIME_SECONDS ?= 4
# How often make bench runs each timed process (start-up, the 60 s renders); the median counts.
BENCH_RUNS ?= 5
DEMO_DIR ?= $(ROOT)/demo-out
DEMO_ROOT ?= $(DEMO_DIR)/data-root
# The factory riff and the bass tab the demo renders beside the bass line.
DEMO_RIFF ?= $(ROOT)/resources/riffs/Groove n12 100.briff
# The tab is a Guitar Pro file from outside the repository (the shared test
# data beside the checkout); without it the tab render is skipped.
DEMO_TAB ?= $(ROOT)/../shared/testdata/guitarpro/Demo v5.gp5
# The default data root: TORVELL_DATA_ROOT, else XDG_DATA_HOME, else ~/.local/share.
DATA_ROOT ?= $(or $(TORVELL_DATA_ROOT),$(XDG_DATA_HOME),$(HOME)/.local/share)

PACKAGES := g++ cmake ninja-build pkg-config make ccache juce-modules-source libboost-dev \
            libgtest-dev xvfb xauth fonts-roboto-unhinted fonts-liberation fonts-wqy-microhei \
            libgl-dev libgl1-mesa-dri libxtst-dev libfftw3-dev
BENCH_PACKAGES := libbenchmark-dev fluidsynth fluid-soundfont-gm
FUZZ_PACKAGES := clang libclang-rt-14-dev

export CCACHE_BASEDIR := $(ROOT)
export CCACHE_SLOPPINESS := time_macros

BUNDLE := $(BUILD)/editor/Torvell_artefacts/Release/VST3/Torvell.vst3
HOST := $(BUILD)/tools/torvell-host/torvell-host_artefacts/Release/torvell-host
BASSLINE := $(BUILD)/tools/demo-bassline/torvell-bassline_artefacts/Release/torvell-bassline
WAVE_PICTURE := $(BUILD)/tools/wave-picture/torvell-wave-picture_artefacts/Release/torvell-wave-picture
MAKE_INSTRUMENT := $(BUILD)/tools/demo-instrument/torvell-make-demo-instrument_artefacts/Release/torvell-make-demo-instrument
MAKE_PRESETS := $(BUILD)/tools/factory-presets/torvell-factory-presets_artefacts/Release/torvell-factory-presets
# The sanitizer job: the suites that read untrusted files (tests/foundation,
# engine, tab, presets and the configurator) under AddressSanitizer and
# UndefinedBehaviorSanitizer, built in $(BUILD) from the layers' sanitizer
# builds (cmake/TorvellLayers.cmake).
ASAN_TESTS := $(BUILD)/tests/torvell_asan_suite_artefacts/Release/torvell_asan_suite
# The fuzz build (make fuzz): clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer over JUCE and the layers; one executable per
# target in fuzz/FuzzTargets.cmake. The kept inputs (fuzz/corpus, fuzz/crashes)
# are replayed first by that build's replay runner. Then each target runs
# FUZZ_SECONDS from its committed corpus (fuzz/corpus/<target>); new inputs go to
# build-fuzz/fuzz-out/<target>/corpus, a failing input to build-fuzz/fuzz-out/<target>/.
# An input slower than 5 s, or a process above 2 GB, is a failure too.
FUZZ_BUILD := $(ROOT)/build-fuzz
FUZZ_SECONDS ?= 60
# The largest input libFuzzer makes or reads (users' files reach megabytes: a
# parser that is slower than linear shows only at this size), the time one
# input may take (a quadratic walk over a 1 MB input crosses it) and the memory
# the process may hold.
FUZZ_MAX_LEN ?= 1048576
FUZZ_INPUT_SECONDS ?= 5
FUZZ_RSS_MB ?= 2048
FUZZ_TARGETS := state host-state-split preset riff user-file instrument gp-binary gp-score \
                play-gp-binary play-gp-score play-riff play-state
# The replay of every committed fuzz input (fuzz/corpus, fuzz/crashes) under the
# sanitizers, JUCE included; an input slower than 5 s fails it, named.
FUZZ_REPLAY := $(BUILD)/tests/torvell_fuzz_replay
FUZZ_REPLAY_OPTIONS := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
# The window tests: the editor's (50 open/close cycles with audio running,
# open windows, questions answered after the editor is gone; the main page
# and the fretboard view), the settings window's, the sample editor's, the
# riff page's (note map, page, file operations with their browser and save
# windows, dice window; notes freed under an open bend editor) and the tab
# page's (songs replaced under the shown view, Convert to riff onto an open
# bend editor). They run under Xvfb, and the run without a screen leaves them out.
SANITIZED_WINDOW_TESTS = Editor*:MainPanel*:XRDFretBoard*:SettingsWindow*:SampleEditor*:TabPage*:$(SANITIZED_RIFF_TESTS):$(SANITIZED_PRESET_TESTS)
SANITIZED_RIFF_TESTS = RiffPage*:RiffMap*:RiffFileOperations*:RiffDicePanel*:RiffBrowser*
# With them, the GL host component built and destroyed 50 times on Mesa's
# software renderer (the test itself asks for it: LIBGL_ALWAYS_SOFTWARE=1),
# and detached while its first frame waits for the message thread.
# Leaks inside Mesa and Xlib are suppressed by name in tests/lsan.supp.
SANITIZED_GL_TESTS = OpenGLComponent.RepeatedCreateAndDestroyIsClean:OpenGLComponent.DetachBeforeTheFirstFrameEnds*:$(SANITIZED_WINDOW_TESTS)
# The preset bars, browsers, save dialogs and the tuning bar: questions and
# choosers answered after their dialog, bar or window is gone.
SANITIZED_PRESET_TESTS = PresetBar*:BrowserTest*:GlobalBrowser*:DialogTest*:TreeTest*:TuningBar*
# The plug-in and the dlopen runner under AddressSanitizer and
# UndefinedBehaviorSanitizer (the layers' sanitizer builds and JUCE compiled
# with the same flags), built in $(BUILD) by make asan-unload, and the data
# root they run in (the demo instrument, so that every cycle loads samples).
ASAN_BUNDLE := $(BUILD)/editor/TorvellAsan_artefacts/Release/VST3/Torvell.vst3
ASAN_DLOPEN_RUNNER := $(BUILD)/tools/dlopen-runner/torvell-dlopen-runner-asan_artefacts/Release/torvell-dlopen-runner-asan
ASAN_DATA_ROOT := $(BUILD)/asan-data-root
XVFB := xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX"
# The runs that need no screen (the AddressSanitizer suite's window-less part, the fuzz replay,
# make tsan) name a display no server listens on: with DISPLAY unset the framework falls back to
# ":0.0" and would talk to whatever X server is there (a desktop's, another job's), whose end would
# take the run down. A socket path under the build folder, never created, opens no connection.
NO_DISPLAY := DISPLAY=$(BUILD)/no-x-server/none:0
# The editor pictures: wide enough for the 1320-pixel global preset browser.
XVFB_WIDE := xvfb-run -a -s "-screen 0 1400x1024x24 +extension GLX"

.PHONY: all deps bench-deps configure build test demo install install-data bench tsan fuzz asan-unload clean

all: build

# Installs the Debian packages that are missing; no prompts.
deps:
	@missing=$$(for p in $(PACKAGES) $(EXTRA_PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "installing:" $$missing; \
	    SUDO=$$([ "$$(id -u)" = 0 ] || echo sudo); \
	    $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	    cmake -S $(ROOT) -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS); \
	fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && $(XVFB) ctest --output-on-failure -j $(JOBS)
	cmake --build $(BUILD) -j $(JOBS) --target torvell_asan_suite
	$(NO_DISPLAY) ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    $(ASAN_TESTS) --gtest_filter='-OpenGLComponent.*:$(SANITIZED_WINDOW_TESTS)' --gtest_brief=1
	@# The window tests with the leak check: the runner keeps Mesa's driver loaded after each
	@# test (tests/GLDriverPin.h), so that what it holds at exit is still reachable and a leak
	@# inside it names the module; tests/lsan.supp lists the library leaks that are not ours.
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    LSAN_OPTIONS=suppressions=$(ROOT)/tests/lsan.supp:print_suppressions=0 \
	    $(XVFB) $(ASAN_TESTS) --gtest_filter='$(SANITIZED_GL_TESTS)' --gtest_brief=1
	cmake --build $(BUILD) -j $(JOBS) --target torvell_fuzz_replay
	$(NO_DISPLAY) $(FUZZ_REPLAY_OPTIONS) $(FUZZ_REPLAY)
	$(MAKE) tsan

# 50 cycles in one process of: the sanitized plug-in loaded, its editor opened in a window,
# the settings window opened and closed by the Settings button (its fade-out starts), then
# the editor closed and the plug-in unloaded at once. No leak check: what the module's own
# statics still held when it was unloaded (about 120 kB a load, with or without the editor)
# can no longer be named once the module is gone.
asan-unload: build
	cmake --build $(BUILD) -j $(JOBS) --target TorvellAsan_VST3 torvell-dlopen-runner-asan
	bash $(ROOT)/tools/install-data.sh "$(ASAN_DATA_ROOT)" --instrument-tool $(MAKE_INSTRUMENT) \
	    --presets-tool $(MAKE_PRESETS) >/dev/null
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    $(XVFB) $(ASAN_DLOPEN_RUNNER) $(ASAN_BUNDLE) --editor --cycles 50 --blocks 4 --data-root "$(ASAN_DATA_ROOT)"

install-data: configure
	cmake --build $(BUILD) -j $(JOBS) --target torvell-make-demo-instrument torvell-factory-presets
	bash $(ROOT)/tools/install-data.sh "$(DATA_ROOT)" --instrument-tool $(MAKE_INSTRUMENT) --presets-tool $(MAKE_PRESETS)

install: build install-data
	mkdir -p $(HOME)/.vst3
	rm -rf $(HOME)/.vst3/Torvell.vst3.new
	cp -r $(BUNDLE) $(HOME)/.vst3/Torvell.vst3.new
	rm -rf $(HOME)/.vst3/Torvell.vst3
	mv $(HOME)/.vst3/Torvell.vst3.new $(HOME)/.vst3/Torvell.vst3
	@echo "installed $(HOME)/.vst3/Torvell.vst3; data root $(DATA_ROOT)"

demo: build
	mkdir -p $(DEMO_DIR)
	bash $(ROOT)/tools/install-data.sh "$(DEMO_ROOT)" --instrument-tool $(MAKE_INSTRUMENT) --presets-tool $(MAKE_PRESETS)
	$(BASSLINE) $(DEMO_DIR)/bassline.mid
	$(HOST) $(BUNDLE) --data-root "$(DEMO_ROOT)" --midi $(DEMO_DIR)/bassline.mid \
	    --tempo 120 --play --out $(DEMO_DIR)/bassline.wav --midi-out $(DEMO_DIR)/bassline-out.mid \
	    | tee $(DEMO_DIR)/bassline.json
	$(WAVE_PICTURE) $(DEMO_DIR)/bassline.wav $(DEMO_DIR)/bassline.png
	$(HOST) $(BUNDLE) --data-root "$(DEMO_ROOT)" --riff "$(DEMO_RIFF)" --note 0.05:106:100:0.05 --tempo 100 --play --seconds 10 \
	    --out $(DEMO_DIR)/riff.wav --midi-out $(DEMO_DIR)/riff-out.mid | tee $(DEMO_DIR)/riff.json
	$(WAVE_PICTURE) $(DEMO_DIR)/riff.wav $(DEMO_DIR)/riff.png
	if [ -f "$(DEMO_TAB)" ]; then \
	    $(HOST) $(BUNDLE) --data-root "$(DEMO_ROOT)" --tab "$(DEMO_TAB)" --tempo 120 --play --seconds 30 \
	        --out $(DEMO_DIR)/tab.wav --midi-out $(DEMO_DIR)/tab-out.mid | tee $(DEMO_DIR)/tab.json && \
	    $(WAVE_PICTURE) $(DEMO_DIR)/tab.wav $(DEMO_DIR)/tab.png; \
	else echo "demo: no tab file at $(DEMO_TAB); tab render skipped"; fi
	@# The editor on a virtual screen: silent, then with the bass line looping.
	@# The tab page's pictures show the demo tab when there is one.
	set -o pipefail; tab=(); if [ -f "$(DEMO_TAB)" ]; then tab=(--tab "$(DEMO_TAB)"); fi; \
	$(XVFB_WIDE) $(HOST) $(BUNDLE) --data-root "$(DEMO_ROOT)" --editor-png $(DEMO_DIR)/editor "$${tab[@]}" \
	    | tee $(DEMO_DIR)/editor.json
	set -o pipefail; tab=(); if [ -f "$(DEMO_TAB)" ]; then tab=(--tab "$(DEMO_TAB)"); fi; \
	$(XVFB_WIDE) $(HOST) $(BUNDLE) --data-root "$(DEMO_ROOT)" --midi $(DEMO_DIR)/bassline.mid --tempo 120 --play \
	    --editor-png $(DEMO_DIR)/editor/playing "$${tab[@]}" | tee $(DEMO_DIR)/editor-playing.json
	@echo "demo: bassline, riff and tab renders (.wav, .png) in $(DEMO_DIR), editor pictures in $(DEMO_DIR)/editor"

bench:
	$(MAKE) deps EXTRA_PACKAGES="$(BENCH_PACKAGES)"
	cmake -S $(ROOT) -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVELL_BUILD_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target torvell_bench
	mkdir -p $(DEMO_DIR)
	@# Under Xvfb: the editor's benchmarks draw it.
	$(XVFB) $(BUILD)/bench/torvell_bench_artefacts/Release/torvell_bench \
	    --benchmark_out=$(DEMO_DIR)/bench.json --benchmark_out_format=json
	@# A real-time render of the demo bass line: blocks that took longer than they last (goal 0).
	cmake --build $(BUILD) -j $(JOBS) --target Torvell_VST3 torvell-host torvell-bassline \
	    torvell-make-demo-instrument torvell-factory-presets
	bash $(ROOT)/tools/install-data.sh "$(DEMO_ROOT)" --instrument-tool $(MAKE_INSTRUMENT) --presets-tool $(MAKE_PRESETS) >/dev/null
	$(BASSLINE) $(DEMO_DIR)/bassline.mid
	$(BASSLINE) --bench $(DEMO_DIR)/bench-line.mid
	$(HOST) $(BUNDLE) --data-root "$(DEMO_ROOT)" --midi $(DEMO_DIR)/bassline.mid --tempo 120 --play --seconds $(BENCH_REALTIME_SECONDS) \
	    --realtime --out $(DEMO_DIR)/bassline-realtime.wav > $(DEMO_DIR)/bassline-realtime.json
	@late=$$(tail -n 1 $(DEMO_DIR)/bassline-realtime.json | sed -n 's/.*"late_blocks": *\([0-9]*\).*/\1/p'); \
	echo "bench: real-time demo render ($(BENCH_REALTIME_SECONDS) s of the bass line, 512-sample blocks at 48 kHz): late_blocks $${late:-?} (goal 0)"
	@# The speed figures side by side (also kept in bench-summary.txt).
	bash $(ROOT)/tools/bench/summary.sh --bench-json $(DEMO_DIR)/bench.json --host $(HOST) --bundle $(BUNDLE) \
	    --data-root "$(DEMO_ROOT)" --midi $(DEMO_DIR)/bench-line.mid --runs $(BENCH_RUNS) --work $(DEMO_DIR)/bench-work \
	    | tee $(DEMO_DIR)/bench-summary.txt

fuzz:
	$(MAKE) deps EXTRA_PACKAGES="$(FUZZ_PACKAGES)"
	@if [ ! -f $(FUZZ_BUILD)/build.ninja ]; then \
	    cmake -S $(ROOT) -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
	        -DCMAKE_CXX_COMPILER=clang++ -DTORVELL_FUZZ=ON -DTORVELL_BUILD_TESTS=OFF; \
	fi
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix torvell-fuzz-,$(FUZZ_TARGETS)) torvell-fuzz-replay
	$(FUZZ_REPLAY_OPTIONS) $(FUZZ_BUILD)/fuzz/torvell-fuzz-replay
	@failed=(); for t in $(FUZZ_TARGETS); do \
	    out=$(FUZZ_BUILD)/fuzz-out/$$t; mkdir -p $$out/corpus; \
	    dict=(); if [ -f $(ROOT)/fuzz/$$t.dict ]; then dict=(-dict=$(ROOT)/fuzz/$$t.dict); fi; \
	    echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
	    $(FUZZ_BUILD)/fuzz/torvell-fuzz-$$t "$${dict[@]}" -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_INPUT_SECONDS) \
	        -rss_limit_mb=$(FUZZ_RSS_MB) -malloc_limit_mb=$(FUZZ_RSS_MB) -max_len=$(FUZZ_MAX_LEN) -print_final_stats=1 \
	        -artifact_prefix=$$out/ $$out/corpus $(ROOT)/fuzz/corpus/$$t > $$out/log.txt 2>&1 \
	        || { failed+=($$t); echo "fuzz: $$t failed: see $$out/log.txt; keep the input in fuzz/crashes/$$t once mended"; }; \
	    grep -E '^(Done|stat::number_of_executed_units|#[0-9]+.*DONE)' $$out/log.txt | tail -n 2; \
	done; \
	if [ $${#failed[@]} -gt 0 ]; then echo "fuzz: failed: $${failed[*]}"; exit 1; fi

tsan: configure
	cmake --build $(BUILD) -j $(JOBS) --target torvell_tsan_suite
	$(NO_DISPLAY) TSAN_OPTIONS="halt_on_error=1 suppressions=$(ROOT)/tests/tsan.supp" \
	    $(BUILD)/tests/torvell_tsan_suite_artefacts/Release/torvell_tsan_suite --gtest_filter='$(TSAN_FILTER)'

clean:
	rm -rf $(BUILD) $(DEMO_DIR)
