/*
 * Passes stereo audio through an owned DSP object, keeping a dry copy of the input beside the
 * result. applyEffect cuts a block into pieces that fit dryBuffer and hands each to the virtual
 * processPiece, which calls runEffect first and then uses both signals: the base version fills the
 * meters, the degrader's blends dry with wet. Attributes and saved state go through the same
 * object by parameter index. The base constructor leaves that object null, so a derived
 * constructor has to create it before any other method runs.
 */
#include "vq_modules/effects/MdaEffectWrapper.h"

#include <algorithm>

namespace ovra
{

MdaEffectWrapper::MdaEffectWrapper (MainController* mc, const juce::String& id) : MasterEffectProcessor (mc, id)
{
    // Before C++20 a default-constructed std::atomic holds no defined value, so each meter is set
    // before it can be read.
    for (auto& m : meters)
        m.store (0.0f);
}

MdaEffectWrapper::~MdaEffectWrapper() = default;

const Processor* MdaEffectWrapper::getChildProcessor (int index) const
{
    // The cast is sound because the non-const lookup changes nothing. The call is virtual, so an
    // override of the non-const version is used here too.
    return const_cast<MdaEffectWrapper*> (this)->getChildProcessor (index);
}

Processor* MdaEffectWrapper::getChildProcessor (int index)
{
    return juce::isPositiveAndBelow (index, modChains.size()) ? modChains[index].getChain() : nullptr;
}

void MdaEffectWrapper::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The plain effect preparation: no soft-bypass ramp, so bypass changes act at once.
    EffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // The dry buffer only grows: preparing with 512 and then 256 samples keeps 512, and
    // applyEffect goes by the buffer's real length.
    if (samplesPerBlock > dryBuffer.getNumSamples())
    {
        dryBuffer.setSize (2, samplesPerBlock);
        dryBuffer.clear();
    }

    // Setting the field recomputes nothing. The degrader's filter coefficient depends on the rate,
    // so it needs update(); the limiter uses the rate only for its displayed times.
    effect->sampleRate = sampleRate;

    if (auto* degrade = dynamic_cast<mdaDegrade*> (effect.get()))
        degrade->update();
}

void MdaEffectWrapper::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    const int piece = dryBuffer.getNumSamples();

    // A length of 0 means nothing has been prepared. Without this return, done would never advance
    // in the loop below. The block is then left as it came.
    if (piece == 0 || buffer.getNumChannels() < 2)
        return;

    // With a piece of 512, a block of 1200 samples runs as 512, 512 and 176.
    for (int done = 0; done < numSamples; done += piece)
        processPiece (buffer, startSample + done, juce::jmin (piece, numSamples - done));
}

void MdaEffectWrapper::runEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // The copy has to come first, since the object then writes over these samples in the buffer.
    // numSamples must not exceed the dry buffer's length.
    for (int c = 0; c < 2; ++c)
        dryBuffer.copyFrom (c, 0, buffer, c, startSample, numSamples);

    float* inputs[2] = { dryBuffer.getWritePointer (0), dryBuffer.getWritePointer (1) };
    float* outputs[2] = { buffer.getWritePointer (0, startSample), buffer.getWritePointer (1, startSample) };
    effect->processReplacing (inputs, outputs, numSamples);
}

void MdaEffectWrapper::processPiece (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    // For an empty piece max_element returns the end pointer, which must not be read, so the
    // result is 0.
    auto largest = [numSamples] (const float* d) {
        return numSamples > 0 ? *std::max_element (d, d + numSamples) : 0.0f;
    };

    runEffect (buffer, startSample, numSamples);

    // The object reads its inputs only, so the dry copy still holds the input.
    meters[InputLeft].store (largest (dryBuffer.getReadPointer (0)), std::memory_order_relaxed);
    meters[InputRight].store (largest (dryBuffer.getReadPointer (1)), std::memory_order_relaxed);
    // Relaxed order is enough: each meter is a separate number and no other data depends on when
    // it becomes visible.
    meters[OutputLeft].store (largest (buffer.getReadPointer (0, startSample)), std::memory_order_relaxed);
    meters[OutputRight].store (largest (buffer.getReadPointer (1, startSample)), std::memory_order_relaxed);
}

juce::ValueTree MdaEffectWrapper::exportAsValueTree() const
{
    auto v = MasterEffectProcessor::exportAsValueTree();
    char name[64] = {};

    for (int i = 0; i < effect->getNumParameters(); ++i)
    {
        effect->getParameterName (i, name);
        // getAttribute is virtual, so a subclass decides which value is saved under the object's
        // name for that index.
        v.setProperty (juce::Identifier (name), (double) getAttribute (i), nullptr);
    }

    return v;
}

