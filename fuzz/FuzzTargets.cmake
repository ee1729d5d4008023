# The fuzz targets: name, source (beside this file), the highest layer it
# reaches and, for some, the variable naming the further sources it needs.
# Each source ends in TORVELL_FUZZ_TARGET("<name>", ...);
# fuzz/corpus/<name>/ holds its seeds and fuzz/crashes/<name>/ the inputs that
# once made it fail. Read by fuzz/CMakeLists.txt (the libFuzzer executables,
# make fuzz) and by tests/CMakeLists.txt (the replay runner, make test).
set(TORVELL_FUZZ_TARGETS
    "state|StateFuzz.cpp|parameters"
    "host-state-split|HostStateSplitFuzz.cpp|parameters"
    "preset|PresetFuzz.cpp|parameters"
    "riff|RiffFuzz.cpp|riffbox"
    "user-file|UserFileFuzz.cpp|engine"
    "instrument|InstrumentFuzz.cpp|engine"
    "gp-binary|ZnTabReaderFuzz.cpp|tab"
    "gp-score|ZnScoreReaderFuzz.cpp|tab"
    "play-gp-binary|PlayGpBinaryFuzz.cpp|plugin|TORVELL_FUZZ_PLAY_SOURCES"
    "play-gp-score|PlayGpScoreFuzz.cpp|plugin|TORVELL_FUZZ_PLAY_SOURCES"
    "play-riff|PlayRiffFuzz.cpp|plugin|TORVELL_FUZZ_PLAY_SOURCES"
    "play-state|PlayStateFuzz.cpp|plugin|TORVELL_FUZZ_PLAY_SOURCES")
# The replay runs them all: it links the highest of them.
set(TORVELL_FUZZ_REPLAY_LAYER plugin)
set(TORVELL_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
# What the play-through targets share: the processor, the transport and the
# render (FuzzPlay.cpp), and the small demo instrument they play on.
set(TORVELL_FUZZ_PLAY_SOURCES
    ${TORVELL_FUZZ_DIR}/FuzzPlay.cpp
    ${TORVELL_FUZZ_DIR}/../tools/demo-instrument/DemoInstrumentWriter.cpp
    ${TORVELL_FUZZ_DIR}/../tools/demo-instrument/PluckSynth.cpp)
set(TORVELL_FUZZ_REPLAY_SOURCES ${TORVELL_FUZZ_DIR}/FuzzReplay.cpp ${TORVELL_FUZZ_DIR}/FuzzSupport.cpp)
foreach(entry IN LISTS TORVELL_FUZZ_TARGETS)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 1 source)
    list(APPEND TORVELL_FUZZ_REPLAY_SOURCES ${TORVELL_FUZZ_DIR}/${source})
    list(LENGTH parts fields)
    if(fields GREATER 3)
        list(GET parts 3 extra)
        list(APPEND TORVELL_FUZZ_REPLAY_SOURCES ${${extra}})
    endif()
endforeach()
list(REMOVE_DUPLICATES TORVELL_FUZZ_REPLAY_SOURCES)
