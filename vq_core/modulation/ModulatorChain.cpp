/*
 * Combines the modulators of a chain into one value per voice and keeps track of which of them
 * take part. The chain owns them in one array per kind and keeps their order in allModulators; its
 * handler mirrors the active ones in fixed lists with flags, which the voice methods walk. Adding,
 * removing and clearing change arrays, lists and flags together under the tree locks, and
 * listeners are told outside them. Gain chains multiply contributions; pitch and additive chains
 * sum offsets. A voice passes through startVoice, isPlaying and stopVoice, with activeVoices
 * remembering it in between.
 */
#include "vq_core/modulation/ModulatorChain.h"

#include "vq_core/factory/ModulatorFactoryTypes.h"
#include "vq_core/main/MainController.h"
#include "vq_core/modulation/ModulationStateIds.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/threading/LockHelpers.h"

#include <cmath>

namespace ovra
{

namespace
{
constexpr juce::uint32 defaultGainChainColour = 0xffbe952c;
constexpr juce::uint32 defaultOtherChainColour = 0xff7559a4;

// Guards the juce::Identifier constructor, which asserts on an empty string. The set has no space,
// so an id such as "Gain Modulation" fails the test and leaves idAsIdentifier null.
bool isValidIdentifierText (const juce::String& s)
{
    return s.isNotEmpty() && s.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:#@$%");
}
} // namespace

// Modulation is a virtual base, so this constructor has to initialise it itself. factoryType is
// declared before parentProcessor and thus built first, which is why it takes the parameter and
// not the member.
ModulatorChain::ModulatorChain (MainController* mc, const juce::String& id, int voices, Modulation::Mode m, Processor* parent)
    : Modulation (m),
      EnvelopeModulator (mc, id, voices, m),
      factoryType (std::make_unique<ModulatorChainFactoryType> (voices, (int) m, parent)),
      handler (std::make_unique<ModulatorChainHandler> (this)),
      parentProcessor (parent)
{
    // Grow the bit storage once so that the audio thread never makes it allocate.
    activeVoices.setBit (juce::jmax (1, voices) - 1, true);
    // Clearing the bit again leaves no voice marked as active. With 8 voices it is bit 7; jmax
    // keeps the index at 0 when voices is 0.
    activeVoices.setBit (juce::jmax (1, voices) - 1, false);

    if (isValidIdentifierText (id))
        idAsIdentifier = juce::Identifier (id);

    // The array has no initialiser, so without this loop its entries would be indeterminate until
    // a voice starts.
    for (auto& v : voiceStartValues)
        v = 1.0f;

    setEditorState (Processor::Visible, false);
}

// The handler has to go first: members are destroyed in reverse order of declaration, so the
// owning arrays would otherwise delete the modulators while the handler's lists still point to
// them.
ModulatorChain::~ModulatorChain()
{
    handler->clearAsync (nullptr);
    handler.reset();
    factoryType.reset();
}

const Chain::Handler* ModulatorChain::getHandler() const { return handler.get(); }
Chain::Handler* ModulatorChain::getHandler() { return handler.get(); }

void ModulatorChain::setFactoryType (FactoryType* newFactoryType)
{
    // The chain takes ownership. Passing the factory type it already holds must do nothing, since
    // a reset to the same pointer would delete the object and keep its address.
    if (newFactoryType != factoryType.get())
        factoryType.reset (newFactoryType);
}

juce::Colour ModulatorChain::getColour() const
{
    const auto c = Modulator::getColour();

    // An ARGB value of 0 stands for "no colour set", so transparent black cannot be chosen as a
    // chain colour: it gives the mode's default.
    if (c.getARGB() != 0)
        return c;

    return juce::Colour (getMode() == Mode::Gain ? defaultGainChainColour : defaultOtherChainColour);
}

const Processor* ModulatorChain::getChildProcessor (int i) const
{
    return juce::isPositiveAndBelow (i, allModulators.size()) ? allModulators[i] : nullptr;
}

Processor* ModulatorChain::getChildProcessor (int i)
{
    return juce::isPositiveAndBelow (i, allModulators.size()) ? allModulators[i] : nullptr;
}

void ModulatorChain::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    EnvelopeModulator::prepareToPlay (sampleRate, samplesPerBlock);
    // Kept so that add() can prepare a modulator that arrives after this call with the same block
    // size.
    blockSize = samplesPerBlock;

