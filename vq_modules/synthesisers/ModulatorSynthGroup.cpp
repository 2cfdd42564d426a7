/*
 * Plays several child synths as one instrument: the group's voices use voices of the children, in
 * one or more unison copies, and one child can serve as FM modulator for another. The handler adds
 * and removes children and registers them with the group voices. Changes to the children or to the
 * FM attributes lead to updateFmState, which decides whether the two indices name a usable pair.
 * For a note, collectSoundsToBeStarted records what each child is about to start, and
 * killVoicesForNewNotes relies on that record, so it has to run second. Block and event callbacks
 * are passed on to the children.
 */
#include "vq_modules/synthesisers/ModulatorSynthGroup.h"

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/factory/Constrainers.h"
#include "vq_core/factory/ModulatorSynthChainFactoryType.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_modules/synthesisers/ModulatorSynthGroupVoice.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

namespace
{
// An entry does not store its attribute index: its position in the table gives it. The table
// therefore has to keep the order of the attribute enum, since names, defaults, stored ids and
// documentation are all looked up by position.
struct GroupAttribute
{
    const char* id;
    float defaultValue;
    const char* name;
    const char* description;
};

// Indices 4 to 11, in order.
constexpr GroupAttribute groupAttributes[] = {
    { "EnableFM", 0.0f, "Enable FM", "Enables FM synthesis for this group." },
    { "CarrierIndex", -1.0f, "Carrier Index", "the index for the FM carrier." },
    { "ModulatorIndex", -1.0f, "Modulator Index", "the index for the FM Modulator" },
    { "UnisonoVoiceAmount", 1.0f, "Unisono Voices", "the number of unisono voices" },
    { "UnisonoDetune", 0.0f, "Unisono Detune", "The detune amount for the unisono voices" },
    { "UnisonoSpread", 1.0f, "Unisono Spread", "the spread amount for the unisono voices" },
    { "ForceMono", 0.0f, "Force Mono", "if enabled, the voices will be rendered as mono voice" },
    { "KillSecondVoices", 0.0f, "Kill second voices", "kills the second voices" },
};

constexpr int numGroupAttributes = (int) (sizeof (groupAttributes) / sizeof (groupAttributes[0]));

// What the stored state holds, in the order it is written and read. "ForceMono" is no part of
// it: stored sounds rely on it keeping its value.
constexpr int storedAttributes[] = { ModulatorSynthGroup::EnableFM,           ModulatorSynthGroup::CarrierIndex,
                                     ModulatorSynthGroup::ModulatorIndex,     ModulatorSynthGroup::UnisonoVoiceAmount,
                                     ModulatorSynthGroup::UnisonoDetune,      ModulatorSynthGroup::UnisonoSpread,
                                     ModulatorSynthGroup::KillSecondVoices };

constexpr juce::uint32 detuneChainColour = 0xff880022;
constexpr juce::uint32 spreadChainColour = 0xff22aa88;

// Valid only for the group's own attributes. Index 5 gives entry 5 - 4 = 1, "CarrierIndex"; an
// index below numModulatorSynthParameters would read in front of the table.
juce::Identifier attributeId (int index)
{
    return groupAttributes[index - ModulatorSynth::numModulatorSynthParameters].id;
}
} // namespace

//==================================================================================== construction

ModulatorSynthGroup::ModulatorSynthGroup (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices), handler (std::make_unique<ModulatorSynthGroupHandler> (*this))
{
    // Both chains must be added before finaliseModulationChains below, and the colours are set
    // after it through the same accessors.
    modChains.add ({ this, "Detune Mod", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });
    modChains.add ({ this, "Spread Mod", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });

    // Appends to the names the base class has already put in, so that a name's position equals its
    // attribute index.
    for (const auto& a : groupAttributes)
        parameterNames.add (a.id);

    for (int i = 0; i < numVoices; ++i)
        addVoice (new ModulatorSynthGroupVoice (this));

    addSound (new ModulatorSynthGroupSound());

    finaliseModulationChains();

    factoryType = std::make_unique<ModulatorSynthChainFactoryType> (numVoices, this);
    factoryType->setConstrainer (new SynthGroupConstrainer(), true);

    if (auto* c = getDetuneChain().getChain())
        c->setColour (juce::Colour (detuneChainColour));

    if (auto* c = getSpreadChain().getChain())
        c->setColour (juce::Colour (spreadChainColour));

    setInternalAttribute (Gain, 1.0f);
}

