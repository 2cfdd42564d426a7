/*
 * Runs a stereo signal through filters, gain, bias, an optional limiter and a selected shaper,
 * then filters out DC, evens out the level and mixes the dry signal back in. Setters store atomics
 * and call the method that derives the rest: updateMode() leads to updateGain(), which measures
 * the curve for the automatic gain, and updateOversampling() swaps in a new oversampler.
 * applyEffect() holds the shaper lock while shaping, so that swap can't happen halfway.
 * prepareToPlay() must run first, because it sizes the dry buffer, and a block that doesn't fit
 * into it is left unprocessed.
 */
#include "vq_modules/effects/ShapeFX.h"

#include "vq_core/main/MainController.h"

#include <cmath>

namespace ovra
{

namespace shapeFxDetail
{
// This array and the one below are indexed by parameter number, so a new parameter needs its entry
// at the same position in both.
constexpr float defaultValues[ShapeFX::numParameters] = { 0.0f, 0.0f, 20.0f, 20000.0f, 1.0f, 1.0f, 0.0f,
                                                          0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f };

constexpr const char* parameterIds[ShapeFX::numParameters] = { "BiasLeft", "BiasRight", "HighPass", "LowPass",
                                                               "Mode", "Oversampling", "Gain", "Reduce",
                                                               "Autogain", "LimitInput", "Drive", "Mix",
                                                               "BypassFilters" };

float gainToDecibels (float factor) noexcept
{
    return factor > 0.0f ? juce::jmax (20.0f * std::log10 (factor), -100.0f) : -100.0f;
}

// Zero, denormals, infinities and NaN all fail this test, so it catches both a vanished gain and
// the result of dividing by zero.
bool isNormal (float v) noexcept { return std::isnormal (v); }
} // namespace shapeFxDetail

using namespace shapeFxDetail;

//==============================================================================
float ShapeFX::interpolateTable (const Table& t, float p, bool wrap) noexcept
{
    if (! (p >= 0.0f)) // NaN and negative positions read entry 0
        return t.getTableValue (0);

    const int size = t.getTableSize();
    // Position 10.25 gives 0.75 of entry 10 plus 0.25 of entry 11. At the last entry the neighbour
    // is that entry itself or, with wrap, entry 0.
    const int i = juce::jmin ((int) p, size - 1);
    const float frac = p - (float) i;
    const int next = wrap ? (i + 1) % size : juce::jmin (i + 1, size - 1);
    return (1.0f - frac) * t.getTableValue (i) + frac * t.getTableValue (next);
}

ShapeFX::TableShaper::TableShaper() : table (std::make_unique<SampleLookupTable>()) {}

float ShapeFX::TableShaper::getSingleValue (float x) const noexcept
{
    const float p = juce::jmin (std::abs (x), 1.0f) * 511.0f;
    return interpolateTable (*table, p) * ShapeFunctions::sign (x);
}

ShapeFX::TableUpdater::TableUpdater (ShapeFX& owner) : fx (owner) {}

ShapeFX::TableUpdater::~TableUpdater()
{
    if (auto* t = fx.getTable (0))
        t->removeChangeListener (this);
}

//==============================================================================
ShapeFX::ShapeFX (MainController* mc, const juce::String& id) : MasterEffectProcessor (mc, id)
{
    dryDelayLeft.setSampleRate (44100.0);
    dryDelayRight.setSampleRate (44100.0);

    changeBroadcaster = std::make_unique<SafeChangeBroadcaster>();
    changeBroadcaster->setHandler (mc->getGlobalUIUpdater());

    initShapers();
    finaliseModChains();

    tableUpdater = std::make_unique<TableUpdater> (*this);
    getTable (0)->addChangeListener (tableUpdater.get());
    changeBroadcaster->addChangeListener (tableUpdater.get());

    for (auto* name : parameterIds)
        parameterNames.add (name);

    updateMode();
    updateOversampling();
    updateGain();
    updateMix();
}

ShapeFX::~ShapeFX()
{
    // The listener is taken off the broadcaster while both are alive, and it goes before the
    // shapers because its destructor still asks for the table.
    changeBroadcaster->removeChangeListener (tableUpdater.get());
    changeBroadcaster.reset();
    tableUpdater.reset();
    oversampler.reset();
    shapers.clear();
}

void ShapeFX::initShapers()
{
    // Each slot starts with an identity shaper, so an index within the table always finds an
    // object; put() deletes the placeholder it replaces.
    for (int i = 0; i < numShapers; ++i)
    {
        shapers.add (new FuncShaper<ShapeFunctions::Linear>());
        shapeNames.add ("unused");
    }

    auto put = [this] (int slot, ShaperBase* s, const char* name) {
        shapers.set (slot, s, true);
        shapeNames.set (slot, name);
    };

    put (1, new FuncShaper<ShapeFunctions::Linear>(), "Linear");
    put (2, new FuncShaper<ShapeFunctions::Atan>(), "Atan");
    put (3, new FuncShaper<ShapeFunctions::Tanh>(), "Tanh");
    put (4, new FuncShaper<ShapeFunctions::Sin>(), "Sin");
    put (5, new FuncShaper<ShapeFunctions::Asinh>(), "Asinh");
    put (saturateSlot, new InternalSaturator(), "Saturate");
    put (7, new FuncShaper<ShapeFunctions::Square>(), "Square");
    put (8, new FuncShaper<ShapeFunctions::SquareRoot>(), "SquareRoot");
    put (curveSlot, new TableShaper(), "Curve");
}

Table* ShapeFX::getTable (int)
{
    return &static_cast<TableShaper*> (shapers[curveSlot])->getTable();
}

//==============================================================================
float ShapeFX::getDefaultValue (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? defaultValues[index] : 0.0f;
}

float ShapeFX::getAttribute (int index) const
{
    switch (index)
    {
        case BiasLeft: return biasLeft.load();
        case BiasRight: return biasRight.load();
        case HighPass: return highPassFrequency.load();
        case LowPass: return lowPassFrequency.load();
        case Mode: return (float) mode.load();
        case Oversampling: return (float) oversamplingFactor.load();
        case Gain: return gainToDecibels (gain.load());
        case Reduce: return reduce.load();
        case Autogain: return autogain.load() ? 1.0f : 0.0f;
        case LimitInput: return limitInput.load() ? 1.0f : 0.0f;
        case Drive: return drive.load();
        case Mix: return mix.load();
        case BypassFilters: return bypassFilters.load() ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

AttributeRange ShapeFX::getAttributeRange (int index) const
{
    switch (index)
    {
        case BiasLeft:
        case BiasRight: return { -10.0f, 10.0f };
        case HighPass:
        case LowPass: return { 20.0f, 40000.0f };
        // every factor costs a block of filtering: 16x is the stated bound
        case Oversampling: return { 0.0f, 16.0f };
        case Gain: return { -100.0f, 60.0f };
        case Reduce: return { 0.0f, 1000.0f };
        case Autogain:
        case LimitInput:
        case Mix:
        case BypassFilters: return AttributeRange::unit();
        default: return AttributeRange::any();
    }
}

void ShapeFX::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        case BiasLeft: biasLeft.store (value); break;
        case BiasRight: biasRight.store (value); break;
        case HighPass:
            // The frequency is stored first because updateFilters() reads it back from the atomic.
            // Anything below 20 Hz, such as a 0 from an incomplete state, becomes 20.
            highPassFrequency.store (juce::jmax (value, 20.0f));
            updateFilters (false);
            break;
        case LowPass:
            lowPassFrequency.store (juce::jmax (value, 20.0f));
            updateFilters (true);
            break;
        case Mode:
            mode.store ((int) value);
            updateMode();
            break;
        case Oversampling:
            // A rebuild allocates and drops the filter history, so it happens only when the
            // truncated factor really changes.
            if ((int) value != oversamplingFactor.load())
            {
                oversamplingFactor.store ((int) value);
                updateOversampling();
            }
            break;
        case Gain:
            // Decibels become a factor: 20 gives 10, and -100 or less gives 0. updateMode() then
            // leads to a new measurement, because the automatic gain depends on how far the gain
            // drives into the curve.
            gain.store (value <= -100.0f ? 0.0f : std::pow (10.0f, value * 0.05f));
            updateMode();
            break;
        case Reduce: reduce.store (value); break;
        case Autogain:
            autogain.store (value > 0.5f);
            updateMode();
            break;
        case LimitInput: limitInput.store (value > 0.5f); break;
        case Drive: drive.store (value); break;
        case Mix:
            mix.store (value);
            updateMix();
            break;
        case BypassFilters:
            bypassFilters.store (value > 0.5f);
            updateMode();
            break;
        default: break;
    }
}

//==============================================================================
void ShapeFX::updateMode()
{
    const int m = mode.load();

    // The last two slots and anything outside the table play the identity curve.
    if (m < 0 || m >= numShapers - 2)
    {
        mode.store (1);
        updateGain();
        return;
    }

    updateGain();
    changeBroadcaster->sendPooledChangeMessage();
}

void ShapeFX::updateGain()
{
    const float g = gain.load();

    if (mode.load() == saturateSlot)
    {
        // For this slot the gain in decibels sets the saturation amount: 30 dB gives 30 * 0.99 /
        // 60 = 0.495. It has to be set before the measurement below, which evaluates the same
        // shaper.
        const float a = juce::jmin (gainToDecibels (g) * 0.99f / 60.0f, 0.999f);
        static_cast<InternalSaturator*> (shapers[saturateSlot])->setSaturationAmount (a);
    }

    float factor = 1.0f;

    if (autogain.load())
    {
        const auto* shaper = shapers[mode.load()];
        // The curve is sampled at 128 inputs from 0 up to the gain, and the factor is the
        // reciprocal of twice their mean magnitude. A straight line at gain 1 sums to 64 and gives
        // 1; at gain 2 it sums to 128 and gives 0.5, which undoes the gain.
        float sum = 0.0f;

        for (int i = 0; i < 128; ++i)
            sum += std::abs (shaper->getSingleValue ((float) i / 127.0f * g));

        factor = 1.0f / (sum / 64.0f);

        // A gain of 0 can make the sum 0 and the factor infinite; the factor then becomes 0, so
        // the output falls silent instead of blowing up.
        if (! isNormal (factor))
            factor = 0.0f;
    }

    autogainFactor.store (factor);

    // Rendering advances these smoothers, so their targets change only under the audio lock.
    // autogainRamp gets the same target as autogainSmoother, but applyReduction() steps it once
    // per shaped sample, which may be at the oversampled rate.
    const juce::ScopedLock sl (getMainController()->getLock());
    gainSmoother.setTargetValue (isNormal (g) ? g : 0.0f);
    autogainSmoother.setTargetValue (factor);
    autogainRamp.setTargetValue (factor);
}

void ShapeFX::updateMix()
{
    // Only the audio thread (or a caller holding the audio lock) touches the ramps; a setter
    // publishes the mix and the next block takes it up.
    mixChanged.store (true);
}

void ShapeFX::applyMixTargets() noexcept
{
    // The flag is cleared before the mix is read, so a change arriving in between sets it again
    // and is picked up by the next block.
    if (! mixChanged.exchange (false))
        return;

    const float m = mix.load();
    wetLeft.setTargetValue (m);
    wetRight.setTargetValue (m);
    dryLeft.setTargetValue (1.0f - m);
    dryRight.setTargetValue (1.0f - m);
}

void ShapeFX::updateFilters (bool lowPass)
{
    const double sr = getSampleRate();

    // Without a sample rate no coefficients can be computed; the frequency stays stored, and
    // prepareToPlay() calls this method for both filter types.
    if (sr <= 0.0)
        return;

    if (lowPass)
    {
        const auto c = juce::IIRCoefficients::makeLowPass (sr, lowPassFrequency.load());
        lowPassLeft.setCoefficients (c);
        lowPassRight.setCoefficients (c);
    }
    else
    {
        const auto c = juce::IIRCoefficients::makeHighPass (sr, highPassFrequency.load());
        highPassLeft.setCoefficients (c);
        highPassRight.setCoefficients (c);
    }
}

void ShapeFX::updateOversampling()
{
    const int factor = oversamplingFactor.load();
    // Each stage doubles the rate, so the factor is rounded to a power of two: 4 gives 2 stages, 3
    // has a logarithm of 1.58 and also gives 2, and 1 or 0 gives none.
    const int stages = factor > 0 ? juce::roundToInt (std::log2 ((double) factor)) : 0;

    auto next = std::make_unique<juce::dsp::Oversampling<float>> (
        2, (size_t) juce::jmax (0, stages), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false);

    if (getLargestBlockSize() > 0)
        next->initProcessing ((size_t) getLargestBlockSize());

    const int newLatency = juce::jmin (juce::roundToInt (next->getLatencyInSamples()), 1023);
    latency.store (newLatency);
    dryDelayLeft.setDelayTimeSamples (newLatency);
    dryDelayRight.setDelayTimeSamples (newLatency);

    {
        // Building the new oversampler and freeing the old one stay outside the spin lock, so the
        // audio thread waits only for the exchange of two pointers and the ramp setup.
        const juce::SpinLock::ScopedLockType sl (shaperLock);
        std::swap (oversampler, next);

        const double sr = getSampleRate();

        if (sr > 0.0)
        {
            // applyReduction() advances this ramp once per oversampled sample, so 40 ms needs the
            // factor in the step count: about 7056 steps at a factor of 4 and 44.1 kHz.
            autogainRamp.reset ((int) std::floor ((double) juce::jmax (1, factor) * sr * 0.04));
            autogainRamp.setCurrentAndTargetValue (autogainRamp.getTargetValue());
        }
    }

    next.reset(); // the previous oversampler, outside the lock
}

//==============================================================================
void ShapeFX::resetState()
{
    for (auto* f : { &highPassLeft, &highPassRight, &lowPassLeft, &lowPassRight, &dcLeft, &dcRight })
        f->reset();

    dryDelayLeft.clear();
    dryDelayRight.clear();
    limiter.reset();

    const juce::SpinLock::ScopedLockType sl (shaperLock);

    if (oversampler != nullptr)
        oversampler->reset();
}

void ShapeFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The update calls below read getSampleRate() and getLargestBlockSize(), so the base class has
    // to take in the new values first.
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    if (samplesPerBlock > 0 && dryBuffer.getNumSamples() < samplesPerBlock)
    {
        dryBuffer.setSize (2, samplesPerBlock);
        dryBuffer.clear();
    }

