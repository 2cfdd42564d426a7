/*
 * Mixes the output of child sound generators into one internal buffer, shapes the sum with this
 * container's gain modulation and effects, and adds the result to the parent's buffer. In each
 * block the MIDI processing comes first, because the children render from the event buffer it
 * leaves behind. The handler edits the same child list that the render walks, so it changes the
 * list under locks. Save and restore treat the root differently: plug-in-wide state is written and
 * its automation read back only there.
 */
#include "vq_core/synth/ModulatorSynthChain.h"

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/factory/Constrainers.h"
#include "vq_core/factory/ModulatorSynthChainFactoryType.h"
#include "vq_core/main/MacroAutomation.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/threading/FaultRecorder.h"
#include "vq_core/threading/ScopedPerformanceCheck.h"

namespace ovra
{

namespace
{
const juce::Identifier packageNameId ("packageName");
const juce::Identifier midiAutomationId ("MidiAutomation");
const juce::Identifier mpeDataId ("MPEData");
} // namespace

ModulatorSynthChain::ModulatorSynthChain (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices),
      MacroControlBroadcaster (this),
      handler (std::make_unique<ModulatorSynthChainHandler> (this, numVoices))
{
    finaliseModulationChains();

    factoryType = std::make_unique<ModulatorSynthChainFactoryType> (numVoices, this);

    // The root's sources are its outputs.
    getMatrix().setResizedByOwner (true);

    setInternalAttribute (Gain, 1.0f);

    editorStateIdentifiers.add ("InterfaceShown");
    setEditorState (Processor::BodyShown, false);

    // With no voices of its own, the container has nothing to pitch: the chain is bypassed here
    // and disabled as a whole further down.
    getPitchModulatorChain()->setBypassed (true, juce::dontSendNotification);

    // Neither the gain chain nor the effect chain of a container may hold voice modulators.
    constrainer = std::make_unique<NoMidiInputConstrainer>();
    // Both factory types receive the same raw pointer while this object keeps the ownership, so
    // the constrainer has to outlive their use of it.
    getGainModulatorChain()->getFactoryType()->setConstrainer (constrainer.get(), false);
    getEffectChain()->getFactoryType()->setConstrainer (constrainer.get(), false);

    getEffectChain()->setMonophonicVoiceEffects (true);
    // finishSegment() reads this flag. Voice effects normally get their chain values in
    // prepareSegment(), which the container's render never calls, so without the flag their
    // renderSubBlock() would run on values not computed for the block.
    monophonicVoiceEffects = true;

    setChainDisabled (PitchModulation, true);
}

ModulatorSynthChain::~ModulatorSynthChain()
{
    // Runs before anything else is torn down, since clear() notifies listeners and reaches the
    // child list and main controller through this object.
    handler->clear();

    // The factory types of the chains still point at the constrainer.
    getGainModulatorChain()->getFactoryType()->setConstrainer (nullptr, false);
    getEffectChain()->getFactoryType()->setConstrainer (nullptr, false);
    constrainer.reset();

    masterReference.clear();
}

//========================================================================================= children

const Processor* ModulatorSynthChain::getChildProcessor (int index) const
{
    return const_cast<ModulatorSynthChain*> (this)->getChildProcessor (index);
}

Processor* ModulatorSynthChain::getChildProcessor (int index)
{
    // The internal chains take the first indices and the children follow: index numInternalChains
    // + 2 is synths[2]. Past the last child, OwnedArray returns nullptr.
    if (index < numInternalChains)
        return ModulatorSynth::getChildProcessor (index);

    return synths[index - numInternalChains];
}

int ModulatorSynthChain::getNumChildProcessors() const
{
    return numInternalChains + synths.size();
}

const Chain::Handler* ModulatorSynthChain::getHandler() const { return handler.get(); }
Chain::Handler* ModulatorSynthChain::getHandler() { return handler.get(); }

void ModulatorSynthChain::setFactoryType (FactoryType* newFactoryType)
{
    // Takes ownership of the new factory type. Resetting a unique_ptr to the pointer it already
    // holds would delete the object and keep a dangling pointer, hence the test.
    if (newFactoryType != factoryType.get())
        factoryType.reset (newFactoryType);
}

void ModulatorSynthChain::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* s : synths)
        s->prepareToPlay (sampleRate, samplesPerBlock);
}

//=========================================================================================== render