ModulatorSynthGroup::~ModulatorSynthGroup()
{
    // Going off air comes first, then the children leave through the handler. That has to happen
    // here in the destructor body, because clear() walks the group's voices and its child list,
    // which must still exist.
    setIsOnAir (false);

    // No FM task may be scheduled for a group that is going away.
    destroying = true;
    handler->clear();
    factoryType.reset();
    masterReference.clear();
}

ModulatorSynthGroupVoice* ModulatorSynthGroup::getGroupVoice (int index) const noexcept
{
    return static_cast<ModulatorSynthGroupVoice*> (getSynthVoice (index));
}

//====================================================================================== attributes

float ModulatorSynthGroup::getAttribute (int index) const
{
    // Both a negative and an unknown index give -1. That is also a legal value of the carrier and
    // modulator indices, so a caller can't use it to detect a bad index.
    if (index < 0)
        return -1.0f;

    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    switch (index)
    {
        case EnableFM: return enableFm.load() ? 1.0f : 0.0f;
        case CarrierIndex: return (float) carrierIndex.load();
        case ModulatorIndex: return (float) modulatorIndex.load();
        case UnisonoVoiceAmount: return (float) unisonAmount.load();
        case UnisonoDetune: return (float) unisonDetune.load();
        case UnisonoSpread: return unisonSpread.load();
        case ForceMono: return forceMono.load() ? 1.0f : 0.0f;
        case KillSecondVoices: return killSecondVoices.load() ? 1.0f : 0.0f;
        default: return -1.0f;
    }
}

float ModulatorSynthGroup::getDefaultValue (int index) const
{
    if (index < 0)
        return 0.0f;

    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getDefaultValue (index);

    if (index < numSynthGroupParameters)
        return groupAttributes[index - numModulatorSynthParameters].defaultValue;

    return -1.0f;
}

AttributeRange ModulatorSynthGroup::getAttributeRange (int index) const
{
    switch (index)
    {
        case EnableFM:
        case ForceMono:
        case KillSecondVoices: return AttributeRange::unit();
        // Child numbers count from 1, so -1 and 0 both mean that no child is chosen.
        case CarrierIndex:
        case ModulatorIndex: return { -1.0f, 256.0f };
        case UnisonoVoiceAmount: return { 1.0f, 128.0f };
        case UnisonoDetune: return { 0.0f, 24.0f };
        case UnisonoSpread: return { 0.0f, 4.0f };
        default: return ModulatorSynth::getAttributeRange (index);
    }
}

void ModulatorSynthGroup::applyInternalAttribute (int index, float value)
{
    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::applyInternalAttribute (index, value);
        return;
    }

    // Switches turn on above 0.5, so exactly 0.5 is off. Whole numbers are cut towards zero, not
    // rounded: 2.9 selects child 2.
    const bool b = value > 0.5f;
    const int t = (int) value;

    switch (index)
    {
        case EnableFM:
            // exchange returns the old value, so the FM state is worked out again only on a real
            // change. This matters because updateFmState goes through a call that kills the
            // voices; setting the same value again must not interrupt the sound.
            if (enableFm.exchange (b) != b)
                updateFmState();
            break;
        case CarrierIndex:
            if (carrierIndex.exchange (t) != t)
            {
                updateFmState();
                auto* carrier = getCarrierSynth();
                // The answer is kept in an atomic flag that handleRetriggeredNote reads for each
                // retriggered note, instead of asking the carrier there.
                carrierHandlesRetriggers.store (carrier != nullptr && carrier->handlesRetriggersOfGroupVoices());
            }
            break;
        case ModulatorIndex:
            if (modulatorIndex.exchange (t) != t)
                updateFmState();
            break;
        case UnisonoVoiceAmount:
        {
            // At least one copy, so the division below can't be by zero; a stored 0 also ends up
            // as 1.
            const int n = juce::jmax (t, 1);
            unisonAmount.store (n);

            // A single copy has nothing to detune or spread, so both chains are bypassed at n == 1
            // and switched on again from two copies.
            for (auto* c : { getDetuneChain().getChain(), getSpreadChain().getChain() })
                if (c != nullptr)
                    c->setBypassed (n == 1, juce::dontSendNotification);

            // Each group voice uses n copies, so the number of notes shrinks as copies grow: four
            // copies leave a quarter of maxVoices, rounded down.
            setVoiceLimit (maxVoices / n);
            break;
        }
        case UnisonoDetune: unisonDetune.store ((double) value); break;
        case UnisonoSpread: unisonSpread.store (value); break;
        case ForceMono: forceMono.store (b); break;
        case KillSecondVoices: killSecondVoices.store (b); break;
        default: break;
    }
}

