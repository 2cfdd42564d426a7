#pragma once

#include "vq_core/modulation/EnvelopeModulator.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_modules/modulators/envelopes/TableEnvelopeRenderer.h"

#include <memory>

namespace ovra
{

/** The envelope modulator whose attack and release are drawn as two tables: the attack table over
    the attack time, 1.0 while held, the release table over the release time scaled by the level
    at the note-off. Two voice-start chains stretch each note's attack and release. The curves are
    rendered by its TableEnvelopeRenderer, which owns the tables.

    Threads: attributes, state and table edits on the message thread; events, voices and blocks on
    the audio thread, allocation-free (table positions go out through the pooled updater). */
class TableEnvelope : public EnvelopeModulator,
                      public LookupTableProcessor
{
public:
    /** The factory creates it with 20 ms for both stages. */
    TableEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m,
                   float attackMs = 20.0f, float releaseMs = 20.0f);
    ~TableEnvelope() override;

    static juce::Identifier getClassType() { return "TableEnvelope"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Table Envelope"; }
    juce::String getDescription() const override { return "A Envelope that uses two Tables for the attack and release time."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override { return TableEnvelopeRenderer::getAttributeDefault (index); }
    AttributeRange getAttributeRange (int index) const override { return ModulatorAttribute::rangeOf (TableEnvelopeRenderer::attributes, index); }
    void applyInternalAttribute (int index, float newValue) override;

    /** 0 the attack chain, any other index the release chain. */
    const Processor* getChildProcessor (int index) const override { return index == 0 ? attackChain.get() : releaseChain.get(); }
    Processor* getChildProcessor (int index) override { return index == 0 ? attackChain.get() : releaseChain.get(); }
    int getNumChildProcessors() const override { return 2; }
    int getNumInternalChains() const override { return 2; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleEvent (const OvraEvent& e) override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    ModulatorState* createVoiceState (int voiceIndex) const override;

    void computeBlock (int startIndex, int numValues) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    Table* getTable (int index) override { return renderer.getTable (index); }
    int getNumTables() const override { return TableEnvelopeRenderer::getNumTables(); }

    ModulatorChain& getAttackChain() noexcept { return *attackChain; }
    ModulatorChain& getReleaseChain() noexcept { return *releaseChain; }
    const TableEnvelopeRenderer& getRenderer() const noexcept { return renderer; }

private:
    struct TableEnvelopeState : public ModulatorState,
                                public TableEnvelopeRenderer::State
    {
    };

    EnvelopeVoiceContext getContext() const noexcept;
    static float chainValue (ModulatorChain& c, int voiceIndex);

    TableEnvelopeRenderer renderer;
    std::unique_ptr<ModulatorChain> attackChain, releaseChain;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TableEnvelope)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableEnvelope)
};

} // namespace ovra
