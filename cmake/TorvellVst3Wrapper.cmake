# The framework's VST3 wrapper, compiled from a copy made here with one change.
#
# Before the plug-in's setStateInformation sees a byte, the wrapper's own
# setStateInformation looks at the end of the restored state for the section
# it appends (the host's bypass), subtracts the section's length from the
# state's size unchecked and reads the section with a recursive tree reader
# that trusts every count. The copy hands that split to znSplitHostState
# (foundation/ZnHostStateSplit.h) instead: nothing else of the wrapper changes,
# and the framework's own files stay as the package installed them.
#
# The plug-in target gets the wrapper from the juce_audio_plugin_client_VST3
# interface target, whose one source (juce_audio_plugin_client_VST3.cpp)
# includes VST3/juce_VST3_Wrapper.cpp. Both are copied into the build tree in
# the same layout, that source is swapped for its copy, and configuring stops
# when the framework found is not the one this edit was made for.

set(TORVELL_VST3_COPY_DIR ${CMAKE_BINARY_DIR}/generated/juce_vst3)

function(torvell_vst3_fail what)
    message(FATAL_ERROR "The framework's VST3 wrapper cannot be mended: ${what}. "
                        "cmake/TorvellVst3Wrapper.cmake was written for JUCE 7.0.5's wrapper; "
                        "check what its setStateInformation does now and update the edit.")
endfunction()

# Writes text to path only when it differs, so that a new configure does not
# rebuild the wrapper.
function(torvell_vst3_write path text)
    if(EXISTS ${path})
        file(READ ${path} old)
        if(old STREQUAL text)
            return()
        endif()
    endif()
    file(WRITE ${path} "${text}")
endfunction()

function(torvell_vst3_mend_wrapper)
    if(NOT TARGET juce_audio_plugin_client_VST3)
        torvell_vst3_fail("there is no juce_audio_plugin_client_VST3 target")
    endif()
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    set(client_source "")
    set(new_sources "")
    foreach(source IN LISTS sources)
        if(source MATCHES "/juce_audio_plugin_client/juce_audio_plugin_client_VST3\\.cpp$")
            if(client_source)
                torvell_vst3_fail("juce_audio_plugin_client_VST3 names its source twice")
            endif()
            set(client_source ${source})
            list(APPEND new_sources ${TORVELL_VST3_COPY_DIR}/juce_audio_plugin_client_VST3.cpp)
        else()
            list(APPEND new_sources ${source})
        endif()
    endforeach()
    if(NOT client_source)
        torvell_vst3_fail("juce_audio_plugin_client_VST3's sources (${sources}) hold no juce_audio_plugin_client_VST3.cpp")
    endif()
    get_filename_component(client_dir ${client_source} DIRECTORY)
    set(wrapper_source ${client_dir}/VST3/juce_VST3_Wrapper.cpp)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${client_source} ${wrapper_source})

    file(READ ${client_source} client)
    string(FIND "${client}" "#include \"VST3/juce_VST3_Wrapper.cpp\"" at)
    if(at EQUAL -1)
        torvell_vst3_fail("${client_source} does not include VST3/juce_VST3_Wrapper.cpp")
    endif()
    file(READ ${wrapper_source} wrapper)
    # The package's file has Windows line ends; the copy has the build's.
    string(REPLACE "\r\n" "\n" wrapper "${wrapper}")

    # The part of setStateInformation that splits the state, from the line
    # that takes its size to the call of the plug-in's own, known by its hash.
    set(first_line "        auto size = (uint64) sizeAsInt;\n")
    set(last_line "            pluginInstance->setStateInformation (data, static_cast<int> (size));\n")
    set(expected_sha256 fe5ed79df00c1d37bdc75c7dad04f6bb235aa170dc04bb4526678e5490e78f23)
    string(FIND "${wrapper}" "${first_line}" begin)
    string(FIND "${wrapper}" "${first_line}" begin_last REVERSE)
    string(FIND "${wrapper}" "${last_line}" end)
    string(FIND "${wrapper}" "${last_line}" end_last REVERSE)
    if(begin EQUAL -1 OR end EQUAL -1 OR NOT begin EQUAL begin_last OR NOT end EQUAL end_last OR end LESS begin)
        torvell_vst3_fail("${wrapper_source} does not hold setStateInformation's split of the state once")
    endif()
    string(LENGTH "${last_line}" last_length)
    math(EXPR span_length "${end} + ${last_length} - ${begin}")
    string(SUBSTRING "${wrapper}" ${begin} ${span_length} span)
    string(SHA256 span_sha256 "${span}")
    if(NOT span_sha256 STREQUAL expected_sha256)
        torvell_vst3_fail("setStateInformation's split of the state in ${wrapper_source} is not the one expected")
    endif()

    set(mended [=[
        // The state's end is split by our own reader (foundation/ZnHostStateSplit.h):
        // every length checked against the state, the section read only in the
        // one shape this wrapper writes.
        if (sizeAsInt <= 0)
            return;

        const auto split = ::znSplitHostState (data, (size_t) sizeAsInt);

        if (split.bypassFound && pluginInstance->getBypassParameter() == nullptr)
            setBypassed (split.bypass);

        if (split.ownSize > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (split.ownSize));
]=])
    string(SUBSTRING "${wrapper}" 0 ${begin} head)
    math(EXPR tail_at "${begin} + ${span_length}")
    string(SUBSTRING "${wrapper}" ${tail_at} -1 tail)
    set(wrapper "${head}${mended}${tail}")

    # The reader's declaration, after the framework's last header and before
    # the wrapper opens its namespace.
    set(anchor "#include <juce_audio_processors/format_types/juce_VST3Common.h>\n")
    string(FIND "${wrapper}" "${anchor}" at)
    if(at EQUAL -1)
        torvell_vst3_fail("${wrapper_source} does not include juce_VST3Common.h")
    endif()
    string(REPLACE "${anchor}" "${anchor}#include \"${CMAKE_SOURCE_DIR}/foundation/ZnHostStateSplit.h\"\n" wrapper "${wrapper}")

    # Includes relative to the wrapper's folder point back into the framework.
    string(REPLACE "#include \"../" "#include \"${client_dir}/" wrapper "${wrapper}")

    torvell_vst3_write(${TORVELL_VST3_COPY_DIR}/juce_audio_plugin_client_VST3.cpp "${client}")
    torvell_vst3_write(${TORVELL_VST3_COPY_DIR}/VST3/juce_VST3_Wrapper.cpp "${wrapper}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${new_sources})
endfunction()

torvell_vst3_mend_wrapper()