    for (auto* e : envelopeModulators)
        e->prepareToPlay (sampleRate, samplesPerBlock);

    for (auto* t : variantModulators)
        t->prepareToPlay (sampleRate, samplesPerBlock);
}

juce::ValueTree ModulatorChain::exportAsValueTree() const
{
    // The envelope properties do not apply to a chain: only its intensity is stored.
    auto v = Modulator::exportAsValueTree();
    v.setProperty (ModulationStateIds::Intensity, getIntensity(), nullptr);
    return v;
}

void ModulatorChain::restoreFromValueTree (const juce::ValueTree& v)
{
    Modulator::restoreFromValueTree (v);

    // After a refused restore the intensity is not touched here. Otherwise a state without the
    // property sets it to 1.
    if (restoreWasRefused())
        return;

    setIntensity ((float) v.getProperty (ModulationStateIds::Intensity, 1.0f));
}

// The limit comes from the new factory type, which offers voice-start modulators only; modulators
// already in the chain stay.
void ModulatorChain::setVoiceStartOnly()
{
    voiceStartOnly = true;
    setFactoryType (new VoiceStartModulatorFactoryType (VoiceModulation::numVoices, (int) getMode(), parentProcessor));
    setDisplayValue (1.0f);
}

//--------------------------------------------------------------------------------------- queries

bool ModulatorChain::hasActiveVoiceStartMods() const noexcept { return ! isBypassed() && handler->hasVoiceStart; }
bool ModulatorChain::hasActiveTimeVariantMods() const noexcept { return ! isBypassed() && handler->hasTimeVariant; }
bool ModulatorChain::hasActivePolyEnvelopes() const noexcept { return ! isBypassed() && handler->hasPolyEnvelopes; }
bool ModulatorChain::hasActiveMonoEnvelopes() const noexcept { return ! isBypassed() && handler->hasMonoEnvelopes; }
bool ModulatorChain::hasActiveMods() const noexcept { return ! isBypassed() && handler->hasAnyActive; }

//----------------------------------------------------------------------------------------- voices

void ModulatorChain::handleEvent (const OvraEvent& e)
{
    EnvelopeModulator::handleEvent (e);

    // Only active modulators hear events, so one that is bypassed misses the notes played in the
    // meantime.
    for (auto* m : handler->activeAll)
        m->handleEvent (e);
}

bool ModulatorChain::isPlaying (int voiceIndex) const
{
    if (isBypassed())
        return false;

    // Polyphonic envelopes decide when there are any, and the first one that has finished ends the
    // voice: with two envelopes, one still in its release does not keep it alive. Without them the
    // voice plays from startVoice to stopVoice; monophonic envelopes have no say.
    if (handler->hasPolyEnvelopes)
    {
        for (auto* e : handler->activePolyEnvelopes)
            if (! e->isPlaying (voiceIndex))
                return false;

        return true;
    }

    return activeVoices[voiceIndex];
}

// Resets the envelopes only. The voice's bit in activeVoices is left alone; stopVoice clears it.
void ModulatorChain::reset (int voiceIndex)
{
    EnvelopeModulator::reset (voiceIndex);

    for (auto* e : handler->activePolyEnvelopes)
        e->reset (voiceIndex);

    for (auto* e : handler->activeMonoEnvelopes)
        e->reset (voiceIndex);
}

// Reads the values the modulators hold for the voice and does not start them, so startVoice must
// have run on them first. The empty case returns early with the neutral value of the mode.
float ModulatorChain::getVoiceStartValue (int voiceIndex) const
{
    const auto m = getMode();

    if (isBypassed() || ! handler->hasVoiceStart)
        return getNeutralValue();

    if (m == Mode::Gain)
    {
        float r = 1.0f;

        for (auto* mod : handler->activeVoiceStart)
            r *= getGainFactor (mod->getVoiceValue (voiceIndex), mod->getIntensity());

        return r;
    }

    float sum = 0.0f;

    for (auto* mod : handler->activeVoiceStart)
        sum += mod->getOffsetContribution (mod->getVoiceValue (voiceIndex), mod->getIntensity());

    // Pitch offsets add up in octaves and become a frequency ratio: a sum of 1 gives 2, 0 gives 1
    // and -1 gives 0.5.
    return m == Mode::Pitch ? std::exp2 (sum) : sum;
}