void ModulatorSynthChain::renderNextBlockWithModulators (juce::AudioSampleBuffer& output, OvraEventBuffer& events)
{
    if (isSuspended())
        return;

    ScopedPerformanceCheck probe (FaultRecorder::SynthChainRendering, this);

    // The events are marked in the caller's buffer before prepareEventBuffer() copies it, so the
    // MIDI processors and the children receive them already flagged as ignored.
    if (! channelFilter.areAllChannelsEnabled() && isRootChain())
        for (auto& e : events)
            if (! isChannelEnabled (e.getChannel()))
                e.ignoreEvent (true);

    const int numSamples = output.getNumSamples();

    // The prepared storage is at least one block long, so this never reallocates: its content is
    // not kept (JUCE reallocates a kept content that grows, as a block of 448 samples after one of
    // 440 does when the host's blocks are no multiple of 8), the buffer is cleared instead.
    internalBuffer.setSize (getMatrix().getNumSourceChannels(), numSamples, false, false, true);
    // The children add to this buffer instead of overwriting it, so anything left from the last
    // block would be heard again.
    clearInternalBuffer();
    prepareEventBuffer (events, numSamples);

    // Each child renders the whole block at once; segments between events are cut inside the
    // child.
    for (auto* s : synths)
        if (! s->isSuspended())
            s->renderNextBlockWithModulators (internalBuffer, eventBuffer);

    // Notes are left to the children. Controllers and pitch wheel moves are all handled before the
    // gain values below are computed, so here they act on the block as a whole, not from their
    // timestamps on.
    for (const auto& e : eventBuffer)
        if (! e.isIgnored() && (e.isController() || e.isPitchWheel()))
            handleEvent (e);

    // The order matters: finishSegment() expands these values to audio rate and multiplies the
    // summed children by them.
    getGainChain().calculateMonophonicValues (0, numSamples);
    finishSegment (0, numSamples);

    // Has to follow finishSegment(), which computes the master effects' modulation values; the
    // audio of these effects runs once per block, here.
    getEffectChain()->renderMasterEffects (internalBuffer);

    const float g = getGain();
    const float left = g * getLeftBalanceGain();
    const float right = g * getRightBalanceGain();
    const int numInternal = internalBuffer.getNumChannels();

    if (numInternal == 2)
    {
        // The stereo path ignores the routing matrix. A one-channel parent gets the left side.
        if (output.getNumChannels() > 0)
            output.addFrom (0, 0, internalBuffer, 0, 0, numSamples, left);

        if (output.getNumChannels() > 1)
            output.addFrom (1, 0, internalBuffer, 1, 0, numSamples, right);
    }
    else
        mixThroughMatrix (internalBuffer, output, numSamples, left, right);

    // Measures the internal buffer and applies gain and balance itself, because the output may
    // already hold the signal of other generators.
    updateOutputPeaks (numSamples);

    // Relaxed order is enough, as readers take this one number and infer nothing about other data
    // from it.
    playingVoices.store (juce::jmax (0, getNumActiveVoices()), std::memory_order_relaxed);
}

//================================================================================= voice operations

int ModulatorSynthChain::getNumActiveVoices() const
{
    int n = 0;

    // A nested container answers with the sum of its own children, so the count covers the whole
    // subtree.
    for (auto* s : synths)
        n += s->getNumActiveVoices();

    return n;
}

bool ModulatorSynthChain::isRenderingNeeded() const noexcept
{
    if (isSuspended())
        return false;

    for (auto* s : synths)
        if (s->isRenderingNeeded())
            return true;

    // With every child idle, a reverb or delay tail may still be sounding, and the container has
    // to render until it has run out.
    return getEffectChain()->getTailCountdown() > 0;
}

void ModulatorSynthChain::killAllVoices() noexcept
{
    for (auto* s : synths)
        s->killAllVoices();

    // The effects are faded out here, whereas resetAllVoices() kills them at once.
    getEffectChain()->fadeOutMasterEffects();
}

void ModulatorSynthChain::resetAllVoices() noexcept
{
    for (auto* s : synths)
        s->resetAllVoices();

    getEffectChain()->killMasterEffects();
}

void ModulatorSynthChain::sourceChannelCountChanged()
{
    auto* mc = getMainController();
    const int numChannels = getMatrix().getNumSourceChannels();

    if (mc != nullptr && isRootChain())
        mc->prepareRenderBuffer (numChannels);

    // The children render into this container's internal buffer, so their destination count must
    // equal its channel count; mixThroughMatrix() drops any channel routed beyond that count.
    for (auto* s : synths)
        s->getMatrix().setNumDestinationChannels (numChannels);

    ModulatorSynth::sourceChannelCountChanged();
}

//============================================================================================ state

juce::ValueTree ModulatorSynthChain::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();

    if (isRootChain())
    {
        v.setProperty (packageNameId, packageName, nullptr);
        saveMacrosToValueTree (v);

        if (auto* automation = getMainController()->getMacroAutomation())
            automation->exportAutomationState (v);
    }

    return v;
}

