# JUCE, compiled once into one static library that the plug-in, the standalone, the tests and the
# benchmarks all link. The JUCE module targets are INTERFACE libraries carrying sources, so they are
# linked PRIVATE here (compiling their sources once) and their include directories and definitions
# are re-exported for everyone else.

add_library(ovra_juce STATIC)

target_link_libraries(ovra_juce
    PRIVATE
        juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
        juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_audio_formats
        juce::juce_audio_devices juce::juce_audio_processors juce::juce_audio_utils juce::juce_dsp
        juce::juce_opengl juce::juce_cryptography
        juce::juce_recommended_config_flags juce::juce_recommended_warning_flags
    PUBLIC
        PkgConfig::OVRA_AUDIO_CODECS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS)

target_compile_definitions(ovra_juce
    PUBLIC
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

set_target_properties(ovra_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# Re-export what the modules would have given a direct user.
target_include_directories(ovra_juce INTERFACE $<TARGET_PROPERTY:ovra_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(ovra_juce INTERFACE $<TARGET_PROPERTY:ovra_juce,COMPILE_DEFINITIONS>)
# The modules' own system libraries (freetype, ALSA, GL, ...) follow as link-only dependencies of
# this static library.

# JUCE's MP3 reader (read only): compiled into the one file of the format module, so that the basic
# formats of every format manager include it, without changing how anything else is compiled.
set_property(SOURCE ${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp
             TARGET_DIRECTORY ovra_juce APPEND PROPERTY COMPILE_DEFINITIONS JUCE_USE_MP3AUDIOFORMAT=1)

# JUCE's own warnings are not ours to fix.
target_compile_options(ovra_juce PRIVATE -w)

# JUCE's FLAC reader shifts negative samples left (defined by every compiler we use, undefined by
# the letter of C++17); the address-sanitizer build would stop there on every FLAC file read.
if(OVRA_SANITIZE STREQUAL "address")
    target_compile_options(ovra_juce PRIVATE -fno-sanitize=shift-base)
    # JUCE's GIF decoder reads two bytes before its code buffer on the first code of every file
    # (a member of its own object, before the buffer), and JUCE makes its dragging-hand cursor
    # from a GIF: the build stopped whenever that cursor was shown. GIF files from outside are
    # decoded by the project's own reader (pools/CheckedImageReader), never by JUCE's. The bounds
    # checks of the graphics module stay; they only become recoverable, so that the one entry of
    # scripts/ubsan.supp (the GIF decoder's file) can pass while every other report still ends
    # the program (halt_on_error=1, as scripts/test sets it).
    set_property(SOURCE ${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
                 TARGET_DIRECTORY ovra_juce APPEND PROPERTY COMPILE_OPTIONS -fsanitize-recover=bounds)
    # The same for the audio formats module, for the one entry of its MP3 decoder there.
    set_property(SOURCE ${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp
                 TARGET_DIRECTORY ovra_juce APPEND PROPERTY COMPILE_OPTIONS -fsanitize-recover=bounds)
    # JUCE writes a double as text by first casting it to int, NaN included (clang reports the
    # cast; x86-64 gives INT_MIN and the text is "nan" all the same), and any script that joins
    # NaN to a text goes through it: recoverable too, for its entry of scripts/ubsan.supp.
    set_property(SOURCE ${JUCE_MODULES_DIR}/juce_core/juce_core.cpp
                 TARGET_DIRECTORY ovra_juce APPEND PROPERTY COMPILE_OPTIONS -fsanitize-recover=float-cast-overflow)
endif()
