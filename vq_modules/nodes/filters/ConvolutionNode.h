#pragma once

#include "dsp/convolution/ConvolutionBlockSizes.h"
#include "dsp/convolution/MultithreadedConvolver.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/AudioFileNodeBase.h"
#include "vq_modules/nodes/filters/NetworkHandOver.h"

namespace vennet::filters
{
/** The convolvers a convolution node renders with: one per channel of its prepare, convolver i
    loaded with channel i mod 2 of the impulse (uninitialised, and so silent, without one). Built
    and initialised whole off the audio thread. The convolvers' background threads are never
    started: a late stage runs inside the process call. */
struct ConvolverSet
{
    ConvolverSet (int numChannels, const juce::AudioBuffer<float>& impulse, int blockSize);

    juce::OwnedArray<ovra::MultithreadedConvolver> convolvers;

    /** The block sizes the convolvers were initialised with (0 without an impulse). */
    ovra::ConvolutionBlockSizes::Stages stages;
    int impulseLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolverSet)
};

/** The DSP object of the "convolution" node: convolves every channel of the network's audio with
    the impulse of its audio file, brought to the network's rate (resampleImpulse; a file rate
    that makes no finite ratio above 0, as a buffer reporting 0 Hz does, counts as the network's
    rate; a rate outside 8 kHz to 384 kHz is refused and the impulse before it stays, an impulse
    beyond 60 s is shortened, both said on the console). Before the first prepare blocks pass
    unchanged; after it, channels without a usable impulse (no file, an empty one) are silent,
    channels beyond the prepared ones pass unchanged. Frames pass unchanged.

    A prepare or a file change resamples the impulse and initialises a new ConvolverSet on its own
    thread and hands it over through the network's lock (NetworkHandOver); the set it replaces is
    freed there too. The audio thread only convolves.

    Threads: process and reset on the rendering thread; prepare and the content notification on
    the message or script thread. Process, frame and reset allocate nothing. */
class convolution : public AudioFileNodeBase
{
public:
    static juce::Identifier getStaticId() { return "convolution"; }

    convolution();
    ~convolution() override;

    /** Binds the file (AudioFileNodeBase) and keeps the network whose lock guards hand-overs. */
    void initialise (NodeBase* node) override;

    int getDisplayWidth() const override { return 256; }
    int getDisplayHeight() const override { return 100; }

    /** New convolvers for the channel count, block size and rate, loaded with the impulse. */
    void prepare (PrepareSpecs specs) override;

    /** Each channel that has a convolver, in place. */
    void process (ProcessBlockData& d) noexcept;

    /** Frames pass unchanged: the convolution works on blocks only. */
    void processFrame (float*, int) noexcept {}

    /** Clears the convolvers' histories; the impulse stays. */
    void reset() noexcept;

    /** The bound file's content changed (message thread): the new buffer, then its impulse. */
    void contentChanged() override;

    /** Resamples the current buffer and loads it into new convolvers for the prepared channels;
        nothing before the first prepare. */
    void rebuildImpulse();

    /** The set rendered with (tests; while nothing renders). */
    const ConvolverSet* getConvolverSet() const noexcept { return convolvers.get(); }

    /** The ratio from a file's rate to the network's: 1 when it is not a finite number above 0. */
    static double impulseRatio (double networkRate, double fileRate) noexcept;

private:
    /** A console message on behalf of the node's network (message or script thread). */
    void report (const juce::String& message) const;

    /** The file's range at the rate as a stereo impulse; false (said on the console) for a file
        rate outside the impulse bounds. */
    bool makeImpulse (const Buffer& b, double rate, juce::AudioBuffer<float>& impulse) const;

    /** Builds and hands over convolvers for the current buffer; a refused buffer keeps the set
        there is (keepOnRefusal) or loads the buffer accepted last. */
    void loadImpulse (bool keepOnRefusal);

    // Written by prepare, read by a build on another thread.
    std::atomic<int> numChannels { 0 }, blockSize { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> prepared { false };
    juce::CriticalSection acceptedLock; // never the audio thread
    Buffer::Ptr accepted;
    NetworkHandOver<ConvolverSet> convolvers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (convolution)
};
} // namespace vennet::filters