    gainSmoother.setSampleRate ((float) sampleRate);
    gainSmoother.setSmoothingTime (40.0f);
    autogainSmoother.setSampleRate ((float) sampleRate);
    autogainSmoother.setSmoothingTime (40.0f);

    applyMixTargets();

    for (auto* r : { &wetLeft, &dryLeft, &wetRight, &dryRight })
        r->reset (sampleRate, 0.04);

    dryDelayLeft.setSampleRate (sampleRate);
    dryDelayRight.setSampleRate (sampleRate);

    updateOversampling();
    updateFilters (true);
    updateFilters (false);

    for (auto* f : { &highPassLeft, &highPassRight, &lowPassLeft, &lowPassRight, &dcLeft, &dcRight })
        f->reset();

    // The latency compensation starts at its delay, without a crossfade from no delay.
    dryDelayLeft.clear();
    dryDelayRight.clear();

    const auto dc = juce::IIRCoefficients::makeHighPass (sampleRate, 30.0);
    dcLeft.setCoefficients (dc);
    dcRight.setCoefficients (dc);

    limiter.setSampleRate (sampleRate);
    limiter.setAttack (0.03);
    limiter.setRelease (100.0);
    limiter.setThreshold (-0.5);
    limiter.reset();
}

void ShapeFX::applyReduction (float* left, float* right, int numSamples) noexcept
{
    const float r = reduce.load();

    if (r == 0.0f)
        return;

    // A value of 12 leaves 2^(16 - 12) = 16 steps per unit and a half step of 0.03125. With g = 1,
    // an input of 0.3 is 4.8 steps, goes up to 5 and comes out as 0.3125 - 0.03125 = 0.28125.
    const float steps = std::pow (2.0f, 16.0f - r);
    const float halfStep = 0.5f / steps;

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = autogainRamp.getNextValue();

        // A compensation of 0 (a gain of -100 dB with Autogain on) silences the wet path.
        if (g == 0.0f)
        {
            left[i] = right[i] = 0.0f;
            continue;
        }

        // The automatic gain is applied only after shaping, so the sample is quantised at the
        // level it will have then and divided by g again. Otherwise the audible size of the steps
        // would change with that gain.
        left[i] = (std::ceil (g * left[i] * steps) / steps - halfStep) / g;
        right[i] = (std::ceil (g * right[i] * steps) / steps - halfStep) / g;
    }
}

