#pragma once

#include "dsp/filters/FilterModes.h"
#include "dsp/filters/FilterRenderBlock.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace ovra
{

/** The filters of the polyphonic filter effect: one MultiChannelFilter per voice, all over the
    kernel that the current filter mode (FilterModes) selects, plus the display coefficients.

    A bank built for exactly one voice keeps a single filter (renderMono, reset); any other voice
    count gives a polyphonic bank of up to 256 voices (renderPoly, resetVoice). Voices outside the
    count share one spare filter that receives the same parameters as the real voices.

    Threads:
    - audio thread: renderMono, renderPoly, reset, resetVoice, setDisplayModulation. Allocation-free;
      each takes the spin lock once.
    - any thread: setFrequency, setGain, setQ (under the spin lock, touching only ramp targets).
    - message or scripting thread: setMode and setType, which build a new bank outside the lock and
      only exchange the pointer under it; the owner's preparation: setSampleRate.
    - message thread: getCurrentCoefficients (reads atomics, takes no lock).
*/
class FilterBank
{
public:
    static constexpr int maxVoices = 256;

    /** The set of filters of one kernel. */
    class InternalBankBase
    {
    public:
        explicit InternalBankBase (int kernelNumberToUse) noexcept : kernelNumber (kernelNumberToUse) {}
        virtual ~InternalBankBase() = default;

        virtual void setSampleRate (double newSampleRate) noexcept = 0;
        virtual void setType (int kernelMode) noexcept = 0;
        virtual void setSmoothingTime (double seconds) noexcept = 0;
        virtual void setFrequency (double newFrequency) noexcept = 0;
        virtual void setQ (double newQ) noexcept = 0;
        virtual void setGain (double newGain) noexcept = 0;

        virtual void render (FilterRenderBlock& block) noexcept = 0;
        virtual void reset() noexcept = 0;
        virtual void resetVoice (int voice) noexcept = 0;
        virtual int getNumVoices() const noexcept = 0;
        virtual bool isPolyphonic() const noexcept = 0;

        const int kernelNumber;
    };

    explicit FilterBank (int numVoices);
    ~FilterBank();

    /** Message or scripting thread: selects the filter for a mode (may allocate a new bank). */
    void setMode (int newMode);

    /** Message or scripting thread: replaces the bank when the kernel or its mode differs. A kernel
        number without a kernel (3, or outside 0..7) keeps the current bank. */
    void setType (int kernelNumber, int kernelMode);

    /** Stores the rate and prepares (resets) every filter. Called from the owner's preparation. */
    void setSampleRate (double newSampleRate) noexcept;

    void setFrequency (double newFrequency) noexcept;
    void setGain (float newGain) noexcept;
    void setQ (double newQ) noexcept;

    /** Audio thread, one-voice bank: snaps the ramps and clears the filter's state. */
    void reset() noexcept;

    /** Audio thread, polyphonic bank: snaps the ramps and clears the state of one voice's filter. */
    void resetVoice (int voice) noexcept;

    /** Audio thread: filters a block with the one-voice bank's filter. */
    void renderMono (FilterRenderBlock& block) noexcept;

    /** Audio thread: filters a block with the filter of block.voice (the spare filter for a voice
        outside the bank's voice count). */
    void renderPoly (FilterRenderBlock& block) noexcept;

    /** Audio thread (owner): the modulation values of the display voice's latest block. */
    void setDisplayModulation (float frequencyModulation, float gainModulation) noexcept;
    void setDisplayVoice (int voice) noexcept { displayVoice.store (voice, std::memory_order_relaxed); }
    int getDisplayVoice() const noexcept { return displayVoice.load (std::memory_order_relaxed); }

    /** Message thread: the display approximation of the current mode with the last modulation. */
    juce::IIRCoefficients getCurrentCoefficients() const noexcept;

    /** The display approximation of a filter mode, with the display's own clamps. Any thread. */
    static juce::IIRCoefficients getApproximateCoefficients (int mode, double frequency, double q, float gain,
                                                             double sampleRate) noexcept;

    int getMode() const noexcept { return mode.load (std::memory_order_relaxed); }
    int getBankType() const noexcept { return bankType.load (std::memory_order_relaxed); }
    int getBankMode() const noexcept { return bankMode.load (std::memory_order_relaxed); }
    int getNumVoices() const noexcept { return numVoices; }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    double getFrequency() const noexcept { return frequency.load (std::memory_order_relaxed); }
    double getQ() const noexcept { return q.load (std::memory_order_relaxed); }
    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }

    /** The filters in use (1 for a one-voice bank, the clamped voice count otherwise) and whether
        the bank is polyphonic. Any thread. */
    int getNumFiltersInUse() const noexcept;
    bool isPolyphonic() const noexcept { return numVoices != 1; }

private:
    static std::unique_ptr<InternalBankBase> createBank (int kernelNumber, int numVoices);

    juce::SpinLock lock;
    std::atomic<int> mode { FilterModes::StateVariableLP };
    std::atomic<double> frequency { 20000.0 };
    std::atomic<float> gain { 1.0f };
    std::atomic<double> q { 1.0 };
    std::atomic<float> lastFrequencyModulation { 1.0f };
    std::atomic<float> lastGainModulation { 1.0f };
    std::atomic<int> displayVoice { -1 };
    std::atomic<double> sampleRate { 44100.0 };
    const int numVoices;
    std::atomic<int> bankType { FilterModes::NoKernel };
    std::atomic<int> bankMode { -1 };
    std::unique_ptr<InternalBankBase> bank;

    std::mutex typeChangeMutex; // serialises setType between the message and the scripting thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterBank)
};

} // namespace ovra
