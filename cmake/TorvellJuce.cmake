# The JUCE modules, compiled once into one static library that the plug-in,
# the tools and the tests all link. Its include paths and module definitions
# travel with it so that every consumer sees the same configuration.
#   torvell_juce_library(<target> [FLAGS <compile option>...])
# FLAGS replace the framework's recommended optimisation (a sanitizer build's own
# -O1 would otherwise come before the recommended -O3 and lose).
function(torvell_juce_library target)
    cmake_parse_arguments(JUCE_LIBRARY "" "" "FLAGS" ${ARGN})
    add_library(${target} STATIC)
    target_link_libraries(${target}
        PRIVATE
            juce::juce_core
            juce::juce_events
            juce::juce_data_structures
            juce::juce_graphics
            juce::juce_gui_basics
            juce::juce_gui_extra
            juce::juce_audio_basics
            juce::juce_audio_formats
            juce::juce_audio_processors
            juce::juce_audio_devices
            juce::juce_audio_utils
            juce::juce_dsp
            juce::juce_opengl
        PUBLIC
            juce::pkgconfig_JUCE_IMG_LINUX_DEPS
            PkgConfig::TORVELL_SYSLIBS)

    if(JUCE_LIBRARY_FLAGS)
        target_compile_options(${target} PRIVATE ${JUCE_LIBRARY_FLAGS})
    else()
        # Only -O3 in Release, which the build type gives every target already;
        # kept off the consumers so that the sanitizer builds' own -O1 holds.
        target_link_libraries(${target} PRIVATE juce::juce_recommended_config_flags)
    endif()

    target_compile_definitions(${target}
        PUBLIC
            JUCE_VST3_CAN_REPLACE_VST2=0
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=1
            JUCE_USE_FLAC=1
            JUCE_USE_OGGVORBIS=1
            JUCE_PLUGINHOST_VST3=1
            JUCE_MODAL_LOOPS_PERMITTED=0
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            JUCE_USE_XRANDR=1
            JUCE_JACK=0
            JUCE_STRICT_REFCOUNTEDPOINTER=1
        INTERFACE
            $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)

    target_include_directories(${target}
        INTERFACE
            $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)

    # g++ gives inline variables and static locals of inline functions in the
    # standard headers "unique" binding (STB_GNU_UNIQUE), which makes the dynamic
    # loader keep the plug-in's shared object mapped after dlclose, so a host that
    # unloads and reloads the plug-in would get the old image back. Every object
    # linked into the plug-in is compiled without it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PUBLIC -fno-gnu-unique)
    endif()

    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

torvell_juce_library(torvell_juce)
