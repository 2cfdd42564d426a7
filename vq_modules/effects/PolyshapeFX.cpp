/*
 * Shapes each voice's stereo signal with a selectable curve: applyEffect() cuts the block into
 * pieces, and renderPiece() turns the drive ramp and the modulation chain into a gain per sample,
 * applies gain and bias, runs the shaper and scales the result back. Setters only store atomics,
 * which renderPiece() loads anew, so a change takes hold from the next piece on. Shapers,
 * oversamplers and ramps exist from construction, and rendering picks from them by mode or voice
 * number. Two of the shapers own the tables that getTable() lends out, so they must outlive the
 * listener attached to those tables.
 */
#include "vq_modules/effects/PolyshapeFX.h"

#include "vq_core/modulation/ModulatorChain.h"

#include <cmath>

namespace ovra
{

namespace polyshapeDetail
{
constexpr const char* polyParameterIds[PolyshapeFX::numParameters] = { "Drive", "Mode", "Oversampling", "Bias" };
constexpr int numShapers = ShapeFX::numShapers;
constexpr int pieceSize = EffectProcessor::maxPieceSize;

float polyGainToDecibels (float factor) noexcept
{
    return factor > 0.0f ? juce::jmax (20.0f * std::log10 (factor), -100.0f) : -100.0f;
}

/** Modes outside the table play the identity curve. */
int validMode (int m) noexcept { return juce::isPositiveAndBelow (m, numShapers) ? m : 1; }
} // namespace polyshapeDetail

using namespace polyshapeDetail;

//==============================================================================
float PolyshapeFX::PolytableShaper::getSingleValue (float x) const noexcept
{
    const float p = juce::jmin (std::abs (x) * 512.0f, 511.0f);
    return ShapeFX::interpolateTable (*table, p) * ShapeFX::ShapeFunctions::sign (x);
}

float PolyshapeFX::PolytableAsymetricalShaper::getSingleValue (float x) const noexcept
{
    // Here negative inputs have entries of their own: -1 reads position 0, 0 reads 256 and 0.5
    // reads 384, while +1 would give 512 and is held at 511. An entry of 0.75 then leaves as 0.75
    // * 2 - 1 = 0.5.
    const float p = juce::jlimit (0.0f, 511.0f, (x + 1.0f) * 256.0f);
    return ShapeFX::interpolateTable (*table, p, true) * 2.0f - 1.0f;
}

PolyshapeFX::TableUpdater::TableUpdater (PolyshapeFX& owner) : fx (owner)
{
    fx.getTable (0)->addChangeListener (this);
    fx.getTable (1)->addChangeListener (this);
}

PolyshapeFX::TableUpdater::~TableUpdater()
{
    fx.getTable (0)->removeChangeListener (this);
    fx.getTable (1)->removeChangeListener (this);
}

//==============================================================================
PolyshapeFX::PolyshapeFX (MainController* mc, const juce::String& id, int numVoices)
    : VoiceEffectProcessor (mc, id, numVoices),
      polyUpdater (*this),
      numVoicesUsed (juce::jlimit (0, maxVoices, numVoices))
{
    polyUpdater.startTimer (50);

    modChains.add ({ this, "Drive Modulation", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });
    finaliseModChains();
    modChains[DriveModulation].setExpandToAudioRate (true);

    for (int v = 0; v < numVoicesUsed; ++v)
    {
        // Each voice needs its own object, because the filters inside carry state from block to
        // block. The second 2 is the number of doubling stages, which makes the factor 2 * 2 = 4.
        oversamplers.add (new juce::dsp::Oversampling<float> (
            2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false));
        // The ramps hold drive - 1 and not the drive, so 0 stands for unity gain.
        driveRamps[(size_t) v].setCurrentAndTargetValue (0.0f);
    }

    initShapers();
    tableUpdater = std::make_unique<TableUpdater> (*this);

    for (auto* name : polyParameterIds)
        parameterNames.add (name);
}

PolyshapeFX::~PolyshapeFX()
{
    // The listener deregisters through getTable(), which reads the shapers, so it is destroyed
    // before they are cleared.
    tableUpdater.reset();
    shapers.clear();
    oversamplers.clear();
}

void PolyshapeFX::initShapers()
{
    using F = ShapeFX::ShapeFunctions;

    // Every slot first gets an identity shaper, so that any index from validMode() finds an
    // object, even one without a curve of its own such as 3.
    for (int i = 0; i < numShapers; ++i)
    {
        shapers.add (new ShapeFX::FuncShaper<F::Linear>());
        shapeNames.add ("unused");
    }

    auto put = [this] (int slot, ShapeFX::ShaperBase* s, const char* name) {
        shapers.set (slot, s, true);
        shapeNames.set (slot, name);
    };

    put (1, new ShapeFX::FuncShaper<F::Linear>(), "Linear");
    put (2, new ShapeFX::FuncShaper<F::Atan>(), "Atan");
    put (4, new ShapeFX::FuncShaper<F::Sin>(), "Sin");
    put (5, new ShapeFX::FuncShaper<F::Asinh>(), "Asinh");
    put (9, new ShapeFX::FuncShaper<F::TanCos>(), "TanCos");
    put (10, new ShapeFX::FuncShaper<F::Chebichev1>(), "Chebichev1");
    put (11, new ShapeFX::FuncShaper<F::Chebichev2>(), "Chebichev2");
    put (12, new ShapeFX::FuncShaper<F::Chebichev3>(), "Chebichev3");
    put (curveSlot, new PolytableShaper(), "Curve");
    put (asymmetricalSlot, new PolytableAsymetricalShaper(), "Asymetrical Curve");
}

Table* PolyshapeFX::getTable (int index)
{
    if (index == 1)
        return &static_cast<PolytableAsymetricalShaper*> (shapers[asymmetricalSlot])->getTable();

    return &static_cast<PolytableShaper*> (shapers[curveSlot])->getTable();
}

const Processor* PolyshapeFX::getChildProcessor (int index) const
{
    return const_cast<PolyshapeFX*> (this)->getChildProcessor (index);
}

Processor* PolyshapeFX::getChildProcessor (int index)
{
    return index == DriveModulation && modChains.size() > 0 ? modChains[DriveModulation].getChain() : nullptr;
}

float PolyshapeFX::getOversamplingLatency() const noexcept
{
    return oversamplers.isEmpty() ? 0.0f : oversamplers.getFirst()->getLatencyInSamples();
}

//==============================================================================
float PolyshapeFX::getDefaultValue (int index) const
{
    switch (index)
    {
        case Drive: return 1.0f;
        case Mode: return 1.0f;
        default: return 0.0f;
    }
}

float PolyshapeFX::getAttribute (int index) const
{
    switch (index)
    {
        case Drive: return polyGainToDecibels (drive.load());
        case Mode: return (float) mode.load();
        case Oversampling: return oversampling.load() ? 1.0f : 0.0f;
        case Bias: return bias.load();
        default: return 0.0f;
    }
}

AttributeRange PolyshapeFX::getAttributeRange (int index) const
{
    switch (index)
    {
        case Drive: return { -100.0f, 60.0f };
        case Oversampling: return AttributeRange::unit();
        case Bias: return { -10.0f, 10.0f };
        default: return AttributeRange::any();
    }
}

void PolyshapeFX::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        // The value arrives in decibels and is kept as a factor: 20 gives 10, 0 gives 1, and -100
        // or less gives exactly 0, which getAttribute() reports as -100 again.
        case Drive: drive.store (value <= -100.0f ? 0.0f : std::pow (10.0f, value * 0.05f)); break;
        case Mode: mode.store (validMode ((int) value)); break;
        case Oversampling: oversampling.store (value > 0.5f); break;
        case Bias: bias.store (value); break;
        default: break;
    }
}

