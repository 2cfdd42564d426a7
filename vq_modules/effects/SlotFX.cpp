/*
 * Hosts one exchangeable master effect behind the atomic pointer hosted and passes rendering,
 * events, voice calls and bypass changes on to it. Loading and clearing both end in swapIn, which
 * prepares the incoming effect first and then exchanges it under the tree locks, while swap trades
 * the effects of two slots. An unloaded slot holds an EmptyFX, marked by holdsEmpty and a
 * currentIndex of -1. Pointer, flag and index describe the same effect and must change together
 * under the locks.
 */
#include "vq_modules/effects/SlotFX.h"

#include "vq_core/chains/ModuleChangeAnnouncer.h"
#include "vq_core/factory/EffectProcessorChainFactoryType.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/processor/ProcessorState.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_modules/effects/EmptyFX.h"

#include <memory>

namespace ovra
{

namespace
{
// The factory the slot builds its effects with; it lives only for one call.
constexpr int slotFactoryVoices = 128;

// Both the list of names and setEffect go through this function, so they work with the same
// factory setup.
std::unique_ptr<EffectProcessorChainFactoryType> createSlotFactory (Processor* owner)
{
    auto f = std::make_unique<EffectProcessorChainFactoryType> (slotFactoryVoices, owner);
    f->setConstrainer (new SlotFX::Constrainer());
    return f;
}
} // namespace

SlotFX::SlotFX (MainController* mc, const juce::String& id) : MasterEffectProcessor (mc, id)
{
    finaliseModChains();
    updateEffectList();
    // Gives the slot a child from construction on, before any effect is chosen.
    clearEffect();
}

SlotFX::~SlotFX()
{
    // The slot owns its effect. The exchange empties the pointer before the deletion starts, so
    // getChildProcessor returns null while the effect is being destroyed.
    delete hosted.exchange (nullptr);
}

const Processor* SlotFX::getChildProcessor (int) const { return hosted.load(); }
Processor* SlotFX::getChildProcessor (int) { return hosted.load(); }

// Appends without clearing, so a second call would double the entries. A type's position here is
// the index that setEffect compares with currentIndex.
void SlotFX::updateEffectList()
{
    for (const auto& e : createSlotFactory (this)->getAllowedTypes())
        effectList.add (e.type.toString());
}

void SlotFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    {
        // One lock spans both preparations, so no block is rendered with the slot and its effect
        // prepared for different rates.
        const LockHelpers::SafeLock sl (getMainController(), LockHelpers::AudioLock);

        MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

        if (auto* h = hosted.load())
            h->prepareToPlay (sampleRate, samplesPerBlock);
    }

    if (auto* h = hosted.load())
        h->setWorkBuffer (getWorkBuffer());
}

//==================================================================================== forwarding

MasterEffectProcessor* SlotFX::getForwardTarget() const noexcept
{
    // Events and voice calls stop only for the placeholder or once the effect has reached
    // Bypassed; in any other soft bypass state it still receives them.
    if (holdsEmpty.load())
        return nullptr;

    auto* h = hosted.load();
    return h != nullptr && h->getSoftBypassState() != Bypassed ? h : nullptr;
}

// Goes to the hosted effect directly, not through getForwardTarget, so a bypassed effect is
// cleared too.
void SlotFX::clearTail()
{
    if (auto* h = hosted.load())
        h->clearTail();
}

void SlotFX::resetState()
{
    if (auto* h = hosted.load())
        h->resetState();
}

bool SlotFX::hasTail() const
{
    auto* h = hosted.load();
    return h != nullptr && h->hasTail();
}

void SlotFX::handleEventForChains (const OvraEvent& e) noexcept
{
    if (auto* h = getForwardTarget())
        h->handleEventForChains (e);
}

bool SlotFX::isSoftBypassed() const noexcept
{
    auto* h = hosted.load();
    return h != nullptr && h->isSoftBypassed();
}

void SlotFX::applyBypassState() noexcept
{
    // The slot's own bypass flag decides (the hosted effect's flag stays off): the base passes
    // it to updateSoftBypass, which reaches the hosted effect.
    MasterEffectProcessor::applyBypassState();
}

float SlotFX::updateSoftBypass (bool shouldBeBypassed, bool useRamp) noexcept
{
    auto* h = hosted.load();

    // With nothing to bypass, the request is dropped and 1 is returned.
    if (h == nullptr || holdsEmpty.load())
        return 1.0f;

    return h->updateSoftBypass (shouldBeBypassed, useRamp);
}

void SlotFX::startMonophonicVoice() noexcept
{
    if (auto* h = getForwardTarget())
        h->startMonophonicVoice();
}

void SlotFX::stopMonophonicVoice() noexcept
{
    if (auto* h = getForwardTarget())
        h->stopMonophonicVoice();
}

void SlotFX::resetMonophonicVoice() noexcept
{
    if (auto* h = getForwardTarget())
        h->resetMonophonicVoice();
}

void SlotFX::setWorkBuffer (juce::AudioSampleBuffer* b) noexcept
{
    MasterEffectProcessor::setWorkBuffer (b);

    if (auto* h = hosted.load())
        h->setWorkBuffer (b);
}

void SlotFX::setEventBuffer (const OvraEventBuffer* b) noexcept
{
    MasterEffectProcessor::setEventBuffer (b);
    // Kept so that swapIn and swap can hand the current event buffer to an effect that arrives
    // later.
    events = b;

    if (auto* h = hosted.load())
        h->setEventBuffer (b);
}

