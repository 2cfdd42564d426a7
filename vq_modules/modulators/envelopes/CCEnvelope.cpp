#include "vq_modules/modulators/envelopes/CCEnvelope.h"

namespace ovra
{

CCEnvelope::CCEnvelope (MainController* mc, const juce::String& id, int voices, Modulation::Mode m)
    : Modulation (m),
      EnvelopeModulator (mc, id, voices, m),
      renderer (voices)
{
    for (const auto& a : CCEnvelopeRenderer::attributes)
        parameterNames.add (a.id);

    for (const auto& chain : chainSpecs)
        editorStateIdentifiers.add (chain.editorState);

    for (int i = 0; i < voices; ++i)
        states.add (createVoiceState (i));

    for (int i = 0; i < numInternalChains; ++i)
    {
        auto& c = chains[(size_t) i];
        c = std::make_unique<ModulatorChain> (mc, chainSpecs[i].id, voices, Modulation::Mode::Gain, this);
        c->setVoiceStartOnly();
        c->setParentProcessor (this);
    }
}

CCEnvelope::~CCEnvelope()
{
    masterReference.clear();

    for (int i = numInternalChains; --i >= 0;)
        chains[(size_t) i].reset();
}

const Processor* CCEnvelope::getChildProcessor (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numInternalChains) ? chains[(size_t) index].get() : nullptr;
}

Processor* CCEnvelope::getChildProcessor (int index)
{
    return juce::isPositiveAndBelow (index, (int) numInternalChains) ? chains[(size_t) index].get() : nullptr;
}

void CCEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);

    for (int i : { (int) HoldTimeChain, (int) DecayTimeChain, (int) StartLevelChain, (int) EndLevelChain })
        chains[(size_t) i]->prepareToPlay (sampleRate, samplesPerBlock);

    renderer.prepare (sampleRate);
}

void CCEnvelope::handleEvent (const OvraEvent& e)
{
    for (auto& c : chains)
        c->handleEvent (e);

    renderer.handleControllerEvent (e);
}

float CCEnvelope::startVoice (int voiceIndex)
{
    CCEnvelopeRenderer::NoteFactors f;
    float* factors[] = { &f.startLevel, &f.holdTime, &f.endLevel, &f.decayTime };

    for (int i = 0; i < numInternalChains; ++i)
    {
        auto& c = *chains[(size_t) i];
        c.startVoice (voiceIndex);
        *factors[i] = c.getVoiceStartValue (voiceIndex);
    }

    // The renderer takes the smoothing voice before it resets a sounding voice, in that order.
    if (renderer.isPlaying (voiceIndex))
        EnvelopeModulator::reset (voiceIndex);

    return renderer.startVoice (voiceIndex, f);
}

void CCEnvelope::stopVoice (int voiceIndex)
{
    EnvelopeModulator::reset (voiceIndex);
    renderer.stopVoice (voiceIndex);
}

void CCEnvelope::reset (int voiceIndex)
{
    EnvelopeModulator::reset (voiceIndex);
    renderer.reset (voiceIndex);
}

EnvelopeModulator::ModulatorState* CCEnvelope::createVoiceState (int voiceIndex) const
{
    auto* s = new CCEnvelopeState();
    s->voiceIndex = voiceIndex;
    return s;
}

void CCEnvelope::computeBlock (int startIndex, int numValues)
{
    auto* values = getBlockWritePointer();
    renderer.computeBlock (currentVoice, values, startIndex, numValues);

    if (renderer.getAttribute (CCEnvelopeRenderer::UseTable) != 0.0f)
        reportTableRead (false, &renderer.getTable(), renderer.getInputValue());

    if (currentVoice == lastStartedVoice)
        setDisplayValue (values[startIndex]);
}

juce::ValueTree CCEnvelope::exportAsValueTree() const
{
    auto v = EnvelopeModulator::exportAsValueTree();
    renderer.exportProperties (v);
    return v;
}

void CCEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);

    if (! restoreWasRefused())
        renderer.restoreProperties (v);
}

} // namespace ovra
