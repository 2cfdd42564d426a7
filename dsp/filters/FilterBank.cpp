/*
 * Runs one kernel's filters for one or many voices and lets the kernel be exchanged while audio
 * runs. setMode looks the mode up in FilterModes::table and hands kernel and kernel mode to
 * setType, which builds a complete bank and swaps it in under the spin lock that rendering and the
 * parameter setters also take. The atomics hold the latest parameters, so a new bank can be loaded
 * from them and the display curve computed without touching a filter. bank is used without a null
 * check: the constructor installs one and setType never replaces it with null.
 */
#include "dsp/filters/FilterBank.h"

#include "dsp/filters/LadderSubType.h"
#include "dsp/filters/MoogFilterSubType.h"
#include "dsp/filters/MultiChannelFilter.h"
#include "dsp/filters/PhaseAllpassSubType.h"
#include "dsp/filters/RingmodFilterSubType.h"
#include "dsp/filters/SimpleOnePoleSubType.h"
#include "dsp/filters/StateVariableFilterSubType.h"
#include "dsp/filters/StaticBiquadSubType.h"

#include <cmath>

namespace ovra
{

namespace
{

// Serves the one-voice case: voice numbers are ignored, so resetVoice clears the same filter as
// reset.
template <class SubType>
class InternalMonoBank final : public FilterBank::InternalBankBase
{
public:
    InternalMonoBank() noexcept : InternalBankBase (SubType::getSubTypeIndex()) {}

    void setSampleRate (double r) noexcept override { filter.setSampleRate (r); }
    void setType (int m) noexcept override { filter.setType (m); }
    void setSmoothingTime (double s) noexcept override { filter.setSmoothingTime (s); }
    void setFrequency (double f) noexcept override { filter.setFrequency (f); }
    void setQ (double v) noexcept override { filter.setQ (v); }
    void setGain (double g) noexcept override { filter.setGain (g); }

    void render (FilterRenderBlock& block) noexcept override { filter.render (block); }
    void reset() noexcept override { filter.reset(); }
    void resetVoice (int) noexcept override { filter.reset(); }
    int getNumVoices() const noexcept override { return 1; }
    bool isPolyphonic() const noexcept override { return false; }

private:
    MultiChannelFilter<SubType> filter;
};

// Holds storage for maxVoices filters whatever the voice count, but only the first numVoices and
// the spare receive parameters.
template <class SubType>
class InternalPolyBank final : public FilterBank::InternalBankBase
{
public:
    explicit InternalPolyBank (int voices) noexcept
        : InternalBankBase (SubType::getSubTypeIndex()),
          numVoices (juce::jlimit (0, FilterBank::maxVoices, voices))
    {
    }

    // Every operation reaches the spare filter too, so a voice outside the count is filtered with
    // the bank's parameters instead of by a filter that was never prepared.
    template <typename Fn>
    void forEachFilter (Fn&& fn) noexcept
    {
        for (int i = 0; i < numVoices; ++i)
            fn (filters[i]);

        fn (spare);
    }

    void setSampleRate (double r) noexcept override { forEachFilter ([r] (auto& f) { f.setSampleRate (r); }); }
    void setType (int m) noexcept override { forEachFilter ([m] (auto& f) { f.setType (m); }); }
    void setSmoothingTime (double s) noexcept override { forEachFilter ([s] (auto& f) { f.setSmoothingTime (s); }); }
    void setFrequency (double v) noexcept override { forEachFilter ([v] (auto& f) { f.setFrequency (v); }); }
    void setQ (double v) noexcept override { forEachFilter ([v] (auto& f) { f.setQ (v); }); }
    void setGain (double v) noexcept override { forEachFilter ([v] (auto& f) { f.setGain (v); }); }

    void render (FilterRenderBlock& block) noexcept override { getFilter (block.voice).render (block); }
    void reset() noexcept override { forEachFilter ([] (auto& f) { f.reset(); }); }
    void resetVoice (int voice) noexcept override { getFilter (voice).reset(); }
    int getNumVoices() const noexcept override { return numVoices; }
    bool isPolyphonic() const noexcept override { return true; }

private:
    MultiChannelFilter<SubType>& getFilter (int voice) noexcept
    {
        // The unsigned cast folds both range checks into one: voice -1 becomes 4294967295, which
        // is above any possible count, and so gets the spare. With a count of 0 every voice does.
        return (unsigned int) voice < (unsigned int) numVoices ? filters[voice] : spare;
    }