float ModulatorChain::startVoice (int voiceIndex)
{
    if (juce::isPositiveAndBelow (voiceIndex, VoiceModulation::numVoices))
        activeVoices.setBit (voiceIndex, true);

    lastStartedVoice = voiceIndex;

    // The voice-start modulators must be started before getVoiceStartValue reads them, or the
    // value would be that of the voice's previous note.
    for (auto* m : handler->activeVoiceStart)
        m->startVoice (voiceIndex);

    const float v = getVoiceStartValue (voiceIndex);

    // The array holds maxVoices (256) entries, so an index outside it is not stored, though the
    // value is still used below.
    if (juce::isPositiveAndBelow (voiceIndex, maxVoices))
        voiceStartValues[voiceIndex] = v;

    setDisplayValue (v);
    monoEnvelopeStartValue = 1.0f;

    if (getMode() == Mode::Gain)
    {
        float r = v;

        // Polyphonic envelopes go into the returned value: a voice-start value of 0.5 and an
        // envelope factor of 0.8 return 0.4.
        for (auto* e : handler->activePolyEnvelopes)
        {
            const float s = e->startVoice (voiceIndex);
            e->lastStartedVoice = voiceIndex;
            r *= getGainFactor (s, e->getIntensity());
        }

        // Monophonic envelopes are shared by the voices, so their product stays out of the return
        // value and is fetched through getMonoEnvelopeStartValue().
        for (auto* e : handler->activeMonoEnvelopes)
        {
            const float s = e->startVoice (voiceIndex);
            monoEnvelopeStartValue *= getGainFactor (s, e->getIntensity());
            e->lastStartedVoice = voiceIndex;
        }

        return r;
    }

    float sum = 0.0f;

    for (auto* e : handler->activePolyEnvelopes)
    {
        const float s = e->startVoice (voiceIndex);
        sum += e->getOffsetContribution (s, e->getIntensity());
        e->lastStartedVoice = voiceIndex;
    }

    for (auto* e : handler->activeMonoEnvelopes)
    {
        const float s = e->startVoice (voiceIndex);
        monoEnvelopeStartValue += e->getOffsetContribution (s, e->getIntensity());
        e->lastStartedVoice = voiceIndex;
    }

    return getMode() == Mode::Pitch ? std::exp2 (sum) : sum;
}

// Voice-start modulators are not told, as their value is fixed at the start of the voice. The
// envelopes get the stop and may go on sounding, which is why isPlaying asks them.
void ModulatorChain::stopVoice (int voiceIndex)
{
    if (juce::isPositiveAndBelow (voiceIndex, VoiceModulation::numVoices))
        activeVoices.setBit (voiceIndex, false);

    for (auto* e : handler->activePolyEnvelopes)
        e->stopVoice (voiceIndex);

    for (auto* e : handler->activeMonoEnvelopes)
        e->stopVoice (voiceIndex);
}

void ModulatorChain::allNotesOff()
{
    if (isBypassed() || ! (handler->hasVoiceStart || handler->hasPolyEnvelopes || handler->hasMonoEnvelopes))
        return;

    // Walks the full voice range and not just the marked voices, so envelopes still in their
    // release are told as well.
    for (int i = 0; i < VoiceModulation::numVoices; ++i)
        stopVoice (i);
}

//======================================================================================== handler

ModulatorChain::ModulatorChainHandler::ModulatorChainHandler (ModulatorChain* owner) : chain (owner) {}

ModulatorChain::ModulatorChainHandler::~ModulatorChainHandler()
{
    // The lists hold plain pointers, so clearing them deletes no modulator.
    activeVoiceStart.clear();
    activeTimeVariant.clear();
    activePolyEnvelopes.clear();
    activeAll.clear();
    activeMonoEnvelopes.clear();
}

const Processor* ModulatorChain::ModulatorChainHandler::getProcessor (int i) const { return chain->getChildProcessor (i); }
Processor* ModulatorChain::ModulatorChainHandler::getProcessor (int i) { return chain->getChildProcessor (i); }

// The flags repeat the list sizes so that queries need not look at the lists. Each change to a
// list has to be followed by this call under the same lock, or the audio thread would see flags
// that do not match.
void ModulatorChain::ModulatorChainHandler::updateFlags() noexcept
{
    hasVoiceStart = activeVoiceStart.size() > 0;
    hasPolyEnvelopes = activePolyEnvelopes.size() > 0;
    hasTimeVariant = activeTimeVariant.size() > 0;
    hasMonoEnvelopes = activeMonoEnvelopes.size() > 0;
    hasAnyActive = activeAll.size() > 0;
}

