/*
 * Runs audio through a list of biquad bands in series and exposes them through one flat attribute
 * index, where index 12 is band 2, parameter 2 (Q). Attribute writes look the band up under
 * listLock and change it under bandLock, which applyEffect holds while it filters. Changes to the
 * list itself also need the main controller's audio lock, taken first, so the audio callback can
 * walk the list without listLock. Adding, removing and restoring do their allocation and release
 * outside those locks and end with a synchronous change message.
 */
#include "vq_modules/effects/CurveEq.h"

#include "vq_core/main/MainController.h"

#include <cmath>

namespace ovra
{

namespace
{
constexpr float eqSilentDecibels = -100.0f;
constexpr int numBandParameters = CurveEq::BandOffset;

// Decibels to linear factor: 6 dB gives 10^0.3, about 1.995. At -100 dB or below the result is
// exactly 0, which getAttribute turns back into -100.
double bandGainFactor (double dB) noexcept
{
    return dB > (double) eqSilentDecibels ? std::pow (10.0, 0.05 * dB) : 0.0;
}

// The number is the flat attribute index, not the band: "Band7" holds the Q of band 1 (7 = 1 x 5 +
// 2).
juce::Identifier getBandPropertyId (int index)
{
    return juce::Identifier ("Band" + juce::String (index));
}
} // namespace

CurveEq::Band::Band (double sampleRate)
{
    enabled.store (true);
    setNumChannels (2);
    reset();
    setSmoothingTime (bandSmoothingSeconds); // marks the coefficients dirty
    setSampleRate (sampleRate);
}

CurveEq::CurveEq (MainController* mc, const juce::String& id) : MasterEffectProcessor (mc, id)
{
    finaliseModChains();

    for (auto* name : { "Gain", "Freq", "Q", "Enabled", "Type", "BandOffset" })
        parameterNames.add (name);
}

CurveEq::~CurveEq()
{
    bands.clear();
}

juce::String CurveEq::getParameterDescription (int parameter)
{
    switch (parameter)
    {
        case Gain: return "The gain in decibels if supported from the filter type.";
        case Freq: return "The frequency in Hz.";
        case Q: return "The bandwidth of the filter if supported.";
        case Enabled: return "the state of the filter band.";
        case Type: return "the filter type of the filter band.";
        case BandOffset: return "the offset that can be used to get the desired formula.";
        default: return {};
    }
}

double CurveEq::getBandSampleRate() const noexcept
{
    return preparedSampleRate > 0.0 ? preparedSampleRate : FilterLimits::defaultSampleRate;
}

float CurveEq::getAttribute (int index) const
{
    // Integer division truncates toward zero, so -3 / 5 is 0 and would pass the list check below
    // as band 0; negative indices have to be rejected first.
    if (index < 0)
        return 0.0f;

    // Held until the value has been read, because the raw band pointer takes no reference and a
    // restore could otherwise delete the band.
    const juce::SpinLock::ScopedLockType ll (listLock);
    const auto* band = juce::isPositiveAndBelow (index / numBandParameters, bands.size())
                           ? bands.begin()[index / numBandParameters] : nullptr;

    if (band == nullptr)
        return 0.0f;

    switch (index % numBandParameters)
    {
        case Gain:
        {
            const auto factor = band->getGain();
            // A factor of 0 skips the logarithm, which would be minus infinity; tiny factors are
            // floored at -100 dB. A factor of 2 reads back as about 6.02.
            return factor > 0.0 ? juce::jmax (eqSilentDecibels, (float) (20.0 * std::log10 (factor))) : eqSilentDecibels;
        }
        case Freq: return (float) band->getFrequency();
        case Q: return (float) band->getQ();
        case Enabled: return band->enabled.load() ? 1.0f : 0.0f;
        default: return (float) band->getMode();
    }
}

AttributeRange CurveEq::getAttributeRange (int index) const
{
    // Frequency and Q are clamped by the band and read back as set.
    switch (index % BandOffset)
    {
        case Gain: return { -100.0f, 60.0f };
        case Enabled: return AttributeRange::unit();
        case Type: return { 0.0f, 16.0f };
        default: return AttributeRange::any();
    }
}

void CurveEq::applyInternalAttribute (int index, float value)
{
    if (index < 0)
        return;

    // Set from a restore on the loading thread or a script callback, perhaps while another
    // restore replaces the list: the band is looked up and changed under the list's lock.
    const juce::SpinLock::ScopedLockType ll (listLock);
    auto* band = juce::isPositiveAndBelow (index / numBandParameters, bands.size()) ? bands.begin()[index / numBandParameters] : nullptr;

    if (band == nullptr)
        return;

    // Keeps the setters apart from a block being rendered. Taken after listLock; the reverse order
    // elsewhere could deadlock.
    const juce::SpinLock::ScopedLockType sl (bandLock);

    switch (index % numBandParameters)
    {
        case Gain: band->setGain (bandGainFactor ((double) value)); break;
        case Freq: band->setFrequency ((double) value); break;
        case Q: band->setQ ((double) value); break;
        case Enabled: band->enabled.store (value >= 0.5f); break;
        // Remainder 4, the type; the fraction is cut off, so 3.9 selects type 3.
        default: band->setType ((int) value); break;
    }
}

void CurveEq::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const juce::ScopedLock audioLock (getMainController()->getLock());

    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // The bands are touched only when the rate differs from the last one; a new block size alone
    // reaches just the base class.
    if (sampleRate != preparedSampleRate)
    {
        preparedSampleRate = sampleRate;
        const juce::SpinLock::ScopedLockType sl (bandLock);

        for (auto* b : bands)
            b->setSampleRate (sampleRate);
    }
}

