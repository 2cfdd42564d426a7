#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace zstd
{
/** An output stream that compresses everything written to it into one zstd frame (level 19, no
    dictionary) on the stream it wraps and owns.

    Each write leaves the stream as complete zstd blocks; flush() closes the frame. Writing after a
    flush starts a further frame. Destroying the stream without flush() leaves a frame without its
    end. zstd errors are thrown as a juce::String holding zstd's error name. Seeking is refused.
    One thread at a time.
*/
class ZstdOutputStream : public juce::OutputStream
{
public:
    /** Takes ownership of the destination; throws std::bad_alloc when zstd cannot allocate. */
    explicit ZstdOutputStream (juce::OutputStream* destinationToOwn);
    explicit ZstdOutputStream (std::unique_ptr<juce::OutputStream> destination);
    ~ZstdOutputStream() override;

    /** Closes the frame and hands its end to the destination (which is not flushed). */
    void flush() override;
    bool setPosition (juce::int64) override { return false; }
    /** The destination's position: compressed bytes, not the bytes written here. */
    juce::int64 getPosition() override;
    /** Returns whether every write to the destination succeeded. */
    bool write (const void* data, size_t numBytes) override;

private:
    struct State;
    std::unique_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZstdOutputStream)
};
} // namespace zstd
