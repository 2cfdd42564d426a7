# Helpers every folder uses, so a folder's CMakeLists stays a few lines long.

option(OVRA_WERROR "Treat warnings in the project's own code as errors" ON)
set(OVRA_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(OVRA_WERROR)
    list(APPEND OVRA_WARNINGS -Werror)
endif()

# Build speed (cmake/README.md has the rules new code follows so that both keep working).
option(OVRA_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
# Engine libraries, programs and benchmarks: 32 sources per batch. Every batch pays for the engine
# headers it parses and the templates they instantiate, whatever its size, so fewer batches cost less
# CPU (measured on the scripting library: 29 s as two batches of 8, 22 s as one of 16); an edit to
# one engine file still recompiles only its own batch before the relink.
set(OVRA_UNITY_BATCH_SIZE 32 CACHE STRING
    "Sources per unity batch unless a target says otherwise; 0 puts each target in one batch")
# Test programs take larger batches than the engine: a test file is small and most of a batch's time
# goes to the engine headers, GoogleTest and the templates they instantiate, which a batch parses
# and emits once for all its files (measured, four batches of eight node tests: 97 CPU-s apart,
# 54 s as one batch of 32; 64 gave only 5 % more). An edit to an engine .cpp never recompiles a
# test batch, so the engine's smaller batches keep incremental builds short.
set(OVRA_TEST_UNITY_BATCH_SIZE 32 CACHE STRING
    "Sources per unity batch of a test program unless it says otherwise; 0 puts each program in one batch")
# A test batch of 32 files takes up to 1.5 GB while it compiles (measured at -O1; the sanitizers
# need more): Ninja runs no more of them at once than the machine's memory holds, whatever the
# number of jobs (`scripts/build` starts one per core).
cmake_host_system_information(RESULT OVRA_HOST_MEMORY_MB QUERY TOTAL_PHYSICAL_MEMORY)
if(OVRA_SANITIZE)
    math(EXPR OVRA_TEST_COMPILE_JOBS "${OVRA_HOST_MEMORY_MB} / 4096")
else()
    math(EXPR OVRA_TEST_COMPILE_JOBS "${OVRA_HOST_MEMORY_MB} / 2048")
endif()
if(OVRA_TEST_COMPILE_JOBS LESS 1)
    set(OVRA_TEST_COMPILE_JOBS 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS ovra_test_compile=${OVRA_TEST_COMPILE_JOBS})
if(OVRA_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes every .cpp included by a unity batch for a header and then warns about test
    # fixtures in anonymous namespaces, which are right in a .cpp file.
    list(APPEND OVRA_WARNINGS -Wno-subobject-linkage)
endif()
option(OVRA_PCH "Precompile the JUCE and standard headers nearly every file includes" ON)

# The headers in the precompiled header: the standard library and the JUCE modules that nearly
# every batch includes. graphics and gui_basics are among them: most batches reach them through the
# engine's headers, and parsing them took a quarter of a batch's time (measured: a scripting batch
# 14.8 s without them, 11.1 s with). The plug-in formats and the rest stay with the files that use
# them: a bigger header costs every batch time to load.
set(OVRA_PCH_HEADERS
    <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <limits> <map> <memory>
    <mutex> <string> <thread> <type_traits> <utility> <vector>
    <juce_core/juce_core.h> <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h> <juce_audio_basics/juce_audio_basics.h>
    <juce_graphics/juce_graphics.h> <juce_gui_basics/juce_gui_basics.h>)

# Test programs are compiled at -O0 while the engine they link keeps the build type's level: a test
# spends its time in the engine's own objects, and the optimiser was half of a test batch's time
# (measured on a batch of JIT tests and one of node tests: -O1 56 s and 61 s, -Og 39 s and 44 s,
# -O0 33 s and 40 s; scripts/README.md, "Build cost", has the test programs' run times). GCC's
# maybe-uninitialized analysis gives false positives below -O2 (std::optional members), as it does
# under the sanitizers. The sanitizer builds keep -O1: instrumented test code at -O0 runs several
# times slower than at -O1.
set(OVRA_TEST_COMPILE_OPTIONS)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    if(OVRA_SANITIZE)
        set(OVRA_TEST_COMPILE_OPTIONS -O1 -Wno-maybe-uninitialized)
    else()
        set(OVRA_TEST_COMPILE_OPTIONS -O0 -Wno-maybe-uninitialized)
    endif()
endif()

# Three owners of the precompiled header: one for libraries (-fPIC), one for programs (-fPIE), and
# one for test programs, which adds GoogleTest (its definitions, GTEST_HAS_PTHREAD, differ from other
# programs') and is compiled with the tests' options. Every target of the same kind reuses it
# (REUSE_FROM), so it is compiled three times per build, not once per target. A target whose flags differ gets
# "-Winvalid-pch", an error under -Werror, rather than a silently slow build.
# ccache caches files that use the precompiled header when it sees the header's inclusion in the
# preprocessed text (-fpch-preprocess), see cmake/OvraToolchain.cmake for its settings.
set(OVRA_PCH_OPTIONS)
if(OVRA_CCACHE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(OVRA_PCH_OPTIONS -fpch-preprocess)
endif()
if(OVRA_PCH)
    add_library(ovra_pch_library STATIC ${CMAKE_CURRENT_LIST_DIR}/pch/PchHost.cpp)
    target_link_libraries(ovra_pch_library PRIVATE ovra_juce)
    target_compile_options(ovra_pch_library PRIVATE ${OVRA_WARNINGS} ${OVRA_PCH_OPTIONS})
    target_precompile_headers(ovra_pch_library PRIVATE ${OVRA_PCH_HEADERS})

    add_executable(ovra_pch_program ${CMAKE_CURRENT_LIST_DIR}/pch/PchMain.cpp)
    target_link_libraries(ovra_pch_program PRIVATE ovra_juce)
    target_compile_options(ovra_pch_program PRIVATE ${OVRA_WARNINGS} ${OVRA_PCH_OPTIONS})
    target_precompile_headers(ovra_pch_program PRIVATE ${OVRA_PCH_HEADERS})

    if(OVRA_BUILD_TESTS)
        add_executable(ovra_pch_test ${CMAKE_CURRENT_LIST_DIR}/pch/PchMain.cpp)
        target_link_libraries(ovra_pch_test PRIVATE ovra_juce GTest::gtest)
        target_compile_options(ovra_pch_test PRIVATE ${OVRA_WARNINGS} ${OVRA_PCH_OPTIONS} ${OVRA_TEST_COMPILE_OPTIONS})
        target_precompile_headers(ovra_pch_test PRIVATE ${OVRA_PCH_HEADERS} <gtest/gtest.h>)
    endif()
endif()

# ovra_speed_up(<target> [UNITY_BATCH <n>] [TEST])
# Unity batches (UNITY_BATCH sources each, default OVRA_UNITY_BATCH_SIZE) and the shared
# precompiled header for one of the project's own targets; TEST takes the test programs' header.
function(ovra_speed_up target)
    cmake_parse_arguments(ARG "TEST" "UNITY_BATCH" "" ${ARGN})
    if("${ARG_UNITY_BATCH}" STREQUAL "")
        set(ARG_UNITY_BATCH ${OVRA_UNITY_BATCH_SIZE})
    endif()
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ${OVRA_UNITY_BUILD}
        UNITY_BUILD_MODE BATCH
        UNITY_BUILD_BATCH_SIZE ${ARG_UNITY_BATCH})
    if(OVRA_PCH)
        target_compile_options(${target} PRIVATE ${OVRA_PCH_OPTIONS})
        get_target_property(type ${target} TYPE)
        if(ARG_TEST)
            target_precompile_headers(${target} REUSE_FROM ovra_pch_test)
        elseif(type STREQUAL "EXECUTABLE")
            target_precompile_headers(${target} REUSE_FROM ovra_pch_program)
        else()
            target_precompile_headers(${target} REUSE_FROM ovra_pch_library)
        endif()
    endif()
endfunction()

# ovra_skip_unity(<reason> <sources>...)
# Compiles sources on their own, outside the unity batches. Only for a real reason (say it): a file
# whose macros or system headers would change its neighbours, or a large generated file. A name
# clash is fixed in the code instead (cmake/README.md).
function(ovra_skip_unity reason)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# ovra_add_library(<name> [DEPENDS <targets>...] [SOURCE_DIR <dir>] [UNITY_BATCH <n>])
# One static library from every .cpp below the calling folder (or SOURCE_DIR). Registered with
# ovra_engine. Include paths start at the repository root: #include "vq_core/events/OvraEvent.h".
function(ovra_add_library name)
    cmake_parse_arguments(ARG "" "SOURCE_DIR;UNITY_BATCH" "DEPENDS;EXCLUDE" ${ARGN})
    if(NOT ARG_SOURCE_DIR)
        set(ARG_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCE_DIR}/*.cpp ${ARG_SOURCE_DIR}/*.c)
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ovra_juce ${ARG_DEPENDS})
    target_compile_options(${name} PRIVATE ${OVRA_WARNINGS})
    ovra_speed_up(${name} UNITY_BATCH "${ARG_UNITY_BATCH}")
    set_property(GLOBAL APPEND PROPERTY OVRA_LIBRARIES ${name})
endfunction()

# ovra_add_test_executable(<name> SOURCES... [DEPENDS ...] [GUI] [UNITY_BATCH <n>] [SHARDS <n>])
# A GoogleTest program with our main (JUCE initialised for the message thread). Registered with
# CTest; GUI tests run under xvfb-run. SHARDS n registers the program as n CTest entries,
# <name>_1of<n> to <name>_<n>of<n>, each running the tests GoogleTest's sharding gives it
# (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX): every test runs in exactly one entry, new tests find
# their entry by themselves, `ctest -R <name>` still runs the whole program, and no entry carries
# most of a large program (CTest runs them side by side and times each out on its own).
# The time-out catches a hanging entry; the sanitizers slow every entry down several times, so
# their builds allow three times as long.
if(OVRA_SANITIZE)
    set(OVRA_TEST_TIMEOUT 2700)
else()
    set(OVRA_TEST_TIMEOUT 900)
endif()

function(ovra_add_test_executable name)
    cmake_parse_arguments(ARG "GUI" "UNITY_BATCH;SHARDS" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ovra_test_support ${ARG_DEPENDS} GTest::gtest)
    target_compile_options(${name} PRIVATE ${OVRA_WARNINGS} ${OVRA_TEST_COMPILE_OPTIONS})
    if("${ARG_UNITY_BATCH}" STREQUAL "")
        set(ARG_UNITY_BATCH ${OVRA_TEST_UNITY_BATCH_SIZE})
    endif()
    ovra_speed_up(${name} UNITY_BATCH "${ARG_UNITY_BATCH}" TEST)
    set_property(TARGET ${name} PROPERTY JOB_POOL_COMPILE ovra_test_compile)
    if(ARG_GUI)
        set(command ${PROJECT_SOURCE_DIR}/scripts/xvfb-test $<TARGET_FILE:${name}>)
    else()
        set(command ${name})
    endif()
    # Screenshots and temporary folders of a CTest run go into its build folder (build/screenshots/).
    # OVRA_BINARY_DIR also marks every process a test starts: no_process_left looks for it once all
    # tests of the fixture ovra_suite have ended.
    set(environment "OVRA_SOURCE_DIR=${PROJECT_SOURCE_DIR};OVRA_BINARY_DIR=${PROJECT_BINARY_DIR};OVRA_TEST_OUTPUT_DIR=${PROJECT_BINARY_DIR}")
    if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
        add_test(NAME ${name} COMMAND ${command})
        set_tests_properties(${name} PROPERTIES TIMEOUT ${OVRA_TEST_TIMEOUT} ENVIRONMENT "${environment}"
            FIXTURES_REQUIRED ovra_suite)
        return()
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
        math(EXPR number "${index} + 1")
        set(entry ${name}_${number}of${ARG_SHARDS})
        add_test(NAME ${entry} COMMAND ${command})
        set_tests_properties(${entry} PROPERTIES TIMEOUT ${OVRA_TEST_TIMEOUT}
            ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}"
            FIXTURES_REQUIRED ovra_suite)
    endforeach()
endfunction()

# ovra_add_benchmark(<name> SOURCES... [DEPENDS ...] [UNITY_BATCH <n>]): built and run by
# scripts/bench (the target ovra_benchmarks builds them all), not by the default build: nothing in
# CTest runs a benchmark, and they were a tenth of a cold build's compile time.
function(ovra_add_benchmark name)
    cmake_parse_arguments(ARG "" "UNITY_BATCH" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ovra_bench_support ${ARG_DEPENDS} benchmark::benchmark)
    target_compile_options(${name} PRIVATE ${OVRA_WARNINGS})
    ovra_speed_up(${name} UNITY_BATCH "${ARG_UNITY_BATCH}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench
        EXCLUDE_FROM_ALL ON)
    if(NOT TARGET ovra_benchmarks)
        add_custom_target(ovra_benchmarks)
    endif()
    add_dependencies(ovra_benchmarks ${name})
endfunction()

# ovra_embed_files(<target> <output.cpp> <namespace> <header or ""> <symbol> <file> [<symbol> <file>...])
# Compiles files into <target> as constant arrays: `extern const unsigned char <symbol>[]` and
# `extern const std::size_t <symbol>Size` in <namespace>. Generated at configure time; a changed
# input re-runs the configure step.
function(ovra_embed_files target output namespace header)
    if(NOT OVRA_PREBUILT_ENGINE STREQUAL "")
        return() # the prebuilt archive holds the data (cmake/OvraPrebuilt.cmake)
    endif()
    set(source "// Generated by ovra_embed_files (cmake/OvraTargets.cmake). Do not edit.\n")
    if(header)
        string(APPEND source "#include \"${header}\"\n")
    endif()
    string(APPEND source "#include <cstddef>\n\nnamespace ${namespace}\n{\n")
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs symbol input)
        if(NOT EXISTS ${input})
            message(FATAL_ERROR "${input} is missing: run scripts/setup")
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
        file(READ ${input} hex HEX)
        file(SIZE ${input} size)
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        string(APPEND source "extern const unsigned char ${symbol}[] = {\n${bytes}\n};\nextern const std::size_t ${symbol}Size = ${size};\n\n")
    endwhile()
    string(APPEND source "} // namespace ${namespace}\n")
    file(CONFIGURE OUTPUT ${output} CONTENT "${source}" @ONLY)
    target_sources(${target} PRIVATE ${output})
    ovra_skip_unity("large generated data, rebuilt when an embedded file changes" ${output})
endfunction()
