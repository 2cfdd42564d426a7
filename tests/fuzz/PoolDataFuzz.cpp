// Pool data files (the plug-in's "ImageResources.dat" and "AudioResources.dat") restored into an
// image and an audio pool, every item then read: whatever the bytes, never a crash, and an audio
// item never becomes a buffer longer than its chunk can hold.
#include "codec/zorv/FlacStreamCheck.h"
#include "pools/SharedPool.h"

#include <cstdint>
#include <cstdlib>

namespace
{
template <class Pool>
void readAll (const uint8_t* data, size_t size)
{
    Pool pool (nullptr, nullptr);
    pool.getDataProvider()->restorePool (new juce::MemoryInputStream (data, size, true));

    for (const auto& r : pool.getDataProvider()->getEmbeddedReferences())
    {
        const auto handle = pool.loadFromReference (r, 1);

        if constexpr (std::is_same_v<Pool, ovra::AudioSampleBufferPool>)
            if (auto* buffer = handle.getData(); buffer != nullptr
                && (juce::int64) buffer->getNumSamples() > (juce::int64) size * zorv::FlacStreamCheck::maxFramesPerByte)
                std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    readAll<ovra::ImagePool> (data, size);
    readAll<ovra::AudioSampleBufferPool> (data, size);
    return 0;
}