//========================================================================================= FM state

ModulatorSynth* ModulatorSynthGroup::getCarrierSynth() const noexcept
{
    // Index 1 is the first child, synths[0]. The range is checked at each call because children
    // can be removed while the index keeps its value. Unlike getModulatorSynth, this works with FM
    // off too, as retriggered notes need the carrier in either case.
    const int i = carrierIndex.load();
    return i >= 1 && i <= synths.size() ? synths.getUnchecked (i - 1) : nullptr;
}

ModulatorSynth* ModulatorSynthGroup::getModulatorSynth() const noexcept
{
    const int i = modulatorIndex.load();
    return fmState.load() && i >= 1 && i <= synths.size() ? synths.getUnchecked (i - 1) : nullptr;
}

// Decides whether FM can run and stores the answer in fmState. The check is handed to the kill
// state handler for the sample loading thread, so a caller should not count on fmState being up to
// date when this returns.
void ModulatorSynthGroup::updateFmState()
{
    fmStateUpdates.fetch_add (1);

    auto check = [] (SuspendableProcessor* p) {
        if (auto* g = dynamic_cast<ModulatorSynthGroup*> (p))
        {
            LockHelpers::SafeLock sl (g->getMainController(), LockHelpers::AudioLock, g->isOnAir());

            const int numChildren = g->synths.size();
            auto namesChild = [numChildren] (int i) { return i >= 1 && i <= numChildren; };
            const int c = g->carrierIndex.load();
            const int m = g->modulatorIndex.load();

            // Both indices must name existing, different children. With three children, carrier 1
            // and modulator 2 turn FM on; 2 and 2, or 1 and 4, leave it off even though EnableFM
            // is set.
            g->fmState.store (g->enableFm.load() && namesChild (c) && namesChild (m) && c != m);
        }

        return SafeFunctionCall::Done;
    };

    if (auto* mc = getMainController())
        mc->getKillStateHandler().killVoicesAndCall (this, check, MainController::KillStateHandler::SampleLoadingThread);
    else
        check (this);

    sendChangeMessage();
}

//======================================================================================== children

const Processor* ModulatorSynthGroup::getChildProcessor (int index) const
{
    return const_cast<ModulatorSynthGroup*> (this)->getChildProcessor (index);
}

Processor* ModulatorSynthGroup::getChildProcessor (int index)
{
    // The group's two chains are tested before the base class gets the index, as the base class
    // does not know them.
    if (index == DetuneModulation)
        return getDetuneChain().getChain();

    if (index == SpreadModulation)
        return getSpreadChain().getChain();

    if (index < numInternalChains)
        return ModulatorSynth::getChildProcessor (index);

    // Child synths follow the chains: numSynthGroupChains is the first one. OwnedArray's index
    // operator returns null past the end, so a too large index is harmless here.
    return synths[index - numSynthGroupChains];
}

const Chain::Handler* ModulatorSynthGroup::getHandler() const { return handler.get(); }
Chain::Handler* ModulatorSynthGroup::getHandler() { return handler.get(); }

void ModulatorSynthGroup::setFactoryType (FactoryType* newFactoryType)
{
    // The group owns the factory type. Without the comparison, passing the current one again would
    // delete it and keep a dangling pointer.
    if (newFactoryType != factoryType.get())
        factoryType.reset (newFactoryType);
}

void ModulatorSynthGroup::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A rate of -1 means there is nothing to prepare for yet; neither the group nor a child is
    // touched.
    if (sampleRate == -1.0)
        return;

    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* s : synths)
        s->prepareToPlay (sampleRate, samplesPerBlock);
}

