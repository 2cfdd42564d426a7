#include "frontend/embedded/EmbeddedResources.h"

#include <cstddef>

// Written by the product packer from product/ (see frontend/CMakeLists.txt).
namespace ovra::embedded
{
extern const unsigned char productBlock0[], productBlock1[], productBlock2[], productBlock3[];
extern const unsigned char productBlock4[], productBlock6[], productBlock8[];
extern const std::size_t productBlock0Size, productBlock1Size, productBlock2Size, productBlock3Size;
extern const std::size_t productBlock4Size, productBlock6Size, productBlock8Size;
} // namespace ovra::embedded

namespace ovra
{
std::unique_ptr<juce::MemoryInputStream> getEmbeddedResourceStream (unsigned int type)
{
    using namespace embedded;

    auto stream = [] (const unsigned char* data, std::size_t size) {
        return std::make_unique<juce::MemoryInputStream> (data, size, false);
    };

    switch (type)
    {
        case EmbeddedBlock::AudioFilePool:      return stream (productBlock0, productBlock0Size);
        case EmbeddedBlock::ImagePool:          return stream (productBlock1, productBlock1Size);
        case EmbeddedBlock::SampleMapPool:      return stream (productBlock2, productBlock2Size);
        case EmbeddedBlock::MidiFilePool:       return stream (productBlock3, productBlock3Size);
        case EmbeddedBlock::FactoryUserPresets: return stream (productBlock4, productBlock4Size);
        case EmbeddedBlock::ExternalFiles:      return stream (productBlock6, productBlock6Size);
        case EmbeddedBlock::Preset:             return stream (productBlock8, productBlock8Size);
        default:                                return nullptr;
    }
}
} // namespace ovra
