/*
 * Fits the attack-release renderer into the envelope modulator base. Work is split between the
 * two: the base takes its own parameters, events and stored properties, the renderer takes the
 * curve's. A note-on first asks the attack-time chain for a factor, then starts the renderer's
 * voice with it; later blocks step that voice until its release brings it to idle. The monophonic
 * and retrigger flags and the held-key count reach the renderer's voice calls in a context built
 * for the call.
 */
#include "vq_modules/modulators/envelopes/SimpleEnvelope.h"

namespace ovra
{

SimpleEnvelope::SimpleEnvelope (MainController* mc, const juce::String& id, int voices, Modulation::Mode m)
    : Modulation (m),
      EnvelopeModulator (mc, id, voices, m),
      renderer (voices),
      attackChain (std::make_unique<ModulatorChain> (mc, "Attack Time Modulation", voices, Modulation::Mode::Gain, this))
{
    // Appended in index order, starting after the two parameters that belong to the base.
    for (int i = SimpleEnvelopeRenderer::Attack; i < SimpleEnvelopeRenderer::numAttributes; ++i)
        parameterNames.add (SimpleEnvelopeRenderer::attributes[i].id);

    editorStateIdentifiers.add ("AttackChainShown");

    // These objects fill the base's list; the curve itself advances in the renderer's own states.
    for (int i = 0; i < voices; ++i)
        states.add (createVoiceState (i));

    monophonicState.reset (createVoiceState (-1));

    // startVoice reads one value per note from this chain, so it needs no modulation that runs on
    // through the note.
    attackChain->setVoiceStartOnly();
    attackChain->setColour (juce::Colour (0xffff0000));
    attackChain->setParentProcessor (this);
}

SimpleEnvelope::~SimpleEnvelope()
{
    attackChain.reset();
    masterReference.clear();
}

EnvelopeVoiceContext SimpleEnvelope::getContext() const noexcept
{
    return makeVoiceContext (*this);
}

float SimpleEnvelope::getAttribute (int index) const
{
    if (index < EnvelopeModulator::numParameters)
        return EnvelopeModulator::getAttribute (index);

    return renderer.getAttribute (index);
}

float SimpleEnvelope::getDefaultValue (int index) const
{
    return SimpleEnvelopeRenderer::getAttributeDefault (index);
}

void SimpleEnvelope::applyInternalAttribute (int index, float newValue)
{
    if (index < EnvelopeModulator::numParameters)
        EnvelopeModulator::applyInternalAttribute (index, newValue);
    else
        renderer.setAttribute (index, newValue);
}

void SimpleEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);
    // The renderer takes the full sample rate and divides it by 8 itself.
    renderer.prepare (sampleRate);
    attackChain->prepareToPlay (sampleRate, samplesPerBlock);
}

void SimpleEnvelope::handleEvent (const OvraEvent& e)
{
    EnvelopeModulator::handleEvent (e);

    if (! attackChain->isBypassed() && attackChain->hasActiveMods())
        attackChain->handleEvent (e);
}

float SimpleEnvelope::startVoice (int voiceIndex)
{
    // 1 leaves the attack time as set. A chain value of 0.5 turns a 20 ms attack into 10 ms for
    // this note.
    float attackFactor = 1.0f;

    if (! attackChain->isBypassed() && attackChain->hasActiveVoiceStartMods())
    {
        attackChain->startVoice (voiceIndex);
        attackFactor = attackChain->getVoiceStartValue (voiceIndex);
    }

    const auto c = getContext();

    // A voice reused while still sounding goes through this class's reset, so the base is reset
    // along with the renderer.
    if (! c.monophonic && renderer.getState (voiceIndex).state != SimpleEnvelopeRenderer::idleState)
        reset (voiceIndex);

    return renderer.startVoice (voiceIndex, c, attackFactor);
}

void SimpleEnvelope::stopVoice (int voiceIndex)
{
    renderer.stopVoice (voiceIndex, getContext());
}

void SimpleEnvelope::reset (int voiceIndex)
{
    // The monophonic state is shared by all voices, so one voice ending must not cut it off.
    if (isMonophonic())
        return;

    EnvelopeModulator::reset (voiceIndex);
    renderer.reset (voiceIndex, getContext());
}

bool SimpleEnvelope::isPlaying (int voiceIndex) const
{
    return renderer.isPlaying (voiceIndex, getContext());
}

EnvelopeModulator::ModulatorState* SimpleEnvelope::createVoiceState (int voiceIndex) const
{
    auto* s = new SimpleEnvelopeState();
    s->voiceIndex = voiceIndex;
    return s;
}

void SimpleEnvelope::computeBlock (int startIndex, int numValues)
{
    renderer.computeBlock (currentVoice, getContext(), getBlockWritePointer(), startIndex, numValues);
}

bool SimpleEnvelope::getSteadyBlockValue (int voiceIndex, float& value) const noexcept
{
    return renderer.getSteadyValue (voiceIndex, isMonophonic(), value);
}

juce::ValueTree SimpleEnvelope::exportAsValueTree() const
{
    auto v = EnvelopeModulator::exportAsValueTree();
    renderer.exportProperties (v);
    return v;
}

void SimpleEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);

    // After a refused restore the renderer keeps its current times and mode.
    if (restoreWasRefused())
        return;

    renderer.restoreProperties (v);
}

} // namespace ovra
