#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <juce_core/juce_core.h>

namespace vennet
{
/** The DSP object of the node "table", a modulation source: the peak of each block or frame,
    limited to 0 .. 1, looked up in one of the tables of the script processor that hosts the
    network; the value replaces every sample of every channel and goes to the targets when it
    differs from the one before. Without a selected table the audio passes and nothing is sent.

    "TableIndex" (0 .. the number of tables, one parameter only when the host keeps tables)
    chooses the table; an index at or past the count selects none.

    Threads: the index arrives on whichever thread the node hands values on while the renderer
    may be inside a block. The selected table's reference is swapped and read under a spin lock
    that the renderer only tries: a block that meets a swap in progress repeats the value before
    instead of waiting. The tables belong to the host processor, which releases its networks
    (under the audio lock that rendering holds) before its tables go, and the weak reference
    answers null for a table that went before a block. Nothing allocates after construction. */
class TableNode : public OvraDspBase
{
public:
    static constexpr bool emitsModulation = true;

    /** The node's display: the table editor over the drag handle (TableInterface.h). */
    class TableInterface;

    TableNode() = default;

    static juce::Identifier getStaticId() { return "table"; }

    void addParameters (ParameterDataArray& data) override;
    int getDisplayWidth() const override { return 512; }
    int getDisplayHeight() const override { return 100; }

    /** A new TableInterface (TableInterface.h), 512 x 90. Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

    void initialise (NodeBase* n) override;
    void prepare (PrepareSpecs) override {}

    /** Selects the host's table at the truncated index (none past the count or when it is no
        sample table). A value that is not a finite number is refused and the selection kept. */
    void setTableIndex (double index);

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;

    /** 0, to be sent at the next poll. */
    void reset() noexcept
    {
        currentValue = 0.0;
        changed = true;
    }

    bool handleModulation (double& v) noexcept
    {
        if (! changed)
            return false;

        changed = false;
        v = currentValue;
        return true;
    }

    /** The selected table (null: none); any thread. */
    ovra::SampleLookupTable* getTable() const noexcept;

    ovra::LookupTableProcessor* getTableProcessor() const noexcept { return tableProcessor.get(); }
    double getCurrentValue() const noexcept { return currentValue; }

protected:
    /** The tables to read in place of the host's (a compiled network's own). Building thread. */
    void useTables (ovra::LookupTableProcessor* p) noexcept { tableProcessor = p; }

private:
    /** Looks the peak up and stores the value; false without a table (the audio is left). */
    bool lookUp (double peakValue) noexcept;

    juce::WeakReference<ovra::LookupTableProcessor> tableProcessor;
    juce::WeakReference<ovra::SampleLookupTable> table;
    mutable juce::SpinLock tableLock;
    double currentValue = 0.0;
    bool changed = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableNode)
};
} // namespace vennet
