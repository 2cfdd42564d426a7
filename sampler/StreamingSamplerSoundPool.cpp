/*
 * Registers the formats sample files are read through and keeps the count of open ones.
 */
#include "sampler/StreamingSamplerSoundPool.h"

#include "codec/zorv/OvraLosslessAudioFormat.h"

namespace ovra
{
StreamingSamplerSoundPool::StreamingSamplerSoundPool()
{
    afm.registerBasicFormats();
    // The manager takes ownership of the format; false keeps it from becoming the default.
    afm.registerFormat (new zorv::OvraLosslessAudioFormat(), false);
}

StreamingSamplerSoundPool::~StreamingSamplerSoundPool() = default;

void StreamingSamplerSoundPool::increaseNumOpenFileHandles()
{
    ++numOpenFileHandles;
}

void StreamingSamplerSoundPool::reportRefusedFile (const juce::String& file, const juce::String& reason)
{
    DBG ("The sample " + file + " was not loaded: " + reason);
    // DBG expands to nothing in release builds, which would leave both parameters unused.
    juce::ignoreUnused (file, reason);
}

void StreamingSamplerSoundPool::decreaseNumOpenFileHandles()
{
    decrementNotBelowZero (numOpenFileHandles);
}
} // namespace ovra
