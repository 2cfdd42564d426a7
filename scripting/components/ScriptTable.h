#pragma once

#include "scripting/components/ScriptComponent.h"
#include "vq_core/data/MidiTable.h"

#include <atomic>

namespace ovra
{
class LookupTableProcessor;

/** A curve component ("ScriptTable"): edits a table of its own or refers to one that lives
    elsewhere (a script's "TableData" object or a table of a lookup-table processor). It always
    works on one current table: the referenced one while the reference is in use (null once its
    owner is gone), otherwise its own. The curve is saved with the component as "data"; the
    connection only through "processorId" and "tableIndex". Script thread or message thread;
    getTableValue from any thread. */
class ScriptingApi::Content::ScriptTable : public ScriptComponent
{
public:
    enum Properties
    {
        tableIndex = numBaseProperties,
        customColours,
        numProperties
    };

    /** Where the last read of the own table was, for the editor's ruler. The table is always the
        own table, so a read on the audio thread writes one atomic float and queues a pooled
        message. */
    class ReadPosition : public SafeChangeBroadcaster
    {
    public:
        Table* getTable() const { return table.get(); }
        float getIndex() const noexcept { return index.load (std::memory_order_relaxed); }

    private:
        friend class ScriptTable;
        juce::WeakReference<Table> table;
        std::atomic<float> index { 0.0f };
    };

    ScriptTable (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);
    ~ScriptTable() override;

    juce::Identifier getObjectName() const override { return "ScriptTable"; }

    /** The referenced table while it is used (may be null), else the own table. */
    Table* getTable() const;
    bool usesOtherTable() const noexcept { return useOtherTable; }

    /** The lookup-table processor an editor reports to (see the source for the order). */
    LookupTableProcessor* getTableProcessor() const;

    ReadPosition& getReadPosition() noexcept { return readPosition; }
    const juce::var& getSnapValues() const noexcept { return snapValues; }
    const juce::var& getPopupFunction() const noexcept { return popupFunction; }

    /** Sets the component's value to index and returns the current table's value there; the index
        is clamped to the lookup (a missing or unknown referenced table gives -1). */
    float getTableValue (int index);

    void connectToOtherTable (const juce::String& processorId, int index);
    void setSnapValues (const juce::var& values);
    void referToData (const juce::var& data);
    void setTablePopupFunction (const juce::var& f);

    ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* contentComponent, int index) override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    juce::StringArray getOptionsFor (const juce::Identifier& id) const override;
    void resetToDefaultValue() override;
    void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify) override;

protected:
    void deactivateUnsupportedProperties() override;

private:
    /** A property-change message for "parameterId" without changing it: the wrapper re-reads the
        snap values and the popup function. */
    void sendParameterIdChange();

    ReadPosition readPosition;
    juce::var snapValues;
    juce::var popupFunction;
    MidiTable ownTable;
    juce::WeakReference<Table> referencedTable;
    juce::WeakReference<Processor> connectedProcessor;
    bool useOtherTable = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptTable)
};
} // namespace ovra
