# The plug-in "Orvenilde3": VST 3 and standalone, over the shared JUCE library and the whole engine.

ovra_component_enabled(frontend frontend_enabled)
if(NOT frontend_enabled)
    return()
endif()

juce_add_plugin(Orvenilde3
    COMPANY_NAME "Quenthal"
    PRODUCT_NAME "Orvenilde3"
    VERSION "3.0.0"
    PLUGIN_MANUFACTURER_CODE Qnth
    PLUGIN_CODE Orv3
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Synth
    FORMATS VST3 Standalone
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(Orvenilde3 PRIVATE ${PROJECT_SOURCE_DIR}/frontend/plugin/PluginEntry.cpp
    ${PROJECT_SOURCE_DIR}/frontend/plugin/StandaloneEntry.cpp)
# The standalone is our own application (frontend/standalone), which owns the audio device.
target_compile_definitions(Orvenilde3 PUBLIC JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(Orvenilde3 PUBLIC ovra_engine)
target_compile_options(Orvenilde3 PRIVATE ${OVRA_WARNINGS})

get_target_property(OVRA_VST3_BUNDLE Orvenilde3_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
set(OVRA_VST3_BUNDLE "${OVRA_VST3_BUNDLE}" CACHE INTERNAL "Path of the built VST 3 bundle")