    const int numVoices;
    MultiChannelFilter<SubType> filters[FilterBank::maxVoices];
    MultiChannelFilter<SubType> spare;
};

template <class SubType>
std::unique_ptr<FilterBank::InternalBankBase> makeBank (int numVoices)
{
    // Exactly 1 gives the mono bank. A count of 0 or less gives a polyphonic bank that uses just
    // its spare, and 300 is cut to 256.
    if (numVoices == 1)
        return std::make_unique<InternalMonoBank<SubType>>();

    return std::make_unique<InternalPolyBank<SubType>> (numVoices);
}

} // namespace

FilterBank::FilterBank (int numVoicesToUse) : numVoices (numVoicesToUse)
{
    // Must come before setSampleRate, which dereferences bank. bankType starts as NoKernel, so
    // setType sees a difference and builds. The pair is the table entry of the initial mode
    // StateVariableLP, which setMode would skip as unchanged.
    setType (FilterModes::StateVariableKernel, 0);
    setSampleRate (44100.0);
}

FilterBank::~FilterBank() = default;

std::unique_ptr<FilterBank::InternalBankBase> FilterBank::createBank (int kernelNumber, int voices)
{
    switch (kernelNumber)
    {
        case FilterModes::MoogKernel:          return makeBank<MoogFilterSubType> (voices);
        case FilterModes::LadderKernel:        return makeBank<LadderSubType> (voices);
        case FilterModes::StateVariableKernel: return makeBank<StateVariableFilterSubType> (voices);
        case FilterModes::BiquadKernel:        return makeBank<StaticBiquadSubType> (voices);
        case FilterModes::OnePoleKernel:       return makeBank<SimpleOnePoleSubType> (voices);
        case FilterModes::PhaserKernel:        return makeBank<PhaseAllpassSubType> (voices);
        case FilterModes::RingModKernel:       return makeBank<RingmodFilterSubType> (voices);
        default:                               return nullptr;
    }
}

void FilterBank::setMode (int newMode)
{
    if (newMode == mode.load())
        return;

    // Stored before the checks, so a mode without a kernel still reaches the display while the
    // audio filters stay. Going from StateVariableLP to StateVariablePeak changes the curve but
    // keeps kernel 2 in mode 0.
    mode.store (newMode);

    if (! juce::isPositiveAndBelow (newMode, (int) FilterModes::numModes))
        return;

    const auto& entry = FilterModes::table[newMode];

    // For example, mode 12 (StateVariableNotch) becomes setType (2, 3).
    if (entry.kernel != FilterModes::NoKernel)
        setType (entry.kernel, entry.kernelMode);
}

void FilterBank::setType (int kernelNumber, int kernelMode)
{
    // Lock order: this mutex first, the spin lock inside it. The render and reset methods take
    // only the spin lock, so they never wait for the allocation below.
    const std::lock_guard<std::mutex> typeLock (typeChangeMutex);

    // Both must match: another mode of the same kernel also builds a new bank.
    if (kernelNumber == bankType.load() && kernelMode == bankMode.load())
        return;

    auto newBank = createBank (kernelNumber, numVoices);

    // bankType and bankMode stay untouched here, so they go on describing the filters that run.
    if (newBank == nullptr)
        return;

    // These copies serve twice: they load the new bank, and later they show which values changed
    // while it was being built.
    const auto f = frequency.load();
    const auto g = gain.load();
    const auto r = q.load();
    const auto sr = sampleRate.load();

    newBank->setType (kernelMode);
    newBank->setFrequency (f);
    newBank->setGain ((double) g);
    newBank->setQ (r);
    // The rate goes last because it prepares and resets the filters, which then start at the
    // values just set instead of ramping towards them.
    newBank->setSampleRate (sr);

    {
        // The comparisons have to run under the lock. A value stored before them is picked up
        // here; a setter that stores later still has to take the lock, and then finds the new
        // bank.
        const juce::SpinLock::ScopedLockType sl (lock);

        // A setter that ran while the new bank was being built reached only the old bank.
        if (sampleRate.load() != sr)  newBank->setSampleRate (sampleRate.load());
        if (frequency.load() != f)    newBank->setFrequency (frequency.load());
        if (gain.load() != g)         newBank->setGain ((double) gain.load());
        if (q.load() != r)            newBank->setQ (q.load());

        bankType.store (kernelNumber);
        bankMode.store (kernelMode);
        std::swap (bank, newBank);
    }

    // newBank now holds the old filters: they are destroyed here, outside the lock.
}

void FilterBank::setSampleRate (double newSampleRate) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    sampleRate.store (newSampleRate);
    bank->setSampleRate (newSampleRate);
}

void FilterBank::setFrequency (double newFrequency) noexcept
{
    // Stored before the bank is called, as in setGain and setQ. The other way round, a bank
    // swapped in between the two steps would keep the old frequency.
    frequency.store (newFrequency);
    const juce::SpinLock::ScopedLockType sl (lock);
    bank->setFrequency (newFrequency);
}

void FilterBank::setGain (float newGain) noexcept
{
    gain.store (newGain);
    const juce::SpinLock::ScopedLockType sl (lock);
    bank->setGain ((double) newGain);
}

void FilterBank::setQ (double newQ) noexcept
{
    q.store (newQ);
    const juce::SpinLock::ScopedLockType sl (lock);
    bank->setQ (newQ);
}