//==============================================================================
void PolyshapeFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    VoiceEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto& r : driveRamps)
        r.reset (sampleRate, 0.05);

    for (auto* o : oversamplers)
    {
        // renderPiece() never passes more than pieceSize samples at once, so room for at least
        // that many covers every call, even when the prepared block is smaller.
        o->initProcessing ((size_t) juce::jmax (samplesPerBlock, pieceSize));
        o->reset();
    }

    for (int v = 0; v < numVoicesUsed; ++v)
    {
        auto& f = dcFilters[(size_t) v];
        f.setFrequency (20.0);
        f.setSampleRate (sampleRate);
        f.setType (SimpleOnePoleSubType::HP);
        f.setNumChannels (2);
        f.reset();
    }

    // The spare filter serves voices beyond the voice count; it works at the same rate.
    spareFilter.setFrequency (20.0);
    spareFilter.setSampleRate (sampleRate);
    spareFilter.setType (SimpleOnePoleSubType::HP);
}

void PolyshapeFX::startVoice (int voiceIndex, const OvraEvent& e)
{
    VoiceEffectProcessor::startVoice (voiceIndex, e);

    // A new voice begins at the current drive; without this it would glide from whatever the
    // previous note left in the ramp.
    if (juce::isPositiveAndBelow (voiceIndex, maxVoices))
        driveRamps[(size_t) voiceIndex].setCurrentAndTargetValue (drive.load() - 1.0f);
}