void ModulatorChain::ModulatorChainHandler::fileAsActive (Modulator* m) noexcept
{
    activeAll.insert (m);

    if (auto* vs = dynamic_cast<VoiceStartModulator*> (m))
        activeVoiceStart.insert (vs);
    else if (auto* env = dynamic_cast<EnvelopeModulator*> (m))
    {
        // An envelope sits in one of the two lists at a time. Taking it out of the other first
        // lets a repeated call move it after its monophonic setting has changed.
        if (env->isMonophonic())
        {
            activePolyEnvelopes.remove (env);
            activeMonoEnvelopes.insert (env);
        }
        else
        {
            activeMonoEnvelopes.remove (env);
            activePolyEnvelopes.insert (env);
        }
    }
    else if (auto* tv = dynamic_cast<TimeVariantModulator*> (m))
        activeTimeVariant.insert (tv);
}

void ModulatorChain::ModulatorChainHandler::removeFromActive (Modulator* m) noexcept
{
    activeAll.remove (m);

    if (auto* vs = dynamic_cast<VoiceStartModulator*> (m))
        activeVoiceStart.remove (vs);
    else if (auto* env = dynamic_cast<EnvelopeModulator*> (m))
    {
        // Both lists are tried, because the envelope may have changed its setting since it was
        // filed.
        activePolyEnvelopes.remove (env);
        activeMonoEnvelopes.remove (env);
    }
    else if (auto* tv = dynamic_cast<TimeVariantModulator*> (m))
        activeTimeVariant.remove (tv);
}

void ModulatorChain::ModulatorChainHandler::add (Processor* newProcessor, Processor* sibling)
{
    auto* m = dynamic_cast<Modulator*> (newProcessor);

    if (m == nullptr)
    {
        jassertfalse; // only modulators belong into a modulator chain
        return;
    }

    auto* mc = chain->getMainController();

    // The chain's colour (with the mode's default) goes to the modulator and its internal chains.
    const auto c = chain->getColour();
    m->setColour (c);

    // Runs after setColour, whose base version gives child modulators 80 % alpha, so the internal
    // chains end up with the full colour: alpha 255 instead of 204.
    for (int i = 0; i < m->getNumInternalChains(); ++i)
        if (auto* internal = dynamic_cast<Modulator*> (m->getChildProcessor (i)))
            internal->setColour (c);

    if (auto* ft = chain->getFactoryType())
        m->setConstrainerForAllInternalChains (ft->getConstrainer());

    m->addBypassListener (this);

    // A sample rate of -1 means the chain has not been prepared yet. Preparing happens before the
    // modulator is filed, so the audio thread never meets it unprepared and does not wait for it.
    if (chain->getSampleRate() != -1.0)
        m->prepareToPlay (chain->getSampleRate(), chain->blockSize);

    int index = sibling != nullptr ? chain->allModulators.indexOf (dynamic_cast<Modulator*> (sibling)) : -1;

    // Without a sibling, or with one that is not in this chain, the modulator goes to the end.
    if (index < 0)
        index = chain->allModulators.size();

    m->setParentProcessor (chain);

    {
        ProcessorNotifications::ScopedTreeLocks locks (mc, chain->isOnAir());

        m->setIsOnAir (chain->isOnAir());

        // From here the array of its kind owns the modulator; allModulators only records the
        // order.
        if (auto* vs = dynamic_cast<VoiceStartModulator*> (m))
            chain->voiceStartModulators.add (vs);
        else if (auto* env = dynamic_cast<EnvelopeModulator*> (m))
            chain->envelopeModulators.add (env);
        else if (auto* tv = dynamic_cast<TimeVariantModulator*> (m))
            chain->variantModulators.add (tv);

        fileAsActive (m);
        chain->allModulators.insert (index, m);
        updateFlags();
    }

    if (auto* tables = dynamic_cast<LookupTableProcessor*> (m))
    {
        // Table values are shown as what they do to the chain's destination.
        juce::WeakReference<Modulator> weakMod (m);
        const auto chainMode = chain->getMode();
        const auto converter = tableValueConverter;

        // The lambda may outlive the modulator, hence the weak reference and the plain percent
        // text once it is gone. The converter is copied, so a later change of tableValueConverter
        // does not reach tables added before.
        tables->addValueConverter ([weakMod, chainMode, converter] (float t) -> juce::String
        {
            auto* mod = dynamic_cast<Modulation*> (weakMod.get());

            if (mod == nullptr)
                return ModulatorValueConverters::percent (t);

            const float I = mod->getIntensity();

            // With intensity 0.5 a table value of 0 shows as 0.5 in a gain chain, because
            // intensity limits how far the gain can drop.
            if (chainMode == Mode::Gain)
                return converter (1.0f - I + I * t);

            // Bipolar values are centred on 0.5: with intensity 1, a table value of 0.25 shows as
            // -0.5, while a unipolar one shows as 0.25.
            return converter (mod->isBipolar() ? (t - 0.5f) * I * 2.0f : t * I);
        }, chain);
    }

    chain->sendChangeMessage();
    notifyListeners (ProcessorAdded, m);
    notifyPostEventListeners (ProcessorAdded, m);
}

