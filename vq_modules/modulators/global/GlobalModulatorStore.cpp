/*
 * Keeps the latest output of a chain's modulators so that others can look it up by serial number.
 * refresh builds a complete new set of lists and swapIn exchanges it under the audio lock; the
 * compute and store calls then fill the entries, and the getters read them. Entries point at live
 * modulators without owning them, so a modulator has to be left out through refresh before it is
 * deleted. Lookups that find no entry return null or the neutral 1.0.
 */
#include "vq_modules/modulators/global/GlobalModulatorStore.h"

#include "vq_modules/modulators/global/ParameterTargetList.h"

#include "vq_core/threading/LockHelpers.h"

namespace ovra
{

GlobalModulatorStore::GlobalModulatorStore (MainController* m) : mc (m), lists (std::make_unique<Lists>())
{
}

GlobalModulatorStore::~GlobalModulatorStore() = default;

void GlobalModulatorStore::allocate (TimeVariantEntry& e, int samplesPerBlock)
{
    // A negative block size counts as 0, and at least one float is allocated so that the buffer
    // pointer is valid even then.
    e.size = juce::jmax (0, samplesPerBlock);
    e.values.calloc ((size_t) juce::jmax (1, e.size));
    // The new buffer holds zeros, so a bypassed modulator has to have its 1.0 values written
    // again.
    e.bypassFilled = false;
}

void GlobalModulatorStore::swapIn (std::unique_ptr<Lists>& newLists)
{
    {
        const LockHelpers::SafeLock sl (mc, LockHelpers::AudioLock);
        // After the swap newLists holds the old set, which the audio thread can no longer reach.
        std::swap (lists, newLists);
    }

    // The old lists are freed here, outside the lock.
    newLists.reset();
}

juce::uint32 GlobalModulatorStore::getSerial (const Processor* modulator)
{
    if (modulator == nullptr)
        return 0;

    auto it = serials.find (modulator);

    if (it != serials.end())
        return it->second;

    // nextSerial starts at 1 and is not set back when the map is cleared, which leaves 0 free to
    // mean no modulator.
    const auto s = nextSerial++;
    serials[modulator] = s;
    return s;
}

void GlobalModulatorStore::refresh (const ModulatorChain& chain, int samplesPerBlock, const Processor* leaving, bool clearing)
{
    auto newLists = std::make_unique<Lists>();
    blockSize = samplesPerBlock;

    if (clearing)
    {
        serials.clear();
    }
    else
    {
        // Forgetting the address here means that a later modulator allocated at the same place
        // gets a new number.
        if (leaving != nullptr)
            serials.erase (leaving);

        for (int i = 0; i < chain.getNumChildProcessors(); ++i)
        {
            auto* p = const_cast<Processor*> (chain.getChildProcessor (i));

            if (p == nullptr || p == leaving)
                continue;

            const auto serial = getSerial (p);
            // Recorded for every kind, envelopes included, so contains can answer for modulators
            // that have no entry.
            newLists->members.push_back (serial);

            if (auto* vs = dynamic_cast<VoiceStartModulator*> (p))
            {
                auto e = std::make_unique<VoiceStartEntry>();
                e->modulator = vs;
                e->serial = serial;
                newLists->voiceStart.push_back (std::move (e));
            }
            else if (dynamic_cast<EnvelopeModulator*> (p) == nullptr)
            {
                if (auto* tv = dynamic_cast<TimeVariantModulator*> (p))
                {
                    auto e = std::make_unique<TimeVariantEntry>();
                    e->modulator = tv;
                    // Null when the modulator drives no attributes; cast once here so that the
                    // audio thread need not do it.
                    e->targets = dynamic_cast<ParameterTargetList*> (tv);
                    e->serial = serial;
                    allocate (*e, samplesPerBlock);
                    newLists->timeVariant.push_back (std::move (e));
                }
            }
        }
    }

    swapIn (newLists);
}

void GlobalModulatorStore::prepare (int samplesPerBlock)
{
    blockSize = samplesPerBlock;

    // The buffers are replaced in place rather than through swapIn, so the lock has to cover the
    // allocation too.
    const LockHelpers::SafeLock sl (mc, LockHelpers::AudioLock);

    for (auto& e : lists->timeVariant)
        if (e->size != samplesPerBlock)
            allocate (*e, samplesPerBlock);
}

void GlobalModulatorStore::detach()
{
    auto empty = std::make_unique<Lists>();
    // Swapping in empty lists first takes the modulator pointers away from the audio thread;
    // readers still holding the store then find nothing.
    swapIn (empty);
    serials.clear();
}

//================================================================================== audio thread

void GlobalModulatorStore::computeTimeVariantValues (int startSample, int numSamples, float* scratch) noexcept
{
    // One control value stands for eight samples: startSample 64 and numSamples 32 give d = 8 and
    // f = 4, so values 8 to 11 are written.
    const int d = startSample / 8;
    const int f = numSamples / 8;

    if (f <= 0 || scratch == nullptr)
        return;

    for (auto& entry : lists->timeVariant)
    {
        auto& e = *entry;
        auto* m = e.modulator;

        if (d + f > e.size)
            continue;

        if (! m->isBypassed())
        {
            // The modulation is applied onto these values, so they start from the neutral 1.0
            // rather than from the previous block's results.
            juce::FloatVectorOperations::fill (e.values + d, 1.0f, f);
            e.bypassFilled = false;

            m->referToScratch (scratch, d + f);
            m->computeBlock (d, f);
            m->applyTimeModulation (e.values, d, f);
            m->lastValue = e.values[d];
            m->setDisplayValue (e.values[d]);
            m->pushPlotterValues (e.values, d, f);

            if (e.targets != nullptr)
                e.targets->applyParameterTargets (e.values[d]);
        }
        else if (! e.bypassFilled)
        {
            // Fills the whole buffer, not just this sub-block, so one pass serves all later blocks
            // until the modulator is active again or the buffer is reallocated.
            juce::FloatVectorOperations::fill (e.values.get(), 1.0f, e.size);
            e.bypassFilled = true;
        }
    }
}

void GlobalModulatorStore::storeVoiceStartValues (int voiceIndex, int noteNumber) noexcept
{
    if (! juce::isPositiveAndBelow (noteNumber, numNotes))
        return;

    // The slot belongs to the note, not the voice: a second note-on of note 60 replaces the first
    // one's value, whichever voice plays it.
    for (auto& e : lists->voiceStart)
        e->values[noteNumber] = e->modulator->getVoiceValue (voiceIndex);
}

bool GlobalModulatorStore::contains (juce::uint32 serial) const noexcept
{
    if (serial == 0)
        return false;

    for (auto s : lists->members)
        if (s == serial)
            return true;

    return false;
}

const GlobalModulatorStore::TimeVariantEntry* GlobalModulatorStore::findTimeVariant (juce::uint32 serial) const noexcept
{
    for (auto& e : lists->timeVariant)
        if (e->serial == serial)
            return e.get();

    return nullptr;
}

const float* GlobalModulatorStore::getModulationValues (juce::uint32 serial, int controlIndex) const noexcept
{
    // The pointer starts at controlIndex, and only that index is compared with the size; a caller
    // reading f values needs controlIndex + f to stay within the entry.
    if (auto* e = findTimeVariant (serial))
        if (juce::isPositiveAndBelow (controlIndex, e->size))
            return e->values + controlIndex;

    return nullptr;
}

float GlobalModulatorStore::getVoiceStartValue (juce::uint32 serial, int noteNumber) const noexcept
{
    if (! juce::isPositiveAndBelow (noteNumber, numNotes))
        return 1.0f;

    for (auto& e : lists->voiceStart)
        if (e->serial == serial)
            return e->values[noteNumber];

    return 1.0f;
}

float GlobalModulatorStore::getLastValue (juce::uint32 serial) const noexcept
{
    // Read from the modulator itself, where computeTimeVariantValues leaves the first value of a
    // sub-block; a bypassed modulator keeps its earlier one.
    if (auto* e = findTimeVariant (serial))
        return e->modulator->lastValue;

    return 1.0f;
}

} // namespace ovra