void MdaEffectWrapper::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    // After a refusal the DSP parameters keep their current values.
    if (restoreWasRefused())
        return;

    char name[64] = {};

    for (int i = 0; i < effect->getNumParameters(); ++i)
    {
        effect->getParameterName (i, name);
        // A key absent from the tree restores as 0.
        setInternalAttribute (i, (float) (double) v.getProperty (juce::Identifier (name), 0.0));
    }
}

//==============================================================================
MdaDegradeEffect::MdaDegradeEffect (MainController* mc, const juce::String& id) : MdaEffectWrapper (mc, id)
{
    // The chain must be in the list before finaliseModChains() and before modChains[0] is used,
    // here and in processPiece.
    modChains.add ({ this, "FX Modulation", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });

    // The order has to match the Parameters enum, as names are found by index. These are not the
    // state's keys, which come from the DSP object.
    for (auto* name : { "Headroom", "Quant", "Rate", "PostFilt", "NonLin", "DryWet" })
        parameterNames.add (name);

    editorStateIdentifiers.add ("DryWetChainShown");
    effect = std::make_unique<mdaDegrade>();

    finaliseModChains();
    modChains[0].setExpandToAudioRate (true);
}

float MdaDegradeEffect::getAttribute (int index) const
{
    // Index 5 never reaches the object through the attributes. Its own output parameter therefore
    // stays at 0.5, a gain of 10^(2 * 0.5 - 1) = 1.
    return index == DryWet ? dryWet.load() : MdaEffectWrapper::getAttribute (index);
}

void MdaDegradeEffect::applyInternalAttribute (int index, float value)
{
    if (index == DryWet)
        dryWet.store (value);
    else
        MdaEffectWrapper::applyInternalAttribute (index, value);
}

const Processor* MdaDegradeEffect::getChildProcessor (int) const { return modChains[0].getChain(); }

Processor* MdaDegradeEffect::getChildProcessor (int) { return modChains[0].getChain(); }

void MdaDegradeEffect::processPiece (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    runEffect (buffer, startSample, numSamples);

    auto* wetL = buffer.getWritePointer (0, startSample);
    auto* wetR = buffer.getWritePointer (1, startSample);
    auto* dryL = dryBuffer.getWritePointer (0);
    auto* dryR = dryBuffer.getWritePointer (1);
    // Read once, so the whole piece uses the same mix even if the attribute changes meanwhile.
    const float mix = dryWet.load();
    auto& chain = modChains[0];

    if (float* m = chain.getWritableVoiceValues (startSample))
    {
        using V = juce::FloatVectorOperations;
        // The curve is reused in place, first as wet gain and then as dry gain. Modulation 0.5
        // with mix 0.8 gives 0.4 wet and 0.6 dry.
        V::multiply (m, mix, numSamples);
        V::multiply (wetL, m, numSamples);
        V::multiply (wetR, m, numSamples);

        // Must follow both wet multiplications, because it overwrites the wet gain.
        for (int i = 0; i < numSamples; ++i)
            m[i] = 1.0f - m[i];

        V::multiply (dryL, m, numSamples);
        V::multiply (dryR, m, numSamples);
    }
    else
    {
        // Without a curve one gain serves the piece: 0.75 * 0.8 gives 0.6 wet and 0.4 dry.
        const float c = chain.getConstantValue() * mix;
        juce::FloatVectorOperations::multiply (wetL, c, numSamples);
        juce::FloatVectorOperations::multiply (wetR, c, numSamples);
        juce::FloatVectorOperations::multiply (dryL, 1.0f - c, numSamples);
        juce::FloatVectorOperations::multiply (dryR, 1.0f - c, numSamples);
    }

    juce::FloatVectorOperations::add (wetL, dryL, numSamples);
    juce::FloatVectorOperations::add (wetR, dryR, numSamples);
}

//==============================================================================
MdaLimiterEffect::MdaLimiterEffect (MainController* mc, const juce::String& id) : MdaEffectWrapper (mc, id)
{
    effect = std::make_unique<mdaLimiter>();
    finaliseModChains();

    // Names for the attribute indices, in enum order. The state uses the object's names instead,
    // so attribute 2 is saved under "Release" and attribute 3 under "Attack".
    for (auto* name : { "Threshhold", "Output", "Attack", "Release", "Knee" })
        parameterNames.add (name);
}

AttributeRange MdaEffectWrapper::getAttributeRange (int index) const
{
    // Every parameter of the mda effects is a normalised amount.
    juce::ignoreUnused (index);
    return AttributeRange::unit();
}

} // namespace ovra
