// The host's state bytes through the plug-in's setStateInformation, as a host with a damaged
// project hands them over. A refused state must leave the previous one in place; bytes that hold
// no tree restore the defaults.
#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "vq_core/notification/text/BoundedTreeReader.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace
{
struct Plugin
{
    Plugin()
    {
        // The processor installs its user presets below HOME: keep that out of the user's folder.
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        processor.reset (ovra::createFrontendProcessorFromEmbeddedData());
    }

    ~Plugin()
    {
        processor.reset();
        home.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home = juce::File::createTempFile ("fuzz-home");
    std::unique_ptr<ovra::FrontendProcessor> processor;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Plugin plugin;
    auto& p = *plugin.processor;

    juce::MemoryBlock before, after;
    p.getStateInformation (before);
    p.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    p.getStateInformation (after);

    if (after.isEmpty())
        std::abort();

    // A refused state leaves the previous one exactly as it was. Bytes that hold no tree (none, or
    // an empty root name: a first byte of 0) are no refusal: they restore the defaults.
    const bool noTree = size == 0 || data[0] == 0;

    if (! noTree && ovra::BoundedTreeReader::checkBinary (data, size).failed() && after != before)
        std::abort();

    return 0;
}
