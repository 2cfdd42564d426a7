#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace ovra::test
{
/** The repository root (for fixtures under tests/). */
juce::File sourceDir();
/** The build folder (the programs and fixtures it holds; tests never write into it). */
juce::File binaryDir();
/** Where a test run writes its screenshots and temporary folders: the folder named by the
    variable OVRA_TEST_OUTPUT_DIR when it is set, else the working folder. Two runs given two
    folders never touch each other's files. */
juce::File outputDir();
/** The built VST 3 bundle (may not exist when the front end is not part of the build). */
juce::File vst3Bundle();
/** The bundle built from the plug-in sources with the test product of one sampler
    (tests/frontend/SamplerProduct); may not exist when the front end is not part of the build. */
juce::File samplerTestBundle();
/** The bundle of the test product whose interface shows one control of each kind
    (tests/frontend/InterfaceProduct). */
juce::File interfaceTestBundle();

/** A fresh, empty folder under outputDir()/test-tmp, removed when the returned object dies. */
struct ScopedTempDir
{
    ScopedTempDir();
    ~ScopedTempDir();
    juce::File dir;
};

/** Points HOME at a fresh folder (and drops XDG_CONFIG_HOME) for its lifetime, so that the
    plug-in's application-data, documents and sample folders start empty. */
struct ScopedHome
{
    ScopedHome();
    ~ScopedHome();

    /** ~/.config/Quenthal/Orvenilde3 */
    juce::File appData() const;
    /** ~/Documents/Quenthal/Orvenilde3/Samples, the default sample folder */
    juce::File defaultSamples() const;

    ScopedTempDir temp;
    std::optional<std::string> oldHome, oldConfig;
};

/** Makes the current home's sample folder the folder of the product's monoliths the build wrote
    (<build>/productsamples/monoliths), as after an installation of the product's samples: the
    embedded product then starts with its samplers playing and no overlay. False when the build
    made no monoliths. */
bool linkTheProductSamples();

/** A fresh home whose sample folder holds the product's samples (linkTheProductSamples), for
    tests of the embedded product's editor and windows, which the missing-samples overlay would
    cover otherwise. */
struct ScopedHomeWithProductSamples : ScopedHome
{
    ScopedHomeWithProductSamples() { samplesLinked = linkTheProductSamples(); }
    bool samplesLinked = false;
};

/** A fresh home whose XDG_DATA_HOME is its own "data" folder for its lifetime: where the sample
    installer puts its default destination. */
struct ScopedDataHome : ScopedHome
{
    ScopedDataHome();
    ~ScopedDataHome();

    juce::File data() const { return temp.dir.getChildFile ("data"); }

    std::optional<std::string> oldDataHome;
};
} // namespace ovra::test
