/*
 * Sorts a sound generator's effects by kind into three owning lists and renders two of them:
 * master effects over the whole output buffer, voice effects on one voice's buffer. Monophonic
 * effects are stored here but not rendered here. allEffects holds plain pointers to the same
 * objects for preparing and counting, so a change to one of the lists must be matched in
 * allEffects under the same locks. fadeOutMasterEffects starts a countdown that
 * renderMasterEffects runs down block by block, until killMasterEffects clears the tails.
 */
#include "vq_core/chains/EffectProcessorChain.h"

#include "vq_core/data/RoutableProcessor.h"
#include "vq_core/factory/EffectProcessorChainFactoryType.h"
#include "vq_core/main/MainController.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/threading/FaultRecorder.h"
#include "vq_core/threading/ScopedPerformanceCheck.h"
#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_core/effects/MonophonicEffectProcessor.h"
#include "vq_core/effects/VoiceEffectProcessor.h"

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

namespace
{
constexpr double tailSeconds = 0.12;

// Gives -1 for a null sibling, one of another kind or one not in the list. OwnedArray::insert
// takes a negative index as "append", so add can pass the result straight on.
template <class T>
int indexOfSibling (const juce::OwnedArray<T>& list, Processor* sibling)
{
    if (auto* s = dynamic_cast<T*> (sibling))
        return list.indexOf (s);

    return -1;
}
} // namespace

EffectProcessorChain::EffectProcessorChain (Processor* parent, const juce::String& id, int numVoices, const OvraEventBuffer* events)
    : Processor (parent != nullptr ? parent->getMainController() : nullptr, id, numVoices),
      handler (std::make_unique<EffectChainHandler> (this)),
      parentProcessor (parent),
      parentEvents (events),
      factoryType (std::make_unique<EffectProcessorChainFactoryType> (numVoices, parent))
{
    juce::ignoreUnused (reserved);
    setEditorState (Processor::Visible, false);
}

EffectProcessorChain::~EffectProcessorChain()
{
    // Has to run while the handler and the lists still exist. It empties the owning lists without
    // deleting the effects, so the array destructors find nothing left to delete and the effects
    // go through the deferred deletion instead.
    handler->clearAsync (nullptr);
    factoryType.reset();
    handler.reset();
}

juce::Path EffectProcessorChain::getSymbol() const { return {}; }

juce::Colour EffectProcessorChain::getColour() const { return juce::Colour (effectColour); }

const Chain::Handler* EffectProcessorChain::getHandler() const { return handler.get(); }
Chain::Handler* EffectProcessorChain::getHandler() { return handler.get(); }

void EffectProcessorChain::setFactoryType (FactoryType* newFactoryType)
{
    if (newFactoryType != factoryType.get())
        factoryType.reset (newFactoryType);
}

const Processor* EffectProcessorChain::getChildProcessor (int i) const
{
    return const_cast<EffectProcessorChain*> (this)->getChildProcessor (i);
}

// Indexes run through the voice, then the monophonic, then the master effects, which can differ
// from the order in allEffects. With 2 voice, 1 monophonic and 3 master effects, index 4 becomes 2
// after the voice list and 1 after the monophonic list, giving masterEffects[1].
Processor* EffectProcessorChain::getChildProcessor (int i)
{
    if (i < 0)
        return nullptr;

    if (i < voiceEffects.size())
        return voiceEffects[i];

    i -= voiceEffects.size();

    if (i < monophonicEffects.size())
        return monophonicEffects[i];

    i -= monophonicEffects.size();

    if (i < masterEffects.size())
        return masterEffects[i];

    return nullptr;
}

void EffectProcessorChain::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* e : allEffects)
        e->prepareToPlay (sampleRate, samplesPerBlock);

    // The work buffer only grows (the device type is always a desktop one here).
    if (samplesPerBlock > workBuffer.getNumSamples())
    {
        workBuffer.setSize (2, samplesPerBlock, true, true, false);
        workBuffer.clear();
    }

    // The fade length in samples: at 48000 Hz, 48000 * 0.12 gives 5760.
    tailLength = (int) (sampleRate * tailSeconds);

    for (auto* m : masterEffects)
        m->setWorkBuffer (&workBuffer);
}

