#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ovra
{
/** The product content compiled into the plug-in, addressed by block number. The bytes live in
    the library's read-only data; a stream reads them in place. */
namespace EmbeddedBlock
{
enum Type : unsigned int
{
    AudioFilePool = 0,
    ImagePool = 1,
    SampleMapPool = 2,
    MidiFilePool = 3,
    FactoryUserPresets = 4,
    ExternalFiles = 6,
    Preset = 8
};
} // namespace EmbeddedBlock

/** A new stream over the block of that type, at position 0, without a copy of the bytes; null for
    5, 7 and every number above 8. Each call gives an independent stream. Any thread. */
std::unique_ptr<juce::MemoryInputStream> getEmbeddedResourceStream (unsigned int type);
} // namespace ovra