bool ModulatorSynthGroup::confirm (const juce::String& title, const juce::String& text) const
{
    // A restore never waits for a window: it keeps the child (its effects removed), so that the
    // positions the carrier and modulator indices name stay those of the stored sound.
    auto* mc = getMainController();

    if (restoringState || (mc != nullptr && mc->isRestoringPreset()))
        return true;

    return showOkCancelWindow (title, text, (int) juce::MessageBoxIconType::WarningIcon);
}

//============================================================================================ voices

int ModulatorSynthGroup::getNumActiveVoices() const
{
    int n = 0;

    // Counts the child voices in use, not the group voices, so one held note can count several
    // times.
    for (auto* v : activeVoices)
        if (v->isActive())
            n += static_cast<const ModulatorSynthGroupVoice*> (v)->getNumChildVoices();

    return n;
}

void ModulatorSynthGroup::prepareSegment (int startSample, int numSamples)
{
    ModulatorSynth::prepareSegment (startSample, numSamples);

    // The children's voices are mixed by the group's voices, so their modulation for the sub-block
    // has to be computed from here, after the group's own.
    for (auto* s : synths)
        s->prepareSegment (startSample, numSamples);
}

void ModulatorSynthGroup::preEventCallback (const OvraEvent& e)
{
    ModulatorSynth::preEventCallback (e);

    // The children see each event only after the group has handled it.
    for (auto* s : synths)
        s->preEventCallback (e);
}

void ModulatorSynthGroup::clearInternalBuffer()
{
    ModulatorSynth::clearInternalBuffer();

    for (auto* s : synths)
        s->clearInternalBuffer();
}

void ModulatorSynthGroup::resetAllVoices() noexcept
{
    ModulatorSynth::resetAllVoices();

    for (auto* s : synths)
        s->resetAllVoices();
}

void ModulatorSynthGroup::killAllVoices() noexcept
{
    // Each active group voice is killed together with its child voices; killing only the group
    // voice would leave the child voices to its fade. The master effects then fade out as well.
    for (auto* v : activeVoices)
    {
        if (! v->isActive())
            continue;

        v->killVoice();
        static_cast<ModulatorSynthGroupVoice*> (v)->killChildVoices();
    }

    getEffectChain()->fadeOutMasterEffects();
}

int ModulatorSynthGroup::collectSoundsToBeStarted (const OvraEvent& e)
{
    // Starts a new record for each event, so that counts from the previous note can't influence
    // which voices are stopped.
    numChildSoundsOfNote = 0;

    for (auto* s : synths)
    {
        const int n = s->collectSoundsToBeStarted (e);

        // Every child collects its sounds, even past maxChildrenPerNote. Only the record is
        // limited, which keeps it a fixed array without allocation; children beyond it are not
        // considered when voices are freed.
        if (numChildSoundsOfNote < maxChildrenPerNote)
            childSoundsOfNote[(size_t) numChildSoundsOfNote++] = { s, n };
    }

    // The return value counts the group's own sounds; the children's counts travel only through
    // the record.
    return ModulatorSynth::collectSoundsToBeStarted (e);
}

bool ModulatorSynthGroup::killVoicesForNewNotes (int numNeeded)
{
    // If the base class could already free voices, the children's supply is not looked at.
    if (ModulatorSynth::killVoicesForNewNotes (numNeeded))
        return true;

    const int n = unisonAmount.load();
    bool anyKilled = false;

    // A group voice that fades out frees its child voices only when the fade has ended, while
    // the new note takes its child voices at once. So where a child has too few free voices, the
    // oldest group voices stop at once until it has enough: the new note then finds its voices
    // and the other notes sound on.
    for (int i = 0; i < numChildSoundsOfNote; ++i)
    {
        auto* child = childSoundsOfNote[(size_t) i].synth;
        // Each sound is started once per unison copy: two sounds with four copies take eight
        // voices of this child.
        const int need = childSoundsOfNote[(size_t) i].numSounds * n;

        while (child->getNumFreeVoices() <= need)
        {
            // Zero means that no group voice was left to stop. The break is needed because the
            // child's free voices would then never increase and the loop would not end.
            if (killVoice (false) == 0)
                break;

            anyKilled = true;
        }
    }

    return anyKilled;
}