void PolyshapeFX::applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    if (! juce::isPositiveAndBelow (voiceIndex, maxVoices) || buffer.getNumChannels() < 2)
        return;

    // The gain buffer in renderPiece() is a stack array of pieceSize floats, so a longer block is
    // cut up. With numSamples at pieceSize + 10, the second round handles the remaining 10.
    for (int s = 0; s < numSamples; s += pieceSize)
        renderPiece (voiceIndex, buffer, startSample + s, juce::jmin (pieceSize, numSamples - s));
}

void PolyshapeFX::renderPiece (int v, juce::AudioSampleBuffer& buffer, int startSample, int numSamples) noexcept
{
    auto& ramp = driveRamps[(size_t) v];
    ramp.setTargetValue (drive.load() - 1.0f);

    float g[pieceSize];
    auto& chain = modChains[DriveModulation];

    if (const float* values = chain.getVoiceValues (startSample))
        std::copy (values, values + numSamples, g);
    else
        std::fill (g, g + numSamples, chain.getConstantValue());

    if (! ramp.isSmoothing())
    {
        // The modulation scales only the part of the drive beyond 1: with a drive of 3 the ramp
        // holds 2, and a modulation value of 0.5 gives 0.5 * 2 + 1 = 2. A modulation value of 0
        // therefore means unity gain, not silence.
        const float t = ramp.getTargetValue();
        for (int i = 0; i < numSamples; ++i)
            g[i] = g[i] * t + 1.0f;
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            g[i] = g[i] * ramp.getNextValue() + 1.0f;
    }

    buffer.setNotClear();
    float* l = buffer.getWritePointer (0, startSample);
    float* r = buffer.getWritePointer (1, startSample);
    const int m = validMode (mode.load());
    const float b = bias.load();

    // For these two slots the bias is added after the gain, so it shifts the input by the same
    // amount at any drive. For the others the gain multiplies the bias too: with x = 0.1, b = 0.5
    // and g = 4, slot 4 gets 0.9 and slot 2 gets 2.4.
    if (m == 4 || m == 9)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            l[i] *= g[i];
            r[i] *= g[i];
        }

        if (b != 0.0f)
            for (int i = 0; i < numSamples; ++i)
            {
                l[i] += b;
                r[i] += b;
            }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            l[i] = (l[i] + b) * g[i];
            r[i] = (r[i] + b) * g[i];
        }
    }

    auto* shaper = shapers[m];

    // Voices without an oversampler of their own are shaped at the plain rate.
    if (oversampling.load() && v < oversamplers.size())
    {
        float* channels[] = { l, r };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numSamples);
        auto* o = oversamplers.getUnchecked (v);
        auto up = o->processSamplesUp (block);
        shaper->processBlock (up.getChannelPointer (0), up.getChannelPointer (1), (int) up.getNumSamples());
        o->processSamplesDown (block);
    }
    else
    {
        shaper->processBlock (l, r, numSamples);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // The level is taken back as the gain rises: a gain of 1 divides by 1.03162, a gain of 100
        // by 4.162. g still holds the gain from before the shaper at this point.
        const float d = g[i] * 0.03162f + 1.0f;
        l[i] /= d;
        r[i] /= d;
    }

    if (b != 0.0f || m == asymmetricalSlot)
    {
        auto& f = v < numVoicesUsed ? dcFilters[(size_t) v] : spareFilter;

        if (f.getNumChannels() != buffer.getNumChannels())
            f.setNumChannels (buffer.getNumChannels());

        FilterRenderBlock block (buffer, startSample, numSamples);
        block.voice = -1;
        f.render (block);
    }
}

