/*
 * Unpacks the embedded processor tree and external files through one helper, opens the pool blocks
 * as streams and builds the processor from them. The constructor already restores the tree and
 * compiles its scripts, so these inputs must be ready first; user presets, global settings and
 * samples follow on the finished object.
 */
#include "frontend/FrontendFactory.h"

#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/embedded/EmbeddedResources.h"

namespace ovra
{
namespace
{
// Provider and type belong together: zstd data packed with a dictionary expands only with that
// same dictionary.
template <class Provider>
juce::ValueTree expandTreeBlock (unsigned int type, size_t budget)
{
    juce::MemoryBlock data;
    if (auto stream = getEmbeddedResourceStream (type))
        stream->readIntoMemoryBlock (data);

    // A block that does not expand leaves an empty tree: the processor is built all the same.
    zstd::ZCompressor<Provider> compressor (budget);
    juce::ValueTree tree;

    if (const auto r = compressor.expand (data, tree); r.failed())
        juce::Logger::writeToLog ("The embedded block " + juce::String (type) + " was not expanded: " + r.getErrorMessage());

    return tree;
}
} // namespace

FrontendProcessor* createFrontendProcessorFromEmbeddedData()
{
    const auto preset = expandTreeBlock<PresetDictionaryProvider> (EmbeddedBlock::Preset, zstd::Budgets::preset);

    // A null stream is allowed here: loadPoolData then opens the pool's .dat file in the root
    // folder.
    auto images = getEmbeddedResourceStream (EmbeddedBlock::ImagePool);
    auto audioFiles = getEmbeddedResourceStream (EmbeddedBlock::AudioFilePool);
    auto sampleMaps = getEmbeddedResourceStream (EmbeddedBlock::SampleMapPool);
    auto midiFiles = getEmbeddedResourceStream (EmbeddedBlock::MidiFilePool);

    const auto externalFiles = expandTreeBlock<JavascriptDictionaryProvider> (EmbeddedBlock::ExternalFiles, zstd::Budgets::embeddedBlock);

    // release() passes ownership of the streams; externalFiles may stay local because the
    // processor keeps reference-counted handles to its children.
    auto* processor = new FrontendProcessor (preset, images.release(), audioFiles.release(), sampleMaps.release(),
                                             midiFiles.release(), &externalFiles);

    const auto presets = getEmbeddedResourceStream (EmbeddedBlock::FactoryUserPresets);

    try
    {
        installFactoryUserPresets (presets->getData(), presets->getDataSize());
        processor->restoreGlobalSettings (*processor);
        // Restoring the tree skipped sample preloading, so this comes after construction.
        processor->getFrontendHandler().loadSamplesAfterSetup (*processor);
    }
    catch (const juce::String& error)
    {
        processor->sendOverlayMessage (OverlayMessageBroadcaster::CriticalErrorState, error);
    }

    return processor;
}
} // namespace ovra