void ModulatorSynthGroup::handleRetriggeredNote (ModulatorSynthVoice* voice)
{
    if (! killSecondVoices.load())
    {
        // A carrier that ends its retriggered notes itself (a sampler's repeat modes) does so for
        // the group's voice; a carrier that went away since leaves it to the kill flag.
        if (auto* carrier = getCarrierSynth(); carrier != nullptr && carrierHandlesRetriggers.load())
            carrier->handleRetriggeredNote (voice);
        else
            ModulatorSynth::handleRetriggeredNote (voice);

        return;
    }

    // The retriggered voice stays; older voices of its note fade out, so at most two remain.
    // The synthesiser's start order tells the older voices, also between notes that started at
    // the same uptime.
    const int note = voice->getCurrentlyPlayingNote();

    // Start order, not pointer or list order, picks the voices: if A and B both play note 60 and A
    // began first, a call for B kills A, while a call for A kills neither.
    for (auto* v : activeVoices)
        if (v != voice && v->isActive() && v->getCurrentlyPlayingNote() == note && v->wasStartedBefore (*voice))
            v->killVoice();
}

//============================================================================================ state

juce::ValueTree ModulatorSynthGroup::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();

    // The group's values are added to the tree the base class made, read through getAttribute so
    // that each has the same form as the attribute.
    for (int index : storedAttributes)
        v.setProperty (attributeId (index), (double) getAttribute (index), nullptr);

    return v;
}

void ModulatorSynthGroup::restoreFromValueTree (const juce::ValueTree& v)
{
    {
        // The flag is set only while the base class restores, which lets confirm answer yes
        // without a window; the setter puts the old value back at the end of the scope.
        const juce::ScopedValueSetter<bool> restoring (restoringState, true);
        ModulatorSynth::restoreFromValueTree (v);
    }

    // After a refused restore the group's attributes keep their current values.
    if (restoreWasRefused())
        return;

    // A missing property restores as 0: "KillSecondVoices" is then off although a new group has it
    // on, and a missing "UnisonoVoiceAmount" gives one copy.
    for (int index : storedAttributes)
        setInternalAttribute (index, (float) (double) v.getProperty (attributeId (index), 0.0));
}

ProcessorDocumentation* ModulatorSynthGroup::createDocumentation() const
{
    // The constructor copies what it needs from the base documentation, which is freed on return;
    // the caller owns the new object.
    std::unique_ptr<ProcessorDocumentation> base (ModulatorSynth::createDocumentation());
    return new Documentation (base.get());
}

ModulatorSynthGroup::Documentation::Documentation (const ProcessorDocumentation* base)
{
    if (base != nullptr)
    {
        description = base->description;
        attributes = base->attributes;
        chains = base->chains;
    }

    name = "Syntesizer Group";

    for (int i = 0; i < numGroupAttributes; ++i)
    {
        const auto& a = groupAttributes[i];
        attributes.add ({ numModulatorSynthParameters + i, juce::Identifier (a.id), a.name, a.description, {} });
    }

    chains.add ({ DetuneModulation, "DetuneModulation", "Detune Mod", "Modulates the unisono detune amount.", {} });
    chains.add ({ SpreadModulation, "SpreadModulation", "Spread mod", "Modulates the unisono stereo spread amount.", {} });
}

//========================================================================================== handler