void ModulatorChain::ModulatorChainHandler::remove (Processor* p, bool deleteProcessor)
{
    auto* m = dynamic_cast<Modulator*> (p);

    if (m == nullptr)
        return;

    // Listeners are told first, while the modulator is still alive and in the chain.
    notifyListeners (ProcessorDeleted, m);
    notifyPostEventListeners (ProcessorDeleted, m);

    {
        ProcessorNotifications::ScopedTreeLocks locks (chain->getMainController(), chain->isOnAir());

        m->setIsOnAir (false);
        m->removeBypassListener (this);
        removeFromActive (m);

        chain->allModulators.removeAllInstancesOf (m);

        // The owning arrays give the modulator up without deleting it.
        if (auto* vs = dynamic_cast<VoiceStartModulator*> (m))
            chain->voiceStartModulators.removeObject (vs, false);
        else if (auto* env = dynamic_cast<EnvelopeModulator*> (m))
            chain->envelopeModulators.removeObject (env, false);
        else if (auto* tv = dynamic_cast<TimeVariantModulator*> (m))
            chain->variantModulators.removeObject (tv, false);

        updateFlags();
    }

    // Deleting waits until the locks are released, so a slow destructor does not hold up the audio
    // thread. With deleteProcessor false the caller owns the modulator from now on.
    if (deleteProcessor)
        delete m;
}

void ModulatorChain::ModulatorChainHandler::clear()
{
    notifyListeners (Cleared, nullptr);
    notifyPostEventListeners (Cleared, nullptr);

    juce::OwnedArray<VoiceStartModulator> vs;
    juce::OwnedArray<EnvelopeModulator> env;
    juce::OwnedArray<TimeVariantModulator> tv;

    {
        ProcessorNotifications::ScopedTreeLocks locks (chain->getMainController(), chain->isOnAir());

        // Swapping only exchanges the arrays' contents, which keeps the time under the locks
        // short; the modulators then belong to the locals.
        vs.swapWith (chain->voiceStartModulators);
        env.swapWith (chain->envelopeModulators);
        tv.swapWith (chain->variantModulators);
        chain->allModulators.clear();

        activeVoiceStart.clear();
        activeTimeVariant.clear();
        activePolyEnvelopes.clear();
        activeAll.clear();
        activeMonoEnvelopes.clear();
        updateFlags();
    }

    // deleted here, outside the locks
}

void ModulatorChain::ModulatorChainHandler::bypassStateChanged (Processor* p, bool isBypassed)
{
    auto* m = dynamic_cast<Modulator*> (p);

    if (m == nullptr)
        return;

    auto* mc = chain->getMainController();

    {
        // The audio thread walks these lists, so they change only while it is kept out.
        LockHelpers::SafeLock audioLock (mc, LockHelpers::AudioLock, chain->isOnAir());

        if (isBypassed)
            removeFromActive (m);
        else
            fileAsActive (m);

        updateFlags();
    }

    // An envelope coming back was not started for the voices already sounding, and one going away
    // no longer decides when they end, so the notes are stopped.
    if (dynamic_cast<EnvelopeModulator*> (m) != nullptr && mc != nullptr)
        mc->requestAllNotesOff();

    notifyListeners (ProcessorBypassed, m);
    notifyPostEventListeners (ProcessorBypassed, m);
}

} // namespace ovra
