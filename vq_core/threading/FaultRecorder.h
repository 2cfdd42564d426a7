#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace ovra
{
class MainController;
class OvraEventBuffer;
class SuspendableProcessor;

/** What the core tells the recorder of faults inside the running engine: the stages that overran
    their share of a block, samples out of range, priority inversions, changed audio settings, a
    block's events and console texts. The main controller owns one, made with it by the creator
    the layer above registers (setCreator); without a creator it has none and records nothing.

    The render path asks isLogging() once per stage and records nothing more while it says false,
    so a recorder that is switched off costs one virtual call per stage. */
class FaultRecorder
{
public:
    /** Where a record comes from; the performance probe's budgets are indexed by these. */
    enum Location
    {
        Empty = 0,
        MainRenderCallback,
        SynthChainRendering,
        SynthPreVoiceRendering,
        SynthPostVoiceRenderingGainMod,
        SynthPostVoiceRendering,
        SynthRendering,
        TimerCallback,
        SynthVoiceRendering,
        MultiMicSampleRendering,
        SampleRendering,
        SampleLoaderPreFillVoiceBufferRead,
        SampleLoaderPreFillVoiceBufferWrite,
        SampleLoaderPostFillVoiceBuffer,
        SampleLoaderPostFillVoiceBufferWrapped,
        SampleVoiceBufferFill,
        SampleVoiceBufferFillPost,
        SampleLoaderReadOperation,
        MasterEffectRendering,
        ConvolutionRendering,
        VoiceEffectRendering,
        ScriptFXRendering,
        ScriptFXRenderingPost,
        ModulatorChainVoiceRendering,
        ModulatorChainTimeVariantRendering,
        DspInstanceRendering,
        DspInstanceRenderingPost,
        NoteOnCallback,
        NoteOffCallback,
        ScriptMidiEventCallback,
        SampleStart,
        DeleteOneSample,
        DeleteAllSamples,
        AddOneSample,
        AddMultipleSamples,
        SampleMapLoading,
        SampleMapLoadingFromFile,
        SamplePreloadThread,
        numLocations
    };

    virtual ~FaultRecorder() = default;

    /** Any thread, the audio thread included: whether anything is recorded now. */
    virtual bool isLogging() const noexcept = 0;

    /** Any thread: 0 "Low", 1 "Mid", 2 "High"; the performance probe's tolerance follows it. */
    virtual int getWarningLevel() const noexcept = 0;

    /** Audio thread: a stage used more than its share of the block. Lock-free, no allocation. */
    virtual void logPerformanceWarning (int location, float percentage, float average, float limit,
                                        SuspendableProcessor* p) noexcept = 0;

    /** Audio thread, while logging: checks rendered samples; false when some are out of range.
        Lock-free, no allocation. */
    virtual bool checkSampleData (SuspendableProcessor* p, int location, bool isRightChannel, const float* data,
                                  int numSamples) noexcept = 0;

    /** Audio thread, at the start of each audio callback: counts the callback and records a
        change of the sample rate or of the block size against the last callback's. */
    virtual void checkAudioSettings (double sampleRate, int blockSize) noexcept = 0;

    /** Audio thread, after each rendered callback: the output, for an audio dump that may be
        recording. Never waits and never allocates. */
    virtual void writeToAudioDump (const juce::AudioBuffer<float>& output, int numSamples, double sampleRate) noexcept = 0;

    /** Audio thread: whether another thread holds the lock the audio thread is about to take. */
    virtual void checkPriorityInversion (const juce::CriticalSection& lockToCheck) noexcept = 0;

    /** Audio thread, while logging: the block's events. Lock-free, no allocation. */
    virtual void logEvents (const OvraEventBuffer& events) noexcept = 0;

    /** Any thread but the audio thread: a console text, whether or not logging is on. */
    virtual void logMessage (const juce::String& text) = 0;

    /** Makes the recorder of a new main controller (message thread, inside its constructor). */
    using Creator = std::unique_ptr<FaultRecorder> (*) (MainController&);

    /** Installs the creator for main controllers made from now on (nullptr makes them without)
        and returns the one installed before. */
    static Creator setCreator (Creator creator) noexcept;

    /** A new recorder from the installed creator, or nullptr when none is installed. */
    static std::unique_ptr<FaultRecorder> create (MainController& mc);
};
} // namespace ovra
