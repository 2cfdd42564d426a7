#pragma once

#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace ovra
{

class Processor;
class Table;

/** A processor that owns tables and reports which table entry it has just read, so that table
    editors can show a moving cursor. Found by a dynamic cast from a processor.

    reportTableRead runs on the audio thread (only a spin lock, listeners always deferred to the
    message thread); the value converters are changed on the message thread. */
class LookupTableProcessor
{
public:
    using ValueConverter = std::function<juce::String (float)>;

    /** The last read, sent to table editors. */
    class TableChangeBroadcaster : public SafeChangeBroadcaster
    {
    public:
        TableChangeBroadcaster() = default;
        ~TableChangeBroadcaster() override;

        /** The table and index of the last read (any thread). */
        juce::WeakReference<Table> getLastTable() const noexcept;
        float getLastIndex() const noexcept;

    private:
        friend class LookupTableProcessor;

        void lock() const noexcept;
        void unlock() const noexcept { spinLock.store (0, std::memory_order_release); }

        mutable std::atomic<int> spinLock { 0 };
        juce::WeakReference<Table> table;
        float index = 0.0f;
    };

    LookupTableProcessor();
    virtual ~LookupTableProcessor();

    virtual Table* getTable (int index) = 0;
    virtual int getNumTables() const { return 1; }

    /** Stores the table and index and tells the editors: synchronously when asked and on the
        message thread, otherwise on the next tick of the pooled updater. */
    void reportTableRead (bool sendSynchronous, Table* table, float tableIndex) noexcept;

    /** A value-to-text function for the tables, supplied by the processor itself or by an owner
        (a modulator chain for its modulators). Message thread. */
    void addValueConverter (const ValueConverter& f, Processor* source);

    /** Copies the function to use into the y converter of every table. Message thread. */
    void updateValueConverters();

    TableChangeBroadcaster& getTableChangeBroadcaster() noexcept { return tableChangeBroadcaster; }

private:
    struct ConverterEntry
    {
        ValueConverter f;
        juce::WeakReference<Processor> source;
    };

    ValueConverter tableValueConverter;
    juce::OwnedArray<ConverterEntry> valueConverters;
    TableChangeBroadcaster tableChangeBroadcaster;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LookupTableProcessor)
};

class SliderPackData;

/** A processor that owns slider packs. Found by a dynamic cast from a processor. */
class SliderPackProcessor
{
public:
    virtual ~SliderPackProcessor() { masterReference.clear(); }

    virtual SliderPackData* getSliderPackData (int index) = 0;
    virtual const SliderPackData* getSliderPackData (int index) const = 0;
    virtual int getNumSliderPacks() const { return 1; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SliderPackProcessor)
};

} // namespace ovra
