# The fuzz targets: name, source (beside this file) and the highest layer it
# reaches. Each source ends in TORVELL_FUZZ_TARGET("<name>", ...);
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
    "gp-score|ZnScoreReaderFuzz.cpp|tab")
# The replay runs them all: it links the highest of them.
set(TORVELL_FUZZ_REPLAY_LAYER parameters)
set(TORVELL_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TORVELL_FUZZ_REPLAY_SOURCES ${TORVELL_FUZZ_DIR}/FuzzReplay.cpp ${TORVELL_FUZZ_DIR}/FuzzSupport.cpp)
foreach(entry IN LISTS TORVELL_FUZZ_TARGETS)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 1 source)
    list(APPEND TORVELL_FUZZ_REPLAY_SOURCES ${TORVELL_FUZZ_DIR}/${source})
endforeach()
