/*
 * Lets a modulator take its values from another one that lives in a global container elsewhere in
 * the processor tree. Connecting resolves a text of two ids into weak references, a shared store
 * and a serial number; the audio code uses just the store and the serial. Each kind fetches the
 * source's value from the store, shapes it through an optional table and inversion, and falls back
 * to 1.0 when there is nothing to read. The store and serial change together under the audio lock,
 * so a block does not see one without the other.
 */
#include "vq_modules/modulators/global/GlobalModulators.h"

#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace ovra
{

namespace
{
const juce::Identifier globalUseTableKey ("UseTable");
const juce::Identifier globalInvertedKey ("Inverted");
const juce::Identifier globalTableDataKey ("TableData");
const juce::Identifier globalConnectionKey ("Connection");

GlobalModulatorHost* asGlobalModulatorHost (Processor* p)
{
    return dynamic_cast<GlobalModulatorHost*> (p);
}
} // namespace

//====================================================================================== connection

GlobalModulator::GlobalModulator (Modulator& s) : self (s)
{
    // Done before the early return below, so the lookup values are filled even without a main
    // controller.
    table.fillLookUpTable();

    auto* mc = self.getMainController();

    if (mc == nullptr)
        return;

    // Listens to the containers that are in the tree at this moment, whether or not this modulator
    // later connects to them.
    Processor::Iterator<Processor> it (mc->getMainSynthChain());

    while (auto* p = it.getNextProcessor())
    {
        if (auto* host = asGlobalModulatorHost (p))
        {
            if (auto* chain = host->getGlobalModulatorChain())
            {
                chain->getHandler()->addListener (this);
                watchedContainers.add (p);
            }
        }
    }
}

GlobalModulator::~GlobalModulator()
{
    // A container deleted in the meantime gives a null pointer here, which the cast turns into a
    // null host, so it is skipped.
    for (auto& w : watchedContainers)
        if (auto* host = asGlobalModulatorHost (w.get()))
            if (auto* chain = host->getGlobalModulatorChain())
                chain->getHandler()->removeListener (this);
}

// The kind of change and the processor do not matter: whatever happens in a watched chain makes
// listeners of this modulator look again.
void GlobalModulator::processorChanged (Chain::Handler::EventType, Processor*)
{
    self.sendChangeMessage();
}

// An empty text, or one whose container id matches no host, leaves the present connection as it
// is.
void GlobalModulator::connectToGlobalModulator (const juce::String& connection)
{
    if (connection.isEmpty())
        return;

    auto* mc = self.getMainController();

    if (mc == nullptr)
        return;

    // The text is container id, colon, modulator id, and a further colon ends the second id:
    // "Globals:LFO:x" gives "Globals" and "LFO". Without a colon the whole text is the container
    // id and the modulator id is empty.
    const auto containerId = connection.upToFirstOccurrenceOf (":", false, false);
    const auto modulatorId = connection.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (":", false, false);

    Processor::Iterator<Processor> it (mc->getMainSynthChain());

    while (auto* p = it.getNextProcessor())
    {
        auto* host = asGlobalModulatorHost (p);

        if (host == nullptr || p->getId() != containerId)
            continue;

        Processor* found = nullptr;

        if (modulatorId.isNotEmpty())
        {
            Processor::Iterator<Processor> inner (p);

            while (auto* q = inner.getNextProcessor())
            {
                if (q->getId() == modulatorId)
                {
                    found = q;
                    break;
                }
            }
        }

        // Stored even when no modulator was found. The source is then null and the serial 0, so
        // isConnected answers false although the container is known.
        container = p;
        source = found;

        GlobalModulatorStore::Ptr newStore (host->getGlobalModulatorStore());
        // Fetched before taking the lock, because getSerial may insert into the store's map and so
        // allocate.
        const auto serial = (found != nullptr && newStore != nullptr) ? newStore->getSerial (found) : 0u;

        {
            const LockHelpers::SafeLock sl (mc, LockHelpers::AudioLock);
            // newStore now holds the previous store and releases it at the end of this iteration,
            // after the lock is gone, so a last reference is not freed while audio waits.
            std::swap (store, newStore);
            sourceSerial = serial;
        }
    }
}

Processor* GlobalModulator::getConnectedContainer() const
{
    auto* p = container.get();
    // The weak reference turns null when the container is deleted, and the cast then yields null
    // as well.
    return asGlobalModulatorHost (p) != nullptr ? p : nullptr;
}

Modulator* GlobalModulator::getSourceModulator() const
{
    return dynamic_cast<Modulator*> (source.get());
}

bool GlobalModulator::isConnected() const
{
    return getConnectedContainer() != nullptr && getSourceModulator() != nullptr;
}

juce::String GlobalModulator::getConnectionText() const
{
    if (! isConnected())
        return {};

    // Built from the current ids rather than from the text used to connect, so renaming either
    // processor is reflected in what gets saved.
    return getConnectedContainer()->getId() + ":" + getSourceModulator()->getId();
}

//===================================================================================== attributes

void GlobalModulator::setGlobalAttribute (int index, float value, bool useTableAboveHalf) noexcept
{
    // UseTable has two readings chosen by the caller: 0.3 is off when it must exceed a half, but
    // on when any non-zero value counts. Inverted always uses the half.
    if (index == UseTable)
        useTable.store (useTableAboveHalf ? value > 0.5f : value != 0.0f);
    else if (index == Inverted)
        inverted.store (value > 0.5f);
}

float GlobalModulator::getGlobalAttribute (int index) const noexcept
{
    if (index == UseTable)
        return isUsingTable() ? 1.0f : 0.0f;

    if (index == Inverted)
        return isInverted() ? 1.0f : 0.0f;

    return -1.0f;
}

// The table is applied first and the inversion second, so a table output of 0.25 becomes 0.75 when
// inverted. tablePosition stays -1 when no table was read, which callers use as the test for
// reporting.
float GlobalModulator::shapeValue (float v, float& tablePosition) const noexcept
{
    tablePosition = -1.0f;

    if (isUsingTable())
    {
        // A source value outside 0 .. 1 reads the nearest end of the table, never beyond it.
        const int i = juce::jlimit (0, tableSize - 1, (int) (v * (float) (tableSize - 1)));
        v = table.getReadPointer()[i];
        tablePosition = (float) i / (float) (tableSize - 1);
    }

    return isInverted() ? 1.0f - v : v;
}

void GlobalModulator::exportGlobalProperties (juce::ValueTree& v) const
{
    // Works on the same keys as restoreGlobalProperties. Without a complete connection the text is
    // saved empty.
    v.setProperty (globalUseTableKey, isUsingTable(), nullptr);
    v.setProperty (globalInvertedKey, isInverted(), nullptr);
    v.setProperty (globalTableDataKey, table.exportData(), nullptr);
    v.setProperty (globalConnectionKey, getConnectionText(), nullptr);
}

void GlobalModulator::restoreGlobalProperties (const juce::ValueTree& v)
{
    useTable.store ((bool) v.getProperty (globalUseTableKey, false));
    inverted.store ((bool) v.getProperty (globalInvertedKey, false));
    table.restoreData (v.getProperty (globalTableDataKey, juce::String()).toString());
    // Looks the ids up in the tree as it stands now, so the container and the source must already
    // be there for the connection to be made.
    connectToGlobalModulator (v.getProperty (globalConnectionKey, juce::String()).toString());
}

//============================================================================== voice-start kinds

float GlobalModulator::shapeStartValue (float v) noexcept
{
    float position;
    v = shapeValue (v, position);

    // A negative position means that the table was off, so there is no read to show.
    if (position >= 0.0f)
        reportTableRead (false, &table, position);

    return v;
}

float GlobalVoiceStartModulator::computeVoiceStartValue (const OvraEvent& e)
{
    // The store keeps one value per note number, so this note gets what the source produced at the
    // latest note-on of the same number.
    return isConnectedForAudio() ? shapeStartValue (store->getVoiceStartValue (sourceSerial, e.getNoteNumber())) : 1.0f;
}

float GlobalStaticTimeVariantModulator::computeVoiceStartValue (const OvraEvent&)
{
    // Samples a continuously running source once at the note start; the event plays no part in the
    // value.
    return isConnectedForAudio() ? shapeStartValue (store->getLastValue (sourceSerial)) : 1.0f;
}

//============================================================================== time-variant kind


void GlobalTimeVariantModulator::computeBlock (int startIndex, int numValues)
{
    float* out = getBlockWritePointer() + startIndex;
    // Null when disconnected, when the source has no time-variant entry, or when startIndex lies
    // outside its buffer; all of these give the neutral 1.0 below.
    const float* s = isConnectedForAudio() ? store->getModulationValues (sourceSerial, startIndex) : nullptr;

    if (s == nullptr || numValues <= 0)
    {
        juce::FloatVectorOperations::fill (out, 1.0f, numValues);
        setDisplayValue (1.0f);
        return;
    }

    if (isUsingTable())
    {
        const float* t = getTable (0)->getReadPointer();

        // The index is truncated, not interpolated, and limited to the table, so source values
        // outside 0 to 1 read its nearest end.
        for (int k = 0; k < numValues; ++k)
            out[k] = t[juce::jlimit (0, tableSize - 1, (int) (s[k] * (float) (tableSize - 1)))];
    }
    else
    {
        juce::FloatVectorOperations::copy (out, s, numValues);
    }

    if (isInverted())
    {
        // Computes 1 - x in two vector passes: 0.25 becomes -0.25 and then 0.75.
        juce::FloatVectorOperations::negate (out, out, numValues);
        juce::FloatVectorOperations::add (out, 1.0f, numValues);
    }

    setDisplayValue (out[0]);

    // The table ruler marks the input of the first value, so it takes the source value s[0], not
    // the shaped out[0].
    if (isUsingTable())
        reportTableRead (false, getTable (0), s[0]);
}



} // namespace ovra