void ShapeFX::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // The dry copy uses the same offsets as the buffer, so its length must reach the end of the
    // block, not just cover numSamples.
    if (numSamples <= 0 || buffer.getNumChannels() < 2 || startSample + numSamples > dryBuffer.getNumSamples())
        return;

    buffer.setNotClear();
    applyMixTargets();
    float* l = buffer.getWritePointer (0, startSample);
    float* r = buffer.getWritePointer (1, startSample);
    float* dl = dryBuffer.getWritePointer (0, startSample);
    float* dr = dryBuffer.getWritePointer (1, startSample);

    // The dry signal is copied before anything changes the samples and is scaled at once; its
    // delay follows later, and only if the oversampler adds latency.
    std::copy (l, l + numSamples, dl);
    std::copy (r, r + numSamples, dr);
    dryLeft.applyGain (dl, numSamples);
    dryRight.applyGain (dr, numSamples);

    const bool filtersOn = ! bypassFilters.load();

    if (filtersOn)
    {
        highPassLeft.processSamples (l, numSamples);
        highPassRight.processSamples (r, numSamples);
        lowPassLeft.processSamples (l, numSamples);
        lowPassRight.processSamples (r, numSamples);
    }

    gainSmoother.smoothStereo (l, r, numSamples);

    const float bl = biasLeft.load(), br = biasRight.load();

    for (int i = 0; i < numSamples; ++i)
    {
        l[i] += bl;
        r[i] += br;
    }

    if (limitInput.load())
        limiter.process (l, r, numSamples, limiterMeter);

    {
        const juce::SpinLock::ScopedLockType sl (shaperLock);
        auto* shaper = shapers[juce::jlimit (0, numShapers - 1, mode.load())];

        // At a factor of 1 the oversampler is left out, and no latency needs compensating.
        // Otherwise, a block larger than the one the oversampler was initialised for passes
        // without shaping.
        if (oversamplingFactor.load() == 1)
        {
            shaper->processBlock (l, r, numSamples);
            applyReduction (l, r, numSamples);
        }
        else if (oversampler != nullptr && (size_t) numSamples <= (size_t) juce::jmax (0, getLargestBlockSize()))
        {
            float* channels[] = { l, r };
            juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numSamples);
            auto up = oversampler->processSamplesUp (block);
            const int n = (int) up.getNumSamples();
            shaper->processBlock (up.getChannelPointer (0), up.getChannelPointer (1), n);
            applyReduction (up.getChannelPointer (0), up.getChannelPointer (1), n);
            oversampler->processSamplesDown (block);

            if (latency.load() > 0)
            {
                // The wet path now lags by the oversampler's latency, so the dry copy is delayed
                // to match; mixed without that, the two would cancel at some frequencies.
                dryDelayLeft.processBlock (dl, numSamples);
                dryDelayRight.processBlock (dr, numSamples);
            }
        }
    }

    if (filtersOn)
    {
        dcLeft.processSamples (l, numSamples);
        dcRight.processSamples (r, numSamples);
    }

    if (autogain.load())
        autogainSmoother.smoothStereo (l, r, numSamples);

    wetLeft.applyGain (l, numSamples);
    wetRight.applyGain (r, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        l[i] += dl[i];
        r[i] += dr[i];
    }
}