void ModulatorSynthGroup::ModulatorSynthGroupHandler::add (Processor* newProcessor, Processor*)
{
    // Everything that can be turned down is asked before the child is attached. Declining returns
    // with the group unchanged and no listener told.
    auto* child = dynamic_cast<ModulatorSynth*> (newProcessor);

    if (child == nullptr)
    {
        jassertfalse; // the factory type offers sound generators only
        return;
    }

    if (auto* fx = child->getEffectChain(); fx != nullptr && fx->getHandler()->getNumProcessors() > 0)
    {
        if (! group.confirm ("Effects detected", "Synths that are added to a SynthGroup are not allowed to have effects.\n "
                                                 "Press OK to create the synth with all effects removed"))
            return;

        // The effects are removed before the child's effect chain is disabled below.
        fx->getHandler()->clear();
        child->setEditorState (ModulatorSynth::EffectChainShown, false);
    }
    else if (const int voices = child->getGroupMatchedVoiceAmount(); voices != -1 && voices != group.getNumVoices())
    {
        if (! group.confirm ("Different Voice Amount detected", "StreamingSamplers that are added to a SynthGroup must have the same voice number as the SynthGroup\n "
                                                                "Press OK to resize the voice amount."))
            return;

        child->setGroupMatchedVoiceAmount (group.getNumVoices());
    }

    child->setGroup (&group);
    child->setChainDisabled (ModulatorSynth::MidiProcessor, true);
    child->setChainDisabled (ModulatorSynth::EffectChain, true);

    // The group voice mixes the child's voices directly, so the child's time-variant gain
    // modulation has to be part of each voice's values.
    child->getGainChain().setIncludeMonophonicValues (true);

    // Done before the child is in the list, so this possibly slow work happens outside the tree
    // locks. A group without a sample rate skips it; its own prepareToPlay reaches the child
    // later.
    if (group.getSampleRate() > 0.0)
        child->prepareToPlay (group.getSampleRate(), group.getLargestBlockSize());

    child->setParentProcessor (&group);

    {
        ProcessorNotifications::ScopedTreeLocks locks (group.getMainController(), group.isOnAir());
        child->setIsOnAir (group.isOnAir());
        // The list and the voices change under the same locks, so rendering can't meet a child
        // that only one of them knows. Appending keeps the positions of the existing children, and
        // with them the meaning of the carrier and modulator indices.
        group.synths.add (child);

        for (int i = 0; i < group.getNumVoices(); ++i)
            if (auto* v = group.getGroupVoice (i))
                v->addChildSynth (child);
    }

    // The new child may complete the pair: with modulator index 2 and one child FM was off, and a
    // second child can turn it on.
    group.updateFmState();
    group.sendChangeMessage();
    notifyListeners (ProcessorAdded, child);
}

void ModulatorSynthGroup::ModulatorSynthGroupHandler::remove (Processor* p, bool deleteProcessor)
{
    auto* child = dynamic_cast<ModulatorSynth*> (p);

    if (child == nullptr || ! group.synths.contains (child))
        return;

    // Listeners are told while the child is still in place and alive, so they can let go of it
    // first.
    notifyListeners (ProcessorDeleted, child);

    {
        ProcessorNotifications::ScopedTreeLocks locks (group.getMainController(), group.isOnAir());

        for (int i = 0; i < group.getNumVoices(); ++i)
            if (auto* v = group.getGroupVoice (i))
                v->removeChildSynth (child);

        child->setIsOnAir (false);
        // The false keeps the array from deleting the child while the locks are held. Later
        // children move down by one, so an index of 2 then names the former third child, if there
        // was one.
        group.synths.removeObject (child, false);
    }

    group.updateFmState();

    // Deletion waits until the locks are released; without deleteProcessor the child lives on and
    // belongs to the caller.
    if (deleteProcessor)
        delete child;
}

const Processor* ModulatorSynthGroup::ModulatorSynthGroupHandler::getProcessor (int index) const
{
    return juce::isPositiveAndBelow (index, group.synths.size()) ? group.synths[index] : nullptr;
}

Processor* ModulatorSynthGroup::ModulatorSynthGroupHandler::getProcessor (int index)
{
    return juce::isPositiveAndBelow (index, group.synths.size()) ? group.synths[index] : nullptr;
}

void ModulatorSynthGroup::ModulatorSynthGroupHandler::clear()
{
    notifyListeners (Cleared, nullptr);

    // Declared outside the locked scope on purpose: the children are swapped into it under the
    // locks and destroyed when the method ends, so their destructors don't hold up the audio
    // thread.
    juce::OwnedArray<ModulatorSynth> toDelete;

    {
        ProcessorNotifications::ScopedTreeLocks locks (group.getMainController(), group.isOnAir());

        for (auto* child : group.synths)
        {
            for (int i = 0; i < group.getNumVoices(); ++i)
                if (auto* v = group.getGroupVoice (i))
                    v->removeChildSynth (child);

            child->setIsOnAir (false);
        }

        toDelete.swapWith (group.synths);
    }

    // An already empty group has no FM state to change, and skipping the update avoids killing
    // voices for nothing.
    if (! toDelete.isEmpty() && ! group.destroying)
        group.updateFmState();
}

} // namespace ovra
