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
if(TORVELL_SANITIZE)
    set(TORVELL_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()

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
        target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${LAYER_USES})
        return()
    endif()

    add_library(${target} STATIC ${sources})
    add_dependencies(${target} torvell_layer_check)
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${LAYER_USES})
    target_compile_options(${target} PRIVATE ${TORVELL_LAYER_COMPILE_OPTIONS})
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # AddressSanitizer and UndefinedBehaviorSanitizer for our own code; the
    # JUCE library stays as it is.
    if(TORVELL_SANITIZE)
        target_compile_options(${target} PRIVATE ${TORVELL_SANITIZE_FLAGS})
        target_link_options(${target} INTERFACE -fsanitize=address,undefined)
    endif()

    # The same layer under ThreadSanitizer, for the concurrency tests
    # (tests/CMakeLists.txt, make tsan). Built only when asked for; it links
    # the other layers' ThreadSanitizer builds and the ordinary JUCE library,
    # whose locks and threads the sanitizer sees through its interceptors.
    if(TORVELL_TSAN_LAYERS AND folder IN_LIST TORVELL_TSAN_LAYERS)
        set(tsan_uses "")
        foreach(use IN LISTS LAYER_USES)
            if(TARGET ${use}_tsan OR use MATCHES "^torvell_(foundation|dsp|engine|riffbox|tab|presets|parameters|plugin|ui)$")
                list(APPEND tsan_uses ${use}_tsan)
            else()
                list(APPEND tsan_uses ${use})
            endif()
        endforeach()
        add_library(${target}_tsan STATIC EXCLUDE_FROM_ALL ${sources})
        add_dependencies(${target}_tsan torvell_layer_check)
        target_include_directories(${target}_tsan PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${target}_tsan PUBLIC ${tsan_uses})
        target_compile_options(${target}_tsan PRIVATE ${TORVELL_LAYER_COMPILE_OPTIONS} -fsanitize=thread -g -O1)
        target_link_options(${target}_tsan INTERFACE -fsanitize=thread)
        set_target_properties(${target}_tsan PROPERTIES
            POSITION_INDEPENDENT_CODE ON
            CXX_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN ON)
    endif()
endfunction()

# The layers the concurrency tests need under ThreadSanitizer (the ordinary
# build only; a sanitizer build has its own instrumentation).
if(NOT TORVELL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(TORVELL_TSAN_LAYERS foundation dsp engine riffbox tab presets parameters)
endif()

# Bottom to top; tools/check-layers.sh holds the same order.
torvell_layer(foundation USES torvell_juce)
torvell_layer(dsp        USES torvell_foundation torvell_ir_data)
torvell_layer(engine     USES torvell_foundation torvell_dsp)
torvell_layer(riffbox    USES torvell_foundation torvell_engine)
torvell_layer(tab        USES torvell_foundation torvell_engine torvell_riffbox)
torvell_layer(presets    USES torvell_foundation torvell_dsp torvell_engine torvell_riffbox)
torvell_layer(parameters USES torvell_foundation torvell_dsp torvell_engine torvell_riffbox torvell_tab torvell_presets)
torvell_layer(plugin     USES torvell_foundation torvell_dsp torvell_engine torvell_riffbox torvell_tab
                              torvell_presets torvell_parameters)
torvell_layer(ui         USES torvell_foundation torvell_engine torvell_riffbox torvell_parameters torvell_plugin
                              torvell_resources)
torvell_layer(fxui       USES torvell_ui)
torvell_layer(settings   USES torvell_ui)
torvell_layer(editor     USES torvell_ui torvell_fxui torvell_settings)