//==============================================================================
void ShapeFX::updateDisplayCurve()
{
    const float g = gain.load();

    // Entry 0 stands for an input of -g, entry 256 for 0 and entry 511 for about 0.996 * g.
    for (int i = 0; i < 512; ++i)
        displayedCurve[(size_t) i] = ((float) i / 512.0f * 2.0f - 1.0f) * g;

    scratch.fill (0.0f);
    shapers[juce::jlimit (0, numShapers - 1, mode.load())]->processBlock (displayedCurve.data(), scratch.data(), 512);
    displayNormalisation = autogainFactor.load();
    triggerWaveformUpdate();
}

void ShapeFX::getWaveformValues (int, const float** tableValues, int& numValues, float& normalisationValue)
{
    *tableValues = displayedCurve.data();
    numValues = 512;
    normalisationValue = displayNormalisation;
}

juce::ValueTree ShapeFX::exportAsValueTree() const
{
    auto v = MasterEffectProcessor::exportAsValueTree();
    v.setProperty ("Curve", const_cast<ShapeFX*> (this)->getTable (0)->exportData(), nullptr);

    for (int i = 0; i < numParameters; ++i)
        v.setProperty (parameterIds[i], getAttribute (i), nullptr);

    return v;
}

void ShapeFX::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    getTable (0)->restoreData (v.getProperty ("Curve", "").toString());

    // The loop ends before BypassFilters, which is handled below with its default as the fallback.
    // Any other missing property is set to 0 whatever its default, so an absent Mix means fully
    // dry.
    for (int i = 0; i < BypassFilters; ++i)
        setInternalAttribute (i, (float) v.getProperty (parameterIds[i], 0.0));

    setInternalAttribute (BypassFilters,
                          (float) v.getProperty (getIdentifierForParameterIndex (BypassFilters), getDefaultValue (BypassFilters)));
}

} // namespace ovra
