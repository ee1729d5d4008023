# The product's own code, one static library per folder. The folders are
# layers: each library links only the layers below it, and a wrong-way include
# stops the build (tools/check-layers.sh runs before anything compiles).
#
#   torvell_layer(<folder> USES <layer or library>...)
#
# compiles every .cpp under <folder> into torvell_<folder>. A folder that does
# not exist yet, or holds headers only, gives an interface target of the same
# name, so that a layer above can already name it.

set(TORVELL_LAYER_COMPILE_OPTIONS -Wall -Wextra -Wno-unused-parameter)

# Batched compiles: a layer's sources (and its sanitizer builds') are compiled a
# batch at a time, each batch one translation unit, so that the framework's and the
# layers' headers are read once a batch instead of once a file (a cold build, with
# its sanitizer builds, takes about a third of the compile work); the test runners
# form their groups in tests/CMakeLists.txt. Turn it off to compile file by file
# (-DTORVELL_UNITY_BUILD=OFF), as an edit-compile loop on one file may prefer.
option(TORVELL_UNITY_BUILD "Compile each target's sources in batches" ON)
set(TORVELL_UNITY_BATCH 8 CACHE STRING "Sources in one batched translation unit")
function(torvell_batched target)
    if(TORVELL_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TORVELL_UNITY_BATCH})
    endif()
endfunction()
# The sources, and the build tree's generated/, which holds generated headers
# under their layer's folder name (foundation/ZnVersion.h).
set(TORVELL_LAYER_INCLUDES ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)

# Runs the layer check whenever a source file of a layer changes.
file(GLOB_RECURSE TORVELL_LAYER_FILES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/foundation/*.h" "${CMAKE_SOURCE_DIR}/foundation/*.cpp"
    "${CMAKE_SOURCE_DIR}/dsp/*.h" "${CMAKE_SOURCE_DIR}/dsp/*.cpp"
    "${CMAKE_SOURCE_DIR}/engine/*.h" "${CMAKE_SOURCE_DIR}/engine/*.cpp"
    "${CMAKE_SOURCE_DIR}/riffbox/*.h" "${CMAKE_SOURCE_DIR}/riffbox/*.cpp"
    "${CMAKE_SOURCE_DIR}/tab/*.h" "${CMAKE_SOURCE_DIR}/tab/*.cpp"
    "${CMAKE_SOURCE_DIR}/presets/*.h" "${CMAKE_SOURCE_DIR}/presets/*.cpp"
    "${CMAKE_SOURCE_DIR}/parameters/*.h" "${CMAKE_SOURCE_DIR}/parameters/*.cpp"
    "${CMAKE_SOURCE_DIR}/plugin/*.h" "${CMAKE_SOURCE_DIR}/plugin/*.cpp"
    "${CMAKE_SOURCE_DIR}/ui/*.h" "${CMAKE_SOURCE_DIR}/ui/*.cpp"
    "${CMAKE_SOURCE_DIR}/fxui/*.h" "${CMAKE_SOURCE_DIR}/fxui/*.cpp"
    "${CMAKE_SOURCE_DIR}/settings/*.h" "${CMAKE_SOURCE_DIR}/settings/*.cpp"
    "${CMAKE_SOURCE_DIR}/editor/*.h" "${CMAKE_SOURCE_DIR}/editor/*.cpp")
set(TORVELL_LAYER_STAMP ${CMAKE_BINARY_DIR}/layers.checked)
add_custom_command(
    OUTPUT ${TORVELL_LAYER_STAMP}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check-layers.sh ${CMAKE_SOURCE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${TORVELL_LAYER_STAMP}
    DEPENDS ${TORVELL_LAYER_FILES} ${CMAKE_SOURCE_DIR}/tools/check-layers.sh
    COMMENT "Checking that every folder includes only the layers below it"
    VERBATIM)
add_custom_target(torvell_layer_check DEPENDS ${TORVELL_LAYER_STAMP})

function(torvell_layer folder)
    cmake_parse_arguments(LAYER "" "" "USES" ${ARGN})
    set(target torvell_${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
    # The plug-in's entry point belongs to the plug-in target alone.
    list(FILTER sources EXCLUDE REGEX ".*/PluginEntry\\.cpp$")

    if(NOT sources)
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${TORVELL_LAYER_INCLUDES})
        target_link_libraries(${target} INTERFACE ${LAYER_USES})
        return()
    endif()

    add_library(${target} STATIC ${sources})
    torvell_batched(${target})
    # A source that includes the framework's X headers is compiled on its
    # own: Xlib's macros (None, Bool, Status) would reach the rest of a batch.
    foreach(source IN LISTS sources)
        if(source MATCHES "/ZnXEventPump\\.cpp$")
            set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
    add_dependencies(${target} torvell_layer_check)
    target_include_directories(${target} PUBLIC ${TORVELL_LAYER_INCLUDES})
    target_link_libraries(${target} PUBLIC ${LAYER_USES})
    target_compile_options(${target} PRIVATE ${TORVELL_LAYER_COMPILE_OPTIONS})
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)

    # The same layer under each sanitizer that asks for it (see below).
    foreach(variant IN ITEMS asan tsan)
        if(folder IN_LIST TORVELL_${variant}_LAYERS)
            torvell_layer_variant(${folder} ${variant} "${sources}" "${LAYER_USES}")
        endif()
    endforeach()