//==============================================================================
void PolyshapeFX::getWaveformValues (int, const float** tableValues, int& numValues, float& normalisationValue)
{
    const auto* chain = modChains[DriveModulation].getChain();
    // An empty chain delivers 1 (its display value is only set once a modulator renders).
    const float c = chain != nullptr && chain->hasActiveMods() ? chain->getDisplayValue() : 1.0f;
    displayDrive = (drive.load() - 1.0f) * c + 1.0f;

    for (int i = 0; i < 512; ++i)
        displayedCurve[(size_t) i] = ((float) i / 512.0f * 2.0f - 1.0f) * displayDrive;

    const int m = validMode (mode.load());
    // processBlock() works on two channels, so scratch stands in as the right one and its result
    // is not used.
    shapers[m]->processBlock (displayedCurve.data(), scratch.data(), 512);

    *tableValues = displayedCurve.data();
    numValues = 512;
    // For these two slots the factor is the reciprocal of the function at the display drive: with
    // slot 2 and a drive of 1 it is 1 / 0.785, about 1.273.
    normalisationValue = m == 2 ? 1.0f / std::atan (displayDrive) : (m == 5 ? 1.0f / std::asinh (displayDrive) : 1.0f);
}

juce::ValueTree PolyshapeFX::exportAsValueTree() const
{
    auto v = VoiceEffectProcessor::exportAsValueTree();
    auto* self = const_cast<PolyshapeFX*> (this);
    v.setProperty ("Curve", self->getTable (0)->exportData(), nullptr);
    v.setProperty ("AsymetricalCurve", self->getTable (1)->exportData(), nullptr);
    v.setProperty ("Drive", getAttribute (Drive), nullptr);
    v.setProperty ("Mode", getAttribute (Mode), nullptr);
    v.setProperty ("Oversampling", getAttribute (Oversampling), nullptr);
    v.setProperty ("Bias", getAttribute (Bias), nullptr);
    return v;
}

void PolyshapeFX::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceEffectProcessor::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    getTable (0)->restoreData (v.getProperty ("Curve", "").toString());
    getTable (1)->restoreData (v.getProperty ("AsymetricalCurve", "").toString());

    // A missing property counts as 0 here: Drive becomes 0 dB, Mode becomes slot 0, which holds an
    // identity placeholder, and Oversampling is off.
    for (int i : { (int) Drive, (int) Mode, (int) Oversampling })
        setInternalAttribute (i, (float) v.getProperty (polyParameterIds[i], 0.0));

    // A state without the bias keeps the current one.
    if (v.hasProperty ("Bias"))
        setInternalAttribute (Bias, (float) v.getProperty ("Bias"));
}

} // namespace ovra
