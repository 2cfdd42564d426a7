#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/AudioFileNodeBase.h"

#include <atomic>

namespace vennet::core
{
/** The DSP object of the node "file_player": loops the selected range of the node's audio file,
    resampled by linear interpolation to the processing rate (file samples per processed sample
    taken at prepare), and adds it to the signal; node channel c reads file channel c modulo the
    file's channel count. The play position (file samples from the range start, kept inside the
    range) is published to the audio file as a fraction of the range for its display's cursor.

    Owned by value by its node. Threads: the file, its range and its binding change on the message
    thread (AudioFileNodeBase); the audio thread reads the buffer only by try-lock, so while a
    replacement holds the lock the block or frame passes as with no file, and a replaced buffer is
    released on the replacing thread, never while a block or frame reads it. The audio file that
    receives the position is swapped under a spin lock of its own that the audio thread only
    tries. Prepare under the network lock. Nothing allocates while processing. */
class file_player : public AudioFileNodeBase,
                    private AudioFileNodeBase::Listener
{
public:
    file_player() = default;

    /** Stops following the file, then the audio-file part goes (it ends with the base's). */
    ~file_player() override;

    static juce::Identifier getStaticId() { return "file_player"; }

    int getDisplayWidth() const override { return 256; }
    int getDisplayHeight() const override { return 100; }

    /** Binds the file (AudioFileNodeBase) and follows which one the node binds. */
    void initialise (NodeBase* node) override;

    /** File samples per processed sample: the current buffer's rate over the prepared one. */
    void prepare (PrepareSpecs specs) override;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept { uptime = 0.0; }

    /** The play position in file samples from the range start (rendering thread). */
    double getPlayPosition() const noexcept { return uptime; }
    double getPlaybackSpeed() const noexcept { return uptimeDelta; }

    /** The position last published, 0 .. 1 of the range (any thread). */
    double getPublishedPosition() const noexcept { return publishedPosition.load (std::memory_order_relaxed); }

private:
    void audioFileChanged (AudioFile* f) override;

    /** The buffer's audio of one read, or nothing to play. */
    struct Source
    {
        const float* channels[AudioFile::maxChannels] {};
        int numChannels = 0;
        int length = 0;
    };

    static bool getSource (const Buffer* b, Source& s) noexcept;

    /** The value at position p (0 <= p < length) of one source channel. */
    static float read (const float* samples, int length, double p) noexcept;

    /** p one step on, kept inside the range. */
    double advance (double p, int length) const noexcept;

    /** The fraction of the range played, to the audio file when its lock is free. */
    void publish (int length) noexcept;

    double uptime = 0.0;
    double uptimeDelta = 1.0;
    std::atomic<double> publishedPosition { 0.0 };

    juce::SpinLock positionTargetLock;
    AudioFile::Ptr positionTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (file_player)
};
} // namespace vennet::core
