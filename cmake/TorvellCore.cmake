# All of the product's own code, compiled once into a static library that the
# plug-in, the tools and the tests link. Each folder adds its sources by being
# there: drop a .cpp into one of these folders and it is built.
set(TORVELL_SOURCE_DIRS
    foundation plugin engine parameters dsp ui editor riffbox tab fxui presets settings resources)

set(TORVELL_CORE_SOURCES "")
foreach(dir IN LISTS TORVELL_SOURCE_DIRS)
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND TORVELL_CORE_SOURCES ${dir_sources})
endforeach()
# The plug-in's entry point belongs to the plug-in target alone.
list(FILTER TORVELL_CORE_SOURCES EXCLUDE REGEX ".*/plugin/PluginEntry\\.cpp$")

add_library(torvell_core STATIC ${TORVELL_CORE_SOURCES})
# The build tree's generated/ holds generated headers under their layer's
# folder name (foundation/ZnVersion.h).
target_include_directories(torvell_core PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(torvell_core PUBLIC torvell_juce torvell_resources torvell_ir_data)
target_compile_options(torvell_core PRIVATE -Wall -Wextra -Wno-unused-parameter)
set_target_properties(torvell_core PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

if(TORVELL_SANITIZE)
    set(TORVELL_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(torvell_core PRIVATE ${TORVELL_SANITIZE_FLAGS})
    target_link_options(torvell_core INTERFACE -fsanitize=address,undefined)
endif()
