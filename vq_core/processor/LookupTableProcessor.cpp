/*
 * Publishes the last table read as a table and index pair guarded by a spin lock, then notifies
 * listeners through the broadcaster. Separately, it chooses one text converter from the
 * processor's own and those supplied by other sources, and pushes it into every table.
 */
#include "vq_core/processor/LookupTableProcessor.h"

#include "vq_core/data/Table.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

#include <juce_events/juce_events.h>

namespace ovra
{

namespace
{
constexpr int busyAttempts = 20;
} // namespace

LookupTableProcessor::TableChangeBroadcaster::~TableChangeBroadcaster()
{
    table = nullptr;
}

void LookupTableProcessor::TableChangeBroadcaster::lock() const noexcept
{
    int expected = 0;

    // The uncontended case takes the lock with one exchange; the strong form cannot fail
    // spuriously.
    if (spinLock.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return;

    for (int i = 0; i < busyAttempts; ++i)
    {
        // A failed exchange overwrites expected with the current value, so it must be reset to 0
        // before each try.
        expected = 0;
        if (spinLock.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            return;
    }

    for (;;)
    {
        expected = 0;
        if (spinLock.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            return;

        // Gives up the time slice so that a preempted holder can run and unlock.
        juce::Thread::sleep (0);
    }
}

juce::WeakReference<Table> LookupTableProcessor::TableChangeBroadcaster::getLastTable() const noexcept
{
    lock();
    auto t = table;
    unlock();
    return t;
}

float LookupTableProcessor::TableChangeBroadcaster::getLastIndex() const noexcept
{
    lock();
    const float i = index;
    unlock();
    return i;
}

LookupTableProcessor::LookupTableProcessor() : tableValueConverter (Table::getDefaultTextValue) {}

LookupTableProcessor::~LookupTableProcessor()
{
    masterReference.clear();
}

void LookupTableProcessor::reportTableRead (bool sendSynchronous, Table* table, float tableIndex) noexcept
{
    auto& b = tableChangeBroadcaster;

    // The handler is fetched on first use, through a cast to the Processor side of the object.
    if (b.getHandler() == nullptr)
        if (auto* p = dynamic_cast<Processor*> (this))
            if (auto* mc = p->getMainController())
                b.setHandler (mc->getGlobalUIUpdater());

    b.lock();
    b.table = table;
    b.index = tableIndex;
    b.unlock();

    if (sendSynchronous)
        b.sendSynchronousChangeMessage();
    else
        b.sendPooledChangeMessage();
}

void LookupTableProcessor::addValueConverter (const ValueConverter& f, Processor* source)
{
    if (source == dynamic_cast<Processor*> (this))
    {
        tableValueConverter = f;
    }
    else
    {
        // Runs backwards so removals do not shift unvisited entries. Dropping the source's earlier
        // entry keeps one converter per source, and entries of deleted sources go too.
        for (int i = valueConverters.size(); --i >= 0;)
        {
            auto* s = valueConverters[i]->source.get();
            if (s == nullptr || s == source)
                valueConverters.remove (i);
        }

        valueConverters.add (new ConverterEntry { f, source });
    }

    updateValueConverters();
}

void LookupTableProcessor::updateValueConverters()
{
    // A foreign converter wins only when it is the sole one: with one entry its function is used,
    // with none or two the tables get the processor's own.
    const auto f = valueConverters.size() == 1 ? valueConverters[0]->f : tableValueConverter;

    for (int i = 0; i < getNumTables(); ++i)
        if (auto* t = getTable (i))
            t->setYTextConverter (f);
}

} // namespace ovra
