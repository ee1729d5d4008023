# The fuzz targets: name, then source (beside this file). Each source ends in
# TORVELL_FUZZ_TARGET("<name>", ...); fuzz/corpus/<name>/ holds its seeds and
# fuzz/crashes/<name>/ the inputs that once made it fail. Read by
# fuzz/CMakeLists.txt (the libFuzzer executables, make fuzz) and by
# tests/CMakeLists.txt (the replay runner, make test).
set(TORVELL_FUZZ_TARGETS
    "state|StateFuzz.cpp"
    "preset|PresetFuzz.cpp"
    "riff|RiffFuzz.cpp"
    "user-file|UserFileFuzz.cpp"
    "instrument|InstrumentFuzz.cpp"
    "gp-binary|ZnTabReaderFuzz.cpp"
    "gp-score|ZnScoreReaderFuzz.cpp")
# Every target reaches the parameters layer or a layer below it.
set(TORVELL_FUZZ_LAYER parameters)
set(TORVELL_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
