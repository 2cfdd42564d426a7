# The plug-in "Orvenilde3": VST 3 and standalone, over the shared JUCE library and the whole engine.

ovra_component_enabled(frontend frontend_enabled)
if(NOT frontend_enabled)
    return()
endif()

# What every bundle of the instrument announces; the product's name, code and formats follow.
set(OVRA_PLUGIN_OPTIONS
    COMPANY_NAME "Quenthal"
    VERSION "3.0.0"
    PLUGIN_MANUFACTURER_CODE Qnth
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Synth
    COPY_PLUGIN_AFTER_BUILD FALSE)

juce_add_plugin(Orvenilde3 ${OVRA_PLUGIN_OPTIONS}
    PRODUCT_NAME "Orvenilde3"
    PLUGIN_CODE Orv3
    FORMATS VST3 Standalone)

target_sources(Orvenilde3 PRIVATE ${PROJECT_SOURCE_DIR}/frontend/plugin/PluginEntry.cpp
    ${PROJECT_SOURCE_DIR}/frontend/plugin/StandaloneEntry.cpp)
# The standalone is our own application (frontend/standalone), which owns the audio device.
target_compile_definitions(Orvenilde3 PUBLIC JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(Orvenilde3 PUBLIC ovra_engine)
target_compile_options(Orvenilde3 PRIVATE ${OVRA_WARNINGS})

get_target_property(OVRA_VST3_BUNDLE Orvenilde3_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
set(OVRA_VST3_BUNDLE "${OVRA_VST3_BUNDLE}" CACHE INTERNAL "Path of the built VST 3 bundle")

# ovra_add_product_bundle(<target> <plugin code> <product folder>)
# A further VST 3 bundle from the same plug-in sources that carries another product folder (laid
# out as product/, packed by the same packer). The packed blocks are compiled into the bundle's own
# module, so the linker takes them before it looks into the library that holds the default
# product's blocks (that archive member is then never pulled; two definitions would not link).
# JUCE stays the shared library; only the plug-in client's few sources compile again.
function(ovra_add_product_bundle target code product)
    juce_add_plugin(${target} ${OVRA_PLUGIN_OPTIONS}
        PRODUCT_NAME "${target}"
        PLUGIN_CODE ${code}
        FORMATS VST3)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/frontend/plugin/PluginEntry.cpp)
    target_link_libraries(${target} PUBLIC ovra_engine)
    target_compile_options(${target} PRIVATE ${OVRA_WARNINGS})

    file(GLOB_RECURSE product_files CONFIGURE_DEPENDS ${product}/*)
    set(source ${PROJECT_BINARY_DIR}/generated/${target}/EmbeddedProduct.cpp)
    add_custom_command(
        OUTPUT ${source}
        COMMAND ovra-product-packer ${product} ${source}
        DEPENDS ovra-product-packer ${product_files}
        COMMENT "Packing the product of ${target}"
        VERBATIM)
    target_sources(${target}_VST3 PRIVATE ${source})
endfunction()
