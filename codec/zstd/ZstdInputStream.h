#pragma once

#include <juce_core/juce_core.h>

#include "codec/zstd/ContentBudgets.h"

#include <memory>

namespace zstd
{
/** An input stream that delivers the content of the zstd frames (no dictionary) read from the
    stream it wraps and owns. Frames written one after another read as one content.

    The decompressed length is not known in advance, so getTotalLength() reports -1; getPosition()
    is the source's position, counting compressed bytes. A source that ends inside a frame ends the
    content there. zstd errors are thrown as a juce::String holding zstd's error name; content
    beyond the budget is never decoded: the read that would pass it throws "Content size above
    limit". Seeking is refused. One thread at a time.
*/
class ZstdInputStream : public juce::InputStream
{
public:
    /** Takes ownership of the source; throws std::bad_alloc when zstd cannot allocate. */
    explicit ZstdInputStream (juce::InputStream* sourceToOwn, size_t maxContentBytes = Budgets::stream);
    explicit ZstdInputStream (std::unique_ptr<juce::InputStream> source, size_t maxContentBytes = Budgets::stream);
    ~ZstdInputStream() override;

    juce::int64 getTotalLength() override { return -1; }
    /** True once every byte of content has been delivered. */
    bool isExhausted() override;
    int read (void* destination, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64) override { return false; }
    /** Appends the content (up to the given count, all when negative) to the block, which grows
        once, by exactly what was read; throws as read() does. */
    size_t readIntoMemoryBlock (juce::MemoryBlock& destBlock, ssize_t maxNumBytesToRead = -1) override;

private:
    struct State;
    std::unique_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZstdInputStream)
};
} // namespace zstd