void EffectProcessorChain::renderMasterEffects (juce::AudioSampleBuffer& buffer) noexcept
{
    // A bypassed chain leaves here, so the tail countdown stands still and the output levels keep
    // their last values.
    if (isBypassed())
        return;

    {
        ScopedPerformanceCheck probe (FaultRecorder::MasterEffectRendering, this);

        for (auto* m : masterEffects)
        {
            // The pending change is applied first so that the state tested below is current. An
            // effect in any state other than Bypassed still renders, which lets a fade be heard to
            // its end.
            m->applyPendingSoftBypass();

            if (m->getSoftBypassState() != MasterEffectProcessor::Bypassed)
                m->renderWholeBuffer (buffer);
        }
    }

    // Only the step from above zero to zero or below ends a fade. From 5760 with blocks of 512,
    // eleven blocks leave 128 and the twelfth gives -384, which triggers the kill. Without a fade
    // the value starts at -1 and just keeps falling, so the test on old prevents a kill in every
    // block.
    const auto old = tailCountdown;
    tailCountdown = old - buffer.getNumSamples();

    if (old > 0 && tailCountdown <= 0)
        killMasterEffects();

    // A buffer flagged as cleared is silent, so the scan for its peak can be skipped. A missing
    // channel also reads as 0.
    const bool clear = buffer.hasBeenCleared();
    const int n = buffer.getNumSamples();
    setLevelValue (LeftOutput, clear || buffer.getNumChannels() < 1 ? 0.0f : buffer.getMagnitude (0, 0, n));
    setLevelValue (RightOutput, clear || buffer.getNumChannels() < 2 ? 0.0f : buffer.getMagnitude (1, 0, n));
}

void EffectProcessorChain::renderVoice (int voiceIndex, juce::AudioSampleBuffer& voiceBuffer, int startSample, int numSamples) noexcept
{
    if (isBypassed())
        return;

    ScopedPerformanceCheck probe (FaultRecorder::VoiceEffectRendering, this);

    for (auto* v : voiceEffects)
        if (! v->isBypassed())
            v->renderVoice (voiceIndex, voiceBuffer, startSample, numSamples);
}

void EffectProcessorChain::resetMasterEffects() noexcept
{
    // Undoes the soft bypass that fadeOutMasterEffects forced on, and setting the countdown to -1
    // cancels a fade still running.
    for (auto* m : masterEffects)
        m->applyBypassState();

    tailCountdown = -1;
}

void EffectProcessorChain::killMasterEffects() noexcept
{
    resetMasterEffects();

    for (auto* m : masterEffects)
        if (m->hasTail())
            m->clearTail();

    tailCountdown = -1;
}

void EffectProcessorChain::fadeOutMasterEffects()
{
    // A fade already under way is left alone, so repeated calls do not lengthen it.
    if (tailCountdown >= 1)
        return;

    // renderMasterEffects returns early while the chain is bypassed, so a countdown started now
    // would not run down.
    if (isBypassed())
    {
        tailCountdown = -1;
        return;
    }

    bool anyTail = false;

    // One active effect with a tail is enough to start the fade; without one, nothing is changed.
    for (auto* m : masterEffects)
        anyTail = anyTail || (! m->isBypassed() && m->hasTail());

    if (! anyTail)
        return;

    const juce::ScopedLock sl (getMainController()->getLock());

    // Every master effect that is not bypassed fades, including those without a tail. The
    // countdown is set under the same lock, so the audio thread can't see the fade without its
    // end.
    for (auto* m : masterEffects)
        if (! m->isBypassed())
            m->updateSoftBypass (true, true);

    tailCountdown = tailLength;
}

//======================================================================================== handler