void CurveEq::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    {
        FilterRenderBlock block (buffer, startSample, numSamples);
        // Covers the filtering only and is released before the analyser copy, so a waiting setter
        // is not held up by that.
        const juce::SpinLock::ScopedLockType sl (bandLock);

        for (auto* b : bands)
            if (b->enabled.load())
                b->render (block);
    }

    // Takes the equalised signal, after all enabled bands; a requested size of 0 means the
    // analyser is off.
    if (analyserBuffer.getRequestedSize() != 0)
        analyserBuffer.pushSamples (buffer, startSample, numSamples);
}

int CurveEq::getNumFilterBands() const noexcept
{
    const juce::SpinLock::ScopedLockType ll (listLock);
    return bands.size();
}

CurveEq::Band::Ptr CurveEq::getFilterBand (int index) const noexcept
{
    const juce::SpinLock::ScopedLockType ll (listLock);
    // The returned reference is counted before the lock is released, so the band outlives a
    // removal that follows at once.
    return juce::isPositiveAndBelow (index, bands.size()) ? bands.begin()[index] : nullptr;
}

std::unique_ptr<CurveEq::Band> CurveEq::createBand() const
{
    return std::make_unique<Band> (getBandSampleRate());
}

void CurveEq::addFilterBand (double frequency, double gainDecibels)
{
    // Made and shaped before the lock: the audio thread waits only for the append.
    auto band = createBand();

    if (band->getMode() != StaticBiquadSubType::Peak)
    {
        band->setType (StaticBiquadSubType::Peak);
        band->reset();
    }

    // No bandLock is needed here, since no other thread can reach the band until it is in the
    // list.
    band->setGain (bandGainFactor (gainDecibels));
    band->setFrequency (frequency);

    {
        const juce::ScopedLock audioLock (getMainController()->getLock());
        const juce::SpinLock::ScopedLockType ll (listLock);
        // Ownership passes from the unique_ptr to the array, whose reference count now decides the
        // band's lifetime.
        bands.add (band.release());
    }

    analyserBuffer.triggerAsyncUpdate();
    sendSynchronousChangeMessage();
}

void CurveEq::removeFilterBand (int index)
{
    Band::Ptr removed;

    // The count takes listLock itself, and a SpinLock is not re-entrant, so this test must stay
    // outside the locked block.
    if (juce::isPositiveAndBelow (index, getNumFilterBands()))
    {
        const juce::ScopedLock audioLock (getMainController()->getLock());
        const juce::SpinLock::ScopedLockType ll (listLock);
        removed = bands.removeAndReturn (index);
    }

    // Released here, once it has left the list, outside the locks (a display may still hold it).
    removed = nullptr;
    analyserBuffer.triggerAsyncUpdate();
    sendSynchronousChangeMessage();
}

juce::ValueTree CurveEq::exportAsValueTree() const
{
    auto v = MasterEffectProcessor::exportAsValueTree();
    const int count = getNumFilterBands();

    v.setProperty ("NumFilters", count, nullptr);

    // Two bands write Band0 to Band9. getAttribute locks the list for each value, so listLock must
    // not be held around this loop.
    for (int i = 0; i < count * numBandParameters; ++i)
        v.setProperty (getBandPropertyId (i), (double) getAttribute (i), nullptr);

    v.setProperty ("FFTEnabled", analyserBuffer.getRequestedSize() != 0, nullptr);
    return v;
}

void CurveEq::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    // Limits a damaged or oversized count to 0 to 256 before anything is allocated.
    const int count = juce::jlimit (0, maxBands, (int) v.getProperty ("NumFilters", 0));

    // The new bands are made before the lock and the old ones deleted after it.
    juce::ReferenceCountedArray<Band> newBands;

    for (int i = 0; i < count; ++i)
        newBands.add (new Band (getBandSampleRate()));

    {
        const juce::ScopedLock audioLock (getMainController()->getLock());
        const juce::SpinLock::ScopedLockType ll (listLock);
        // Exchanges the contents of the two arrays, so newBands holds the previous bands from here
        // on.
        bands.swapWith (newBands);

        // A preparation that ran meanwhile reached only the old bands.
        for (auto* b : bands)
            if (b->getSampleRate() != getBandSampleRate())
                b->setSampleRate (getBandSampleRate());
    }

    newBands.clear();

    // Runs after the swap because the values are addressed by index in the live list. A missing
    // property counts as 0: 0 dB for a gain, off for Enabled.
    for (int i = 0; i < count * numBandParameters; ++i)
        setInternalAttribute (i, (float) (double) v.getProperty (getBandPropertyId (i), 0.0));

    analyserBuffer.setRequestedSize ((bool) v.getProperty ("FFTEnabled", false) ? analyserSize : 0);
    // Called directly instead of triggered, so it has run before the change message goes out.
    analyserBuffer.handleAsyncUpdate();

    sendSynchronousChangeMessage();
}

} // namespace ovra
