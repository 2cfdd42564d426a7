/*
 * Connects the table-based envelope renderer to the modulator base, with one chain each for the
 * attack and release times. A note start reads a factor from both chains and hands them to the
 * renderer together; stopVoice passes no factor, so the release chain is consulted when the note
 * begins, not when it ends. After a block is rendered, the table positions the renderer recorded
 * are passed on through reportTableRead. Attributes and stored state are divided between base and
 * renderer.
 */
#include "vq_modules/modulators/envelopes/TableEnvelope.h"

namespace ovra
{

TableEnvelope::TableEnvelope (MainController* mc, const juce::String& id, int voices, Modulation::Mode m,
                              float attackMs, float releaseMs)
    : Modulation (m),
      EnvelopeModulator (mc, id, voices, m),
      renderer (voices, attackMs, releaseMs),
      attackChain (std::make_unique<ModulatorChain> (mc, "AttackTime Modulation", voices, Modulation::Mode::Gain, this)),
      releaseChain (std::make_unique<ModulatorChain> (mc, "ReleaseTime Modulation", voices, Modulation::Mode::Gain, this))
{
    // Names are appended in index order, beginning after the parameters the base owns.
    for (int i = TableEnvelopeRenderer::Attack; i < TableEnvelopeRenderer::numAttributes; ++i)
        parameterNames.add (TableEnvelopeRenderer::attributes[i].id);

    editorStateIdentifiers.add ("AttackChainShown");
    editorStateIdentifiers.add ("ReleaseChainShown");

    for (int i = 0; i < voices; ++i)
        states.add (createVoiceState (i));

    monophonicState.reset (createVoiceState (-1));

    // Both chains are limited to voice-start values because chainValue reads them once per note.
    for (auto* c : { attackChain.get(), releaseChain.get() })
    {
        c->setVoiceStartOnly();
        c->setParentProcessor (this);
    }
}

TableEnvelope::~TableEnvelope()
{
    masterReference.clear();
    releaseChain.reset();
    attackChain.reset();
}

EnvelopeVoiceContext TableEnvelope::getContext() const noexcept
{
    return makeVoiceContext (*this);
}

float TableEnvelope::getAttribute (int index) const
{
    return index < EnvelopeModulator::numParameters ? EnvelopeModulator::getAttribute (index) : renderer.getAttribute (index);
}

void TableEnvelope::applyInternalAttribute (int index, float newValue)
{
    // Indices below numParameters belong to the base; the renderer receives the rest with their
    // numbering unchanged.
    if (index < EnvelopeModulator::numParameters)
        EnvelopeModulator::applyInternalAttribute (index, newValue);
    else
        renderer.setAttribute (index, newValue);
}

void TableEnvelope::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);
    renderer.prepare (sampleRate);
}

void TableEnvelope::handleEvent (const OvraEvent& e)
{
    EnvelopeModulator::handleEvent (e);

    // A chain that is bypassed or has no active modulators gets no events, the same test by which
    // chainValue skips it.
    for (auto* c : { attackChain.get(), releaseChain.get() })
        if (! c->isBypassed() && c->hasActiveMods())
            c->handleEvent (e);
}

// Returns the chain's factor for this note, or 1, which leaves the time unscaled, when the chain
// has nothing to add. The voice has to be started in the chain before its start value is read.
float TableEnvelope::chainValue (ModulatorChain& c, int voiceIndex)
{
    if (c.isBypassed() || ! c.hasActiveMods())
        return 1.0f;

    c.startVoice (voiceIndex);
    return c.getVoiceStartValue (voiceIndex);
}

float TableEnvelope::startVoice (int voiceIndex)
{
    const auto context = getContext();

    // With retrigger off, a second held key (count 2) returns here with neutral factors; the first
    // key (count 1) goes on to read the chains.
    if (context.monophonic && ! context.retrigger && context.heldKeyCount != 1)
        return renderer.startVoice (voiceIndex, context, 1.0f, 1.0f); // legato: the chains stay

    const float attackFactor = chainValue (*attackChain, voiceIndex);
    const float releaseFactor = chainValue (*releaseChain, voiceIndex);
    return renderer.startVoice (voiceIndex, context, attackFactor, releaseFactor);
}

void TableEnvelope::stopVoice (int voiceIndex)
{
    renderer.stopVoice (voiceIndex, getContext());
}

void TableEnvelope::reset (int voiceIndex)
{
    // Voices share one envelope in monophonic mode, so the end of a single voice must neither
    // reset it nor send the change message.
    if (isMonophonic())
        return;

    EnvelopeModulator::reset (voiceIndex);
    renderer.reset (voiceIndex, getContext());
    sendPooledChangeMessage();
}

bool TableEnvelope::isPlaying (int voiceIndex) const
{
    return renderer.isPlaying (voiceIndex, getContext());
}

EnvelopeModulator::ModulatorState* TableEnvelope::createVoiceState (int voiceIndex) const
{
    auto* s = new TableEnvelopeState();
    s->voiceIndex = voiceIndex;
    return s;
}

void TableEnvelope::computeBlock (int startIndex, int numValues)
{
    renderer.computeBlock (currentVoice, getContext(), getBlockWritePointer(), startIndex, numValues);

    // Read after computeBlock, since that call renders the positions; only the first numEntries
    // entries are used.
    const auto& report = renderer.getPositionReport();

    for (int i = 0; i < report.numEntries; ++i)
        reportTableRead (false, renderer.getTable (report.entries[i].table), report.entries[i].position);
}

juce::ValueTree TableEnvelope::exportAsValueTree() const
{
    auto v = EnvelopeModulator::exportAsValueTree();
    renderer.exportProperties (v);
    return v;
}

void TableEnvelope::restoreFromValueTree (const juce::ValueTree& v)
{
    EnvelopeModulator::restoreFromValueTree (v);

    // The renderer's properties are read only if the base accepted the tree, so a refused restore
    // does not change half of the envelope.
    if (! restoreWasRefused())
        renderer.restoreProperties (v);
}

} // namespace ovra
