# Compiler launcher and sanitizer flags. Included before any target is made.

find_program(OVRA_CCACHE ccache)
if(OVRA_CCACHE)
    # JUCE's __DATE__/__TIME__ uses would otherwise defeat the cache; pch_defines lets ccache cache
    # files that use the precompiled header (it cannot see the macros inside it). The header itself
    # is hashed as an input, so a changed header still misses.
    set(launcher ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_PCH_EXTERNAL_CHECKSUM=true
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${OVRA_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# Programs (the tests, the benchmarks, the test host) link with mold where it is installed: each of
# them links the whole static engine, and mold does it in a fraction of the default linker's time.
# Shared objects (the plug-in) keep the default linker, whose handling of the asmjit archive
# (jit/CMakeLists.txt) the build checks.
find_program(OVRA_MOLD mold)
if(OVRA_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT OVRA_FUZZ)
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -fuse-ld=mold")
endif()

# The sanitizer builds keep line tables only (-g1): a report still names each frame's file and line,
# and without the local variables' descriptions each statically linked test program is a fraction
# of its size. Their programs link as position-dependent executables: the instrumentation's static
# data (every check site's location, every global's descriptor) holds millions of pointers, each a
# dynamic relocation in a position-independent program. Measured on codec_tests in the address
# build: 820 MB with -g, 542 MB with -g1, 394 MB with -g1 and -no-pie (the whole address build of
# the tree took about 40 GB before).
if(OVRA_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g1 -fno-omit-frame-pointer)
    # GCC warns at every std::atomic_thread_fence under ThreadSanitizer. Our own code has none; the
    # lock-free queue library's fences are covered by vq_core/notification/queues/SanitizerSupport.cpp.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-tsan)
    endif()
    set(OVRA_SANITIZE_LINK_OPTIONS -fsanitize=thread)
elseif(OVRA_SANITIZE STREQUAL "address")
    # GCC 12 reports maybe-uninitialized inside std::regex's std::function under these sanitizers
    # (a false positive of the instrumented code that -Werror would turn into a failed build).
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -g1 -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
    set(OVRA_SANITIZE_LINK_OPTIONS -fsanitize=address,undefined)
elseif(NOT OVRA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "OVRA_SANITIZE must be thread, address or empty")
endif()
if(OVRA_SANITIZE)
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
endif()
# Every program linked here needs the sanitizer's runtime; ovra_engine hands the same options to a
# program of another project that links it (its own flags do not reach this folder's libraries).
if(OVRA_SANITIZE_LINK_OPTIONS)
    add_link_options(${OVRA_SANITIZE_LINK_OPTIONS})
endif()

# scripts/fuzz builds with clang and OVRA_FUZZ: all code gets libFuzzer's coverage hooks and the
# fuzz targets become libFuzzer programs (tests/fuzz).
option(OVRA_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)
if(OVRA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(ovra_component_enabled folder out)
    if(OVRA_COMPONENTS STREQUAL "")
        set(${out} TRUE PARENT_SCOPE)
    else()
        list(FIND OVRA_COMPONENTS ${folder} idx)
        if(idx EQUAL -1)
            set(${out} FALSE PARENT_SCOPE)
        else()
            set(${out} TRUE PARENT_SCOPE)
        endif()
    endif()
endfunction()
