# Helpers every folder uses, so a folder's CMakeLists stays a few lines long.

set(OVRA_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# ovra_add_library(<name> [DEPENDS <targets>...] [SOURCE_DIR <dir>])
# One static library from every .cpp below the calling folder (or SOURCE_DIR). Registered with
# ovra_engine. Include paths start at the repository root: #include "vq_core/events/OvraEvent.h".
function(ovra_add_library name)
    cmake_parse_arguments(ARG "" "SOURCE_DIR" "DEPENDS;EXCLUDE" ${ARGN})
    if(NOT ARG_SOURCE_DIR)
        set(ARG_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCE_DIR}/*.cpp ${ARG_SOURCE_DIR}/*.c)
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ovra_juce ${ARG_DEPENDS})
    target_compile_options(${name} PRIVATE ${OVRA_WARNINGS})
    set_property(GLOBAL APPEND PROPERTY OVRA_LIBRARIES ${name})
endfunction()

# ovra_add_test_executable(<name> SOURCES... [DEPENDS ...] [GUI])
# A GoogleTest program with our main (JUCE initialised for the message thread). Registered with
# CTest; GUI tests run under xvfb-run.
function(ovra_add_test_executable name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ovra_test_support ${ARG_DEPENDS} GTest::gtest)
    target_compile_options(${name} PRIVATE ${OVRA_WARNINGS})
    if(ARG_GUI)
        add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-test $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT 900
        ENVIRONMENT "OVRA_SOURCE_DIR=${CMAKE_SOURCE_DIR};OVRA_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# ovra_add_benchmark(<name> SOURCES... [DEPENDS ...]): built with everything, run by scripts/bench.
function(ovra_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ovra_bench_support ${ARG_DEPENDS} benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