void FilterBank::reset() noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    bank->reset();
}

void FilterBank::resetVoice (int voice) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    bank->resetVoice (voice);
}

void FilterBank::renderMono (FilterRenderBlock& block) noexcept
{
    // Held for the whole block, so the bank cannot be exchanged while it filters; a setter on
    // another thread spins until the block is done.
    const juce::SpinLock::ScopedLockType sl (lock);
    bank->render (block);
}

void FilterBank::renderPoly (FilterRenderBlock& block) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    bank->render (block);
}

void FilterBank::setDisplayModulation (float frequencyModulation, float gainModulation) noexcept
{
    // The two stores are independent, so a curve may combine a new frequency factor with an old
    // gain factor. The audio path does not read them.
    lastFrequencyModulation.store (frequencyModulation, std::memory_order_relaxed);
    lastGainModulation.store (gainModulation, std::memory_order_relaxed);
}

int FilterBank::getNumFiltersInUse() const noexcept
{
    // Repeats the clamp of InternalPolyBank from numVoices alone, so no lock on bank is needed.
    return numVoices == 1 ? 1 : juce::jlimit (0, maxVoices, numVoices);
}

juce::IIRCoefficients FilterBank::getCurrentCoefficients() const noexcept
{
    // The modulation scales the stored values: 1000 Hz with a factor of 0.5 draws the curve at 500
    // Hz.
    return getApproximateCoefficients (mode.load (std::memory_order_relaxed),
                                       frequency.load (std::memory_order_relaxed)
                                           * lastFrequencyModulation.load (std::memory_order_relaxed),
                                       q.load (std::memory_order_relaxed),
                                       gain.load (std::memory_order_relaxed)
                                           * lastGainModulation.load (std::memory_order_relaxed),
                                       sampleRate.load (std::memory_order_relaxed));
}

namespace
{

/** The JUCE low-pass with its Q multiplied by 3. */
juce::IIRCoefficients makeResonantLowPass (double sampleRate, double frequency, double q) noexcept
{
    // The raised Q shrinks d and so lifts the resonance, while the gain at DC stays 1. At a
    // quarter of the sample rate with q = 1, n is 1, d is 1/3 and c1 is 3/7.
    const auto n = 1.0 / std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
    const auto d = 1.0 / (3.0 * q) * n;
    const auto c1 = 1.0 / (1.0 + d + n * n);
    return { c1, 2.0 * c1, c1, 1.0, 2.0 * c1 * (1.0 - n * n), c1 * (1.0 - d + n * n) };
}

} // namespace

juce::IIRCoefficients FilterBank::getApproximateCoefficients (int filterMode, double f, double q, float g,
                                                              double sr) noexcept
{
    using C = juce::IIRCoefficients;

    // The negated test also catches NaN, which sr < 1.0 would let through.
    if (! (sr >= 1.0))
        sr = 44100.0;

    // Modulation can push the frequency past Nyquist, the highest JUCE's builders accept: 20000 Hz
    // doubled at a rate of 44100 becomes 22050.
    f = f < 20.0 ? 20.0 : juce::jmin (f, sr * 0.5);
    q = juce::jlimit (0.3, 8.0, q);
    g = juce::jlimit (0.01f, 32.0f, g);

    // The curve follows the mode, not the running bank, so the modes without a kernel have cases
    // too. LowPass and the one-pole modes leave q out; a mode outside the table gets an empty
    // coefficient set.
    switch (filterMode)
    {
        case FilterModes::LowPass:
        case FilterModes::OnePoleLowPass:        return C::makeLowPass (sr, f);
        case FilterModes::HighPass:
        case FilterModes::StateVariableHP:       return C::makeHighPass (sr, f, q);
        case FilterModes::LowShelf:              return C::makeLowShelf (sr, f, q, g);
        case FilterModes::HighShelf:             return C::makeHighShelf (sr, f, q, g);
        case FilterModes::Peak:
        case FilterModes::StateVariablePeak:     return C::makePeakFilter (sr, f, q, g);
        case FilterModes::ResoLow:
        case FilterModes::StateVariableLP:
        case FilterModes::MoogLP:                return makeResonantLowPass (sr, f, q);
        case FilterModes::OnePoleHighPass:       return C::makeHighPass (sr, f);
        case FilterModes::StateVariableNotch:    return C::makeNotchFilter (sr, f, q);
        case FilterModes::StateVariableBandPass: return C::makeBandPass (sr, f, q);
        case FilterModes::Allpass:
        case FilterModes::RingMod:               return C::makeAllPass (sr, f, q);
        // The factor adds to the 3 inside makeResonantLowPass, so q = 1 is drawn with a Q of 6.
        case FilterModes::LadderFourPoleLP:      return makeResonantLowPass (sr, f, 2.0 * q);
        case FilterModes::LadderFourPoleHP:      return C::makeHighPass (sr, f, 2.0 * q);
        default:                                 return {};
    }
}

} // namespace ovra