endfunction()

# A sanitizer build of a layer, torvell_<folder>_<variant>, built only when a
# target needs it: the same sources with the variant's flags, linking the
# other layers' builds of that variant and the ordinary JUCE library (its
# locks, threads and allocations are seen through the sanitizer's
# interceptors). A target that needs the framework's own code checked links
# the framework's build of that variant (torvell_juce_asan, torvell_juce_tsan,
# below) first and whole.
#   asan: AddressSanitizer and UndefinedBehaviorSanitizer (tests/, make test)
#   tsan: ThreadSanitizer, for the concurrency tests (tests/, make tsan)
# -O1, as both sanitizers advise: the checks stay exact and the compiles are much
# shorter than at the build type's -O3 (ThreadSanitizer's -g1 gives its reports their lines).
set(TORVELL_asan_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1)
set(TORVELL_asan_LINK -fsanitize=address,undefined)
set(TORVELL_tsan_FLAGS -fsanitize=thread -g1 -O1)
set(TORVELL_tsan_LINK -fsanitize=thread)

function(torvell_layer_variant folder variant sources uses)
    set(target torvell_${folder}_${variant})
    set(variant_uses "")
    foreach(use IN LISTS uses)
        if(use MATCHES "^torvell_(foundation|dsp|engine|riffbox|tab|presets|parameters|plugin|ui)$")
            list(APPEND variant_uses ${use}_${variant})
        elseif(use MATCHES "^torvell_(fxui|settings)$")
            # A layer with no sources yet has no sanitizer build; what it
            # would bring in, the user names itself.
            if(TARGET ${use}_${variant})
                list(APPEND variant_uses ${use}_${variant})
            endif()
        else()
            list(APPEND variant_uses ${use})
        endif()
    endforeach()
    add_library(${target} STATIC EXCLUDE_FROM_ALL ${sources})
    torvell_batched(${target})
    add_dependencies(${target} torvell_layer_check)
    target_include_directories(${target} PUBLIC ${TORVELL_LAYER_INCLUDES})
    target_link_libraries(${target} PUBLIC ${variant_uses})
    target_compile_options(${target} PRIVATE ${TORVELL_LAYER_COMPILE_OPTIONS} ${TORVELL_${variant}_FLAGS})
    target_link_options(${target} INTERFACE ${TORVELL_${variant}_LINK})
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# The layers each sanitizer's test runner needs (tests/CMakeLists.txt).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(TORVELL_asan_LAYERS foundation dsp engine riffbox tab presets parameters plugin ui fxui settings editor)
    set(TORVELL_tsan_LAYERS foundation dsp engine riffbox tab presets parameters plugin)
endif()

# JUCE compiled once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# built only when a target asks for it: the sanitized plug-in (make asan-unload),
# whose unload runs the framework's own shutdown, and the fuzz replay (make test),
# whose inputs reach the framework's XML and translation parsers. A target links it
# first and whole ("$<LINK_LIBRARY:WHOLE_ARCHIVE,torvell_juce_asan>"), so the
# ordinary JUCE library that the layers name adds nothing.
if(TORVELL_asan_LAYERS)
    torvell_juce_library(torvell_juce_asan FLAGS ${TORVELL_asan_FLAGS})
    set_target_properties(torvell_juce_asan PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()

# JUCE compiled once more under ThreadSanitizer, built only for the concurrency
# tests (make tsan, make test), linked first and whole the same way. Without it
# the sanitizer sees none of the framework's own atomics and joins (juce::String's
# reference count, a thread's end, the lock-free queues), and reports the data
# the framework hands between threads through them as races.
if(TORVELL_tsan_LAYERS)
    torvell_juce_library(torvell_juce_tsan FLAGS ${TORVELL_tsan_FLAGS})
    set_target_properties(torvell_juce_tsan PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()

# Bottom to top; tools/check-layers.sh holds the same order.
torvell_layer(foundation USES torvell_juce)
torvell_layer(dsp        USES torvell_foundation torvell_ir_data ${TORVELL_FFTW_THREADS} PkgConfig::TORVELL_FFTW)
torvell_layer(engine     USES torvell_foundation torvell_dsp)
torvell_layer(riffbox    USES torvell_foundation torvell_engine)
torvell_layer(tab        USES torvell_foundation torvell_engine torvell_riffbox)
torvell_layer(presets    USES torvell_foundation)
torvell_layer(parameters USES torvell_foundation torvell_dsp torvell_engine torvell_riffbox torvell_tab torvell_presets)
torvell_layer(plugin     USES torvell_foundation torvell_dsp torvell_engine torvell_riffbox torvell_tab
                              torvell_parameters)
torvell_layer(ui         USES torvell_foundation torvell_engine torvell_riffbox torvell_presets torvell_parameters torvell_plugin torvell_resources)
torvell_layer(fxui       USES torvell_ui)
torvell_layer(settings   USES torvell_ui torvell_plugin)
torvell_layer(editor     USES torvell_plugin torvell_ui torvell_fxui torvell_settings)