void SlotFX::renderWholeBuffer (juce::AudioSampleBuffer& buffer)
{
    // An empty slot leaves the buffer untouched.
    if (holdsEmpty.load())
        return;

    auto* h = hosted.load();

    // Must come before the state is read below, so that a waiting bypass change already counts for
    // this block.
    if (h != nullptr)
        h->applyPendingSoftBypass();

    if (h != nullptr && h->getSoftBypassState() != Bypassed)
    {
        // The hosted effect's chains once for the whole block, then the block on the hosted
        // effect's own routing.
        h->renderAllChains (0, buffer.getNumSamples());
        h->renderWholeBuffer (buffer);
    }
}

//======================================================================================= loading

bool SlotFX::setEffect (const juce::String& typeId)
{
    const int index = effectList.indexOf (typeId);

    // Asking for the loaded type keeps the running effect and its settings. The index >= 0 test
    // matters for an empty slot: an unknown name gives -1, which equals the currentIndex of -1 and
    // would otherwise be reported as loaded.
    if (index >= 0 && index == currentIndex)
        return true;

    if (index < 0)
    {
        clearEffect();
        return false;
    }

    auto factory = createSlotFactory (this);
    std::unique_ptr<Processor> created (factory->createProcessor (factory->getProcessorTypeIndex (juce::Identifier (typeId)), typeId));
    auto* effect = dynamic_cast<MasterEffectProcessor*> (created.get());

    // A type of the list whose class is not part of this build (or is no master effect).
    if (effect == nullptr)
    {
        clearEffect();
        return false;
    }

    // Ownership passes to swapIn only here; on the failure path above, created still deletes the
    // object.
    created.release();
    swapIn (effect, typeId, index);
    return true;
}

void SlotFX::clearEffect()
{
    // The index -1 matches no list entry, so the next setEffect with a listed type does load it.
    swapIn (new EmptyFX (getMainController(), "Empty"), "Empty", -1);
}

void SlotFX::swap (SlotFX& other)
{
    if (&other == this)
        return;

    {
        ProcessorNotifications::ScopedTreeLocks locks (getMainController(), isOnAir() || other.isOnAir());

        auto* mine = hosted.load();
        auto* theirs = other.hosted.load();

        // Each effect takes over the parent, on-air state and buffers of its new slot before the
        // pointers are exchanged.
        if (theirs != nullptr)
        {
            theirs->setParentProcessor (this);
            theirs->setIsOnAir (isOnAir());
            theirs->setWorkBuffer (getWorkBuffer());
            theirs->setEventBuffer (events);
        }

        if (mine != nullptr)
        {
            mine->setParentProcessor (&other);
            mine->setIsOnAir (other.isOnAir());
            mine->setWorkBuffer (other.getWorkBuffer());
            mine->setEventBuffer (other.events);
        }

        hosted.store (theirs);
        other.hosted.store (mine);
        std::swap (currentIndex, other.currentIndex);

        // The flag must travel with the pointer. If this slot is empty (true, -1) and the other
        // holds entry 3 (false, 3), this one ends with false and 3; a flag left at true would make
        // renderWholeBuffer skip the loaded effect.
        const bool wasEmpty = holdsEmpty.load();
        holdsEmpty.store (other.holdsEmpty.load());
        other.holdsEmpty.store (wasEmpty);
    }

    for (auto* slot : { this, &other })
    {
        if (auto* h = slot->hosted.load())
            ProcessorState::requestRebuild (*h);

        slot->sendChangeMessage();
    }
}

void SlotFX::swapIn (MasterEffectProcessor* e, const juce::String& idSuffix, int newIndex)
{
    // Done before the locks are taken, as nothing renders the new effect yet. With a sample rate
    // of 0 the slot is not prepared, and its own prepareToPlay prepares the effect later.
    if (getSampleRate() > 0.0)
        e->prepareToPlay (getSampleRate(), getLargestBlockSize());

    e->setParentProcessor (this);
    // A slot with the id "FX1" names a loaded "SimpleReverb" "FX1_SimpleReverb".
    e->setId (getId() + "_" + idSuffix);

    // A bypassed slot keeps what it loads silent.
    if (isBypassed())
        e->updateSoftBypass (true, false);

    // Declared outside the locked block so that the old effect can be handed over for deletion
    // after the locks are released.
    MasterEffectProcessor* old = nullptr;

    {
        ProcessorNotifications::ScopedTreeLocks locks (getMainController(), isOnAir());

        old = hosted.load();

        if (old != nullptr)
            old->setIsOnAir (false);

        e->setIsOnAir (isOnAir());
        e->setWorkBuffer (getWorkBuffer());
        e->setEventBuffer (events);
        hosted.store (e);
        // Taken from the object itself, so the flag is right whichever caller supplied the effect.
        holdsEmpty.store (dynamic_cast<EmptyFX*> (e) != nullptr);
        currentIndex = newIndex;
    }

    // The audio thread can no longer reach the old effect; it is destroyed on the message thread.
    if (old != nullptr)
        ModuleChangeAnnouncer (getMainController()).announceProcessorChange (old, ModuleChangeAnnouncer::Delete);
}

//========================================================================================= state

void SlotFX::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    // A refused restore leaves the hosted effect as it was.
    if (restoreWasRefused())
        return;

    const auto child = v.getChildWithName (ProcessorState::Ids::ChildProcessors).getChild (0);

    // setEffect has to run first, since the saved state belongs to the type it loads. If it fails,
    // the slot holds the placeholder and the child state is not applied.
    if (setEffect (child.getProperty (ProcessorState::Ids::Type, "").toString()) && child.isValid())
        if (auto* h = hosted.load())
            h->restoreFromValueTree (child);
}

} // namespace ovra
