#include "vq_modules/nodes/core/TableNode.h"

#include "nodegraph/core/DspNetwork.h"
#include "vq_core/processor/Processor.h"
#include "vq_modules/nodes/core/TableInterface.h"

#include <cmath>

namespace vennet
{
void TableNode::initialise (NodeBase* n)
{
    tableProcessor = nullptr;

    if (n != nullptr)
        if (auto* network = n->getRootNetwork())
            tableProcessor = dynamic_cast<ovra::LookupTableProcessor*> (network->getThisAsProcessor());
}

void TableNode::addParameters (ParameterDataArray& data)
{
    // A host without tables gets a node without parameters, which only passes audio.
    auto* p = tableProcessor.get();

    if (p == nullptr)
        return;

    // The first weak reference to an object allocates its shared link; made here for every
    // table, the renderer's later selections only copy it.
    for (int i = 0; i < p->getNumTables(); ++i)
    {
        if (auto* t = dynamic_cast<ovra::SampleLookupTable*> (p->getTable (i)))
        {
            const juce::WeakReference<ovra::SampleLookupTable> link (t);
        }
    }

    ParameterData index ("TableIndex", { 0.0, (double) juce::jmax (p->getNumTables(), 1), 1.0 });
    index.setDefaultValue (0.0);
    index.setCallback ([this] (double v) { setTableIndex (v); });
    data.add (std::move (index));
}

void TableNode::setTableIndex (double index)
{
    if (! std::isfinite (index))
        return;

    ovra::SampleLookupTable* newTable = nullptr;

    // Past the int range the truncation is undefined; such an index selects none anyway.
    if (auto* p = tableProcessor.get(); p != nullptr && std::abs (index) < 1.0e9)
    {
        const int i = (int) index;

        if (juce::isPositiveAndBelow (i, p->getNumTables()))
            newTable = dynamic_cast<ovra::SampleLookupTable*> (p->getTable (i));
    }

    const juce::SpinLock::ScopedLockType sl (tableLock);
    table = newTable;
}

ovra::SampleLookupTable* TableNode::getTable() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (tableLock);
    return table.get();
}

bool TableNode::lookUp (double peakValue) noexcept
{
    const juce::SpinLock::ScopedTryLockType sl (tableLock);

    if (! sl.isLocked())
    {
        // A new table is being set: this block repeats the value before.
        changed = false;
        return true;
    }

    auto* t = table.get();

    if (t == nullptr)
        return false;

    const double x = juce::jlimit (0.0, 1.0, std::isnan (peakValue) ? 0.0 : peakValue) * (double) ovra::SampleLookupTable::tableSize;
    const double v = (double) t->getInterpolatedValue (x);

    changed = v != currentValue;
    currentValue = v;
    return true;
}

void TableNode::process (ProcessBlockData& d) noexcept
{
    if (! lookUp (d.numSamples > 0 ? d.getPeak() : 0.0))
        return;

    const auto value = (float) currentValue;

    for (int c = 0; c < d.numChannels; ++c)
        juce::FloatVectorOperations::fill (d.data[c], value, d.numSamples);
}

void TableNode::processFrame (float* frame, int numChannels) noexcept
{
    float m = 0.0f;

    for (int c = 0; c < numChannels; ++c)
        m = juce::jmax (m, std::abs (frame[c]));

    if (! lookUp ((double) m))
        return;

    const auto value = (float) currentValue;

    for (int c = 0; c < numChannels; ++c)
        frame[c] = value;
}

juce::Component* TableNode::createDisplay (ovra::PooledUIUpdater* updater)
{
    return new TableInterface (this, updater);
}
} // namespace vennet