void EffectProcessorChain::EffectChainHandler::add (Processor* newProcessor, Processor* sibling)
{
    auto* effect = dynamic_cast<EffectProcessor*> (newProcessor);

    if (effect == nullptr)
    {
        jassertfalse; // only effects belong into an effect chain
        return;
    }

    for (int i = 0; i < effect->getNumInternalChains(); ++i)
        if (auto* mc = dynamic_cast<ModulatorChain*> (effect->getChildProcessor (i)))
            mc->setColour (effect->getColour());

    if (auto* ft = chain->getFactoryType())
        effect->setConstrainerForAllInternalChains (ft->getConstrainer());

    // A rate of 0 means the chain has not been prepared yet; its own prepareToPlay will then reach
    // the effect through allEffects. Preparing comes before the locks, so the audio thread is not
    // held up by it.
    if (chain->getSampleRate() > 0.0)
        effect->prepareToPlay (chain->getSampleRate(), chain->getLargestBlockSize());

    effect->setParentProcessor (chain);

    {
        ProcessorNotifications::ScopedTreeLocks locks (chain->getMainController(), chain->isOnAir());

        effect->setIsOnAir (chain->isOnAir());

        // The first matching kind decides the list, so an effect is owned by one list at most.
        // Inserting passes ownership to that list.
        if (auto* v = dynamic_cast<VoiceEffectProcessor*> (effect))
        {
            const int index = indexOfSibling (chain->voiceEffects, sibling);
            chain->voiceEffects.insert (index, v);
            v->setMonophonicVoiceEffects (chain->monophonicVoiceEffects);
        }
        else if (auto* m = dynamic_cast<MasterEffectProcessor*> (effect))
        {
            const int index = indexOfSibling (chain->masterEffects, sibling);
            chain->masterEffects.insert (index, m);
            m->setWorkBuffer (&chain->workBuffer);
            m->setEventBuffer (chain->parentEvents);
        }
        else if (auto* mono = dynamic_cast<MonophonicEffectProcessor*> (effect))
        {
            const int index = indexOfSibling (chain->monophonicEffects, sibling);
            chain->monophonicEffects.insert (index, mono);
        }

        // Appended whatever the sibling, so this array follows the order of adding and not the
        // rendering order.
        chain->allEffects.add (effect);
    }

    if (auto* routable = dynamic_cast<RoutableProcessor*> (effect))
    {
        if (auto* parentRouting = dynamic_cast<RoutableProcessor*> (chain->parentProcessor))
        {
            // The matrix gets as many source and destination channels as the parent has source
            // channels, kept within 1 and maxChannels: a parent reporting 0 still gives 1.
            const int n = juce::jlimit (1, RoutableProcessor::MatrixData::maxChannels,
                                        parentRouting->getMatrix().getNumSourceChannels());
            routable->getMatrix().setNumSourceChannels (n);
            routable->getMatrix().setNumDestinationChannels (n);
            routable->getMatrix().setOwningProcessor (chain->parentProcessor);
        }
    }

    notifyListeners (ProcessorAdded, effect);
}

void EffectProcessorChain::EffectChainHandler::remove (Processor* p, bool deleteProcessor)
{
    auto* effect = dynamic_cast<EffectProcessor*> (p);

    if (effect == nullptr)
        return;

    // Sent while the effect is still listed and alive, so listeners can look it up.
    notifyListeners (ProcessorDeleted, effect);

    {
        ProcessorNotifications::ScopedTreeLocks locks (chain->getMainController(), chain->isOnAir());

        effect->setIsOnAir (false);

        for (int i = chain->allEffects.size(); --i >= 0;)
            if (chain->allEffects.getUnchecked (i) == effect)
                chain->allEffects.remove (i);

        // Passing false makes the list give up the effect without deleting it; deleting here would
        // happen under the locks and leave the code below with a dangling pointer.
        if (auto* v = dynamic_cast<VoiceEffectProcessor*> (effect))
            chain->voiceEffects.removeObject (v, false);
        else if (auto* m = dynamic_cast<MasterEffectProcessor*> (effect))
            chain->masterEffects.removeObject (m, false);
        else if (auto* mono = dynamic_cast<MonophonicEffectProcessor*> (effect))
            chain->monophonicEffects.removeObject (mono, false);
    }

    // Deletion waits until the locks are released. With deleteProcessor false, the caller now owns
    // the effect.
    if (deleteProcessor)
        delete effect;
}

void EffectProcessorChain::EffectChainHandler::moveProcessor (Processor* p, int delta)
{
    auto* m = dynamic_cast<MasterEffectProcessor*> (p);

    if (m == nullptr)
        return;

    auto& masters = chain->masterEffects;
    auto& all = chain->allEffects;

    const int i = masters.indexOf (m);

    if (i < 0)
        return;

    const int j = juce::jlimit (0, masters.size(), i + delta);
    const int k = all.indexOf (m);
    const int l = juce::jlimit (0, all.size(), k + delta);

    if (j == i)
        return;

    const juce::ScopedLock sl (chain->getMainController()->getLock());

    // Swaps two entries and does not shift those between: moving A by 2 in A, B, C gives C, B, A.
    // The limit above allows j to equal the size, and this check then leaves the list as it is.
    if (i < masters.size() && j < masters.size())
        masters.swap (i, j);

    if (k >= 0 && k < all.size() && l < all.size())
        all.swap (k, l);
}

void EffectProcessorChain::EffectChainHandler::clear()
{
    notifyListeners (Cleared, nullptr);

    // The effects move into these local arrays under the locks and are deleted when the function
    // ends, after the locks are gone. Swapping arrays is quick, so the audio thread waits only
    // briefly.
    juce::OwnedArray<VoiceEffectProcessor> v;
    juce::OwnedArray<MasterEffectProcessor> m;
    juce::OwnedArray<MonophonicEffectProcessor> mono;

    {
        ProcessorNotifications::ScopedTreeLocks locks (chain->getMainController(), chain->isOnAir());
        v.swapWith (chain->voiceEffects);
        m.swapWith (chain->masterEffects);
        mono.swapWith (chain->monophonicEffects);
        chain->allEffects.clear();
    }
}

} // namespace ovra