void ModulatorSynthChain::restoreFromValueTree (const juce::ValueTree& v)
{
    packageName = v.getProperty (packageNameId, "").toString();

    ModulatorSynth::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    auto* mc = getMainController();

    // The learned controllers and the MPE mode belong to the whole plug-in: restoring a nested
    // container's state must neither wipe them nor switch MPE off.
    if (mc == nullptr || ! isRootChain())
        return;

    auto* automation = mc->getMacroAutomation();

    if (automation == nullptr)
        return;

    // While a preset loads, the learned controllers stay as they are; the MPE state below is
    // restored in either case.
    if (! mc->isLoadingPreset())
        automation->restoreLearnedControllers (v.getChildWithName (midiAutomationId));

    automation->restoreMpeState (v.getChildWithName (mpeDataId));
}

//========================================================================================== handler

void ModulatorSynthChain::ModulatorSynthChainHandler::add (Processor* newProcessor, Processor* sibling)
{
    // A processor of another type is turned down before anything is changed, and the container
    // does not take ownership of it.
    auto* synth = dynamic_cast<ModulatorSynth*> (newProcessor);

    if (synth == nullptr)
    {
        jassertfalse; // only sound generators belong into a container
        return;
    }

    auto* siblingSynth = dynamic_cast<ModulatorSynth*> (sibling);
    // With children A and B and sibling B, the position is 1 and the result is A, new, B. A
    // missing or unknown sibling gives -1, which makes OwnedArray append.
    const int position = siblingSynth != nullptr ? chain->synths.indexOf (siblingSynth) : -1;

    synth->getMatrix().setNumDestinationChannels (chain->getMatrix().getNumSourceChannels());
    synth->getMatrix().setDestinationProcessor (chain);

    // Preparation happens before the insertion and outside the locks, so the render never meets an
    // unprepared child and is not held up by it. Without a sample rate yet, the child is prepared
    // later by the container's own prepareToPlay().
    if (chain->getSampleRate() > 0.0)
        synth->prepareToPlay (chain->getSampleRate(), chain->getLargestBlockSize());

    synth->setParentProcessor (chain);

    {
        ProcessorNotifications::ScopedTreeLocks locks (chain->getMainController(), chain->isOnAir());
        synth->setIsOnAir (chain->isOnAir());
        chain->synths.insert (position, synth);
    }

    // Sent after the locks are released, when listeners can already find the child in the list.
    notifyListeners (ProcessorAdded, synth);
}

void ModulatorSynthChain::ModulatorSynthChainHandler::remove (Processor* p, bool deleteProcessor)
{
    auto* synth = dynamic_cast<ModulatorSynth*> (p);

    // A processor that is not a child here is left alone, even when deletion was asked for.
    if (synth == nullptr || ! chain->synths.contains (synth))
        return;

    // Listeners are told first, while the child is still alive and in its place.
    notifyListeners (ProcessorDeleted, synth);

    {
        ProcessorNotifications::ScopedTreeLocks locks (chain->getMainController(), chain->isOnAir());
        synth->setIsOnAir (false);
        // Passing false only takes the child out of the list. Deletion waits until the locks are
        // released, and without deleteProcessor the caller becomes the owner.
        chain->synths.removeObject (synth, false);
    }

    if (deleteProcessor)
        delete synth;
}

const Processor* ModulatorSynthChain::ModulatorSynthChainHandler::getProcessor (int index) const
{
    // Counts the children alone, so index 0 is the first child, unlike in getChildProcessor(),
    // where the internal chains come first.
    return juce::isPositiveAndBelow (index, chain->synths.size()) ? chain->synths[index] : nullptr;
}

Processor* ModulatorSynthChain::ModulatorSynthChainHandler::getProcessor (int index)
{
    return juce::isPositiveAndBelow (index, chain->synths.size()) ? chain->synths[index] : nullptr;
}

void ModulatorSynthChain::ModulatorSynthChainHandler::clear()
{
    notifyListeners (Cleared, nullptr);

    // Declared outside the locked scope on purpose: the children are destroyed when the function
    // returns, after the lock is gone, so the audio thread waits only for the swap.
    juce::OwnedArray<ModulatorSynth> toDelete;

    {
        // Held through a pointer so that the lock can be left out when there is no main
        // controller.
        std::unique_ptr<juce::ScopedLock> sl;

        if (auto* mc = chain->getMainController())
            sl = std::make_unique<juce::ScopedLock> (mc->getLock());

        for (auto* s : chain->synths)
            s->setIsOnAir (false);

        toDelete.swapWith (chain->synths);
    }
}

} // namespace ovra
