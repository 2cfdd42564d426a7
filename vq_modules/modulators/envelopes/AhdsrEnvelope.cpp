/*
 * Connects the envelope renderer to the modulator classes. The base class handles the lower
 * attribute indices, the renderer holds the curves and the voice states they run on, and five
 * child chains supply factors at note start. Voice calls pass the renderer a fresh context from
 * getContext, which tells it about monophonic mode, retrigger and held keys. startVoice evaluates
 * the chains once per new note and hands over their factors; computeBlock then only advances the
 * voice.
 */
#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"

namespace ovra
{

AhdsrEnvelope::AhdsrEnvelope (MainController* mc, const juce::String& id, int voices, Modulation::Mode m)
    : Modulation (m),
      EnvelopeModulator (mc, id, voices, m),
      renderer (voices)
{
    for (int i = AhdsrEnvelopeRenderer::Attack; i < AhdsrEnvelopeRenderer::numAttributes; ++i)
        parameterNames.add (AhdsrEnvelopeRenderer::attributes[i].id);

    for (const auto& chain : chainSpecs)
        editorStateIdentifiers.add (chain.editorState);

    // These states fill the base class's list; the renderer advances its own set, created from the
    // same voice count.
    for (int i = 0; i < voices; ++i)
        states.add (createVoiceState (i));

    monophonicState.reset (createVoiceState (-1));

    for (int i = 0; i < numInternalChains; ++i)
    {
        auto& c = chains[(size_t) i];
        c = std::make_unique<ModulatorChain> (mc, chainSpecs[i].id, voices, Modulation::Mode::Gain, this);
        c->setVoiceStartOnly();
        c->setParentProcessor (this);
    }
}

AhdsrEnvelope::~AhdsrEnvelope()
{
    masterReference.clear();

    for (auto& c : chains)
        c.reset();
}

EnvelopeVoiceContext AhdsrEnvelope::getContext() const noexcept
{
    return makeVoiceContext (*this);
}

float AhdsrEnvelope::getAttribute (int index) const
{
    // Indices below numParameters belong to the base class; the rest go to the renderer under the
    // same number, without an offset.
    if (index < EnvelopeModulator::numParameters)
        return EnvelopeModulator::getAttribute (index);

    return renderer.getAttribute (index);
}

float AhdsrEnvelope::getDefaultValue (int index) const
{
    return AhdsrEnvelopeRenderer::getAttributeDefault (index);
}

void AhdsrEnvelope::applyInternalAttribute (int index, float newValue)
{
    if (index < EnvelopeModulator::numParameters)
        EnvelopeModulator::applyInternalAttribute (index, newValue);
    else
        renderer.setAttribute (index, newValue);
}

const Processor* AhdsrEnvelope::getChildProcessor (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numInternalChains) ? chains[(size_t) index].get() : nullptr;
}

Processor* AhdsrEnvelope::getChildProcessor (int index)
{
    return juce::isPositiveAndBelow (index, (int) numInternalChains) ? chains[(size_t) index].get() : nullptr;
}

void AhdsrEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto& c : chains)
        c->prepareToPlay (sampleRate, samplesPerBlock);

    renderer.prepare (sampleRate);
}

void AhdsrEnvelope::handleEvent (const OvraEvent& e)
{
    EnvelopeModulator::handleEvent (e);
    // The context is built after the base class has handled the event, so the renderer judges the
    // held keys as they stand then; a monophonic envelope is released when the count is 0.
    renderer.handleEvent (getContext());

    for (auto& c : chains)
        if (! c->isBypassed() && c->hasActiveMods())
            c->handleEvent (e);
}

float AhdsrEnvelope::startVoice (int voiceIndex)
{
    const auto context = getContext();
    // With retrigger off, a second key gives a count of 2 and is legato, while a first key gives 1
    // and starts a new envelope. The renderer repeats this test, and the two must agree: in a
    // legato start f keeps its defaults and the renderer returns without reading it.
    const bool legato = context.monophonic && ! context.retrigger && context.heldKeyCount != 1;
    AhdsrEnvelopeRenderer::NoteFactors f;

    if (! legato)
    {
        if (! context.monophonic && renderer.getState (voiceIndex).state != AhdsrEnvelopeRenderer::idleState)
            reset (voiceIndex);

        // Written through by chain index, so the order must be that of InternalChains.
        float* factors[] = { &f.attackTime, &f.attackLevel, &f.decayTime, &f.sustainLevel, &f.releaseTime };

        for (int i = 0; i < numInternalChains; ++i)
        {
            auto& c = *chains[(size_t) i];

            if (! c.isBypassed() && c.hasActiveVoiceStartMods())
                c.startVoice (voiceIndex);

            *factors[i] = c.getVoiceStartValue (voiceIndex);
        }
    }

    return renderer.startVoice (voiceIndex, context, f);
}

void AhdsrEnvelope::stopVoice (int voiceIndex)
{
    renderer.stopVoice (voiceIndex, getContext());
}

void AhdsrEnvelope::reset (int voiceIndex)
{
    if (! isMonophonic())
        EnvelopeModulator::reset (voiceIndex);

    // In monophonic mode this changes only the display record: the one envelope is shared by all
    // voices and goes on.
    renderer.reset (voiceIndex, getContext());
}

bool AhdsrEnvelope::isPlaying (int voiceIndex) const
{
    return renderer.isPlaying (voiceIndex, getContext());
}

EnvelopeModulator::ModulatorState* AhdsrEnvelope::createVoiceState (int voiceIndex) const
{
    auto* s = new AhdsrEnvelopeState();
    s->voiceIndex = voiceIndex;
    return s;
}

bool AhdsrEnvelope::getSteadyBlockValue (int voiceIndex, float& value) const noexcept
{
    return renderer.getSteadyValue (voiceIndex, isMonophonic(), value);
}

void AhdsrEnvelope::computeBlock (int startIndex, int numValues)
{
    // The renderer adds startIndex itself, so the pointer is that of the whole block.
    renderer.computeBlock (currentVoice, getContext(), getBlockWritePointer(), startIndex, numValues);
}

juce::ValueTree AhdsrEnvelope::exportAsValueTree() const
{
    auto v = EnvelopeModulator::exportAsValueTree();
    renderer.exportProperties (v);
    return v;
}

void AhdsrEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    renderer.restoreProperties (v);
}

EnvelopeDisplayState::Value AhdsrEnvelope::getEnvelopeDisplayState() const noexcept
{
    static_assert ((int) AhdsrEnvelopeRenderer::attackState == EnvelopeDisplayState::attack
                   && (int) AhdsrEnvelopeRenderer::sustainState == EnvelopeDisplayState::sustain
                   && (int) AhdsrEnvelopeRenderer::releaseState == EnvelopeDisplayState::release
                   && (int) AhdsrEnvelopeRenderer::idleState == EnvelopeDisplayState::idle,
                   "the graph reads the renderer's state numbers");

    const auto record = renderer.getDisplayRecord().get();
    return { record.state, record.time };
}

} // namespace ovra
