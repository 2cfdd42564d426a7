/*
 * Gives a script a table to look values up in, which is the component's own or one that belongs to
 * a processor or a script object. The flag useOtherTable decides which is current:
 * connectToOtherTable and referToData set it together with referencedTable, and getTable turns the
 * pair into one pointer for saving, restoring and resetting. Lookups go through getTableValue,
 * which also publishes the read position when the own table is used. Changes of the processorId
 * and tableIndex properties lead back to connectToOtherTable.
 */
#include "scripting/components/ScriptTable.h"

#include "scripting/api/ScriptDataObjects.h"
#include "scripting/components/ProcessorIdChoices.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_core/main/MainController.h"
#include "vq_core/midi/MidiProcessor.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace ovra
{
using TableClass = ScriptingApi::Content::ScriptTable;

TableClass::ScriptTable (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos, int yPos)
    : ScriptComponent (p, c, n, xPos, yPos, 100, 50)
{
    addProperty ("tableIndex", 0);
    addProperty ("customColours", 0, ToggleEditor);
    jassert (getNumPropertyIds() == numProperties);

    deactivateUnsupportedProperties();

    // A connection stored in the interface definition is made again.
    initPropertyFromTreeOrDefault (processorId);
    // The index comes after the id because applying either property connects with the stored value
    // of the other; this second pass has both.
    initPropertyFromTreeOrDefault (tableIndex);

    addFunction ("getTableValue", [] (ApiClass* a, juce::var i) -> juce::var { return (double) static_cast<TableClass*> (a)->getTableValue ((int) i); });
    addFunction ("connectToOtherTable", [] (ApiClass* a, juce::var id, juce::var i) -> juce::var
                 {
                     static_cast<TableClass*> (a)->connectToOtherTable (id.toString(), (int) i);
                     return juce::var::undefined();
                 });
    addFunction ("setSnapValues", [] (ApiClass* a, juce::var v) -> juce::var
                 {
                     static_cast<TableClass*> (a)->setSnapValues (v);
                     return juce::var::undefined();
                 });
    addFunction ("referToData", [] (ApiClass* a, juce::var d) -> juce::var
                 {
                     static_cast<TableClass*> (a)->referToData (d);
                     return juce::var::undefined();
                 });
    addFunction ("setTablePopupFunction", [] (ApiClass* a, juce::var f) -> juce::var
                 {
                     static_cast<TableClass*> (a)->setTablePopupFunction (f);
                     return juce::var::undefined();
                 });

    readPosition.table = &ownTable;

    // The own table and the read position share the global updater for their messages. Without a
    // controller neither is given a handler.
    if (auto* mc = getMainControllerOfContent())
    {
        readPosition.setHandler (mc->getGlobalUIUpdater());
        ownTable.setHandler (mc->getGlobalUIUpdater());
    }
}

TableClass::~ScriptTable()
{
    readPosition.removeAllChangeListeners();
    snapValues = juce::var();
    popupFunction = juce::var();
}

// Can return null: when another table is chosen but no longer there, the own table does not step
// in. Callers must check the pointer before use.
Table* TableClass::getTable() const
{
    if (useOtherTable)
        return referencedTable.get();

    return const_cast<MidiTable*> (&ownTable);
}

// A processor found by connectToOtherTable comes first. After referToData alone there is none, so
// the script's own processor is tried, and the result is null if that holds no tables.
LookupTableProcessor* TableClass::getTableProcessor() const
{
    if (auto* p = dynamic_cast<LookupTableProcessor*> (connectedProcessor.get()))
        return p;

    if (useOtherTable)
        return dynamic_cast<LookupTableProcessor*> (getThisAsProcessor());

    return nullptr;
}

float TableClass::getTableValue (int index)
{
    // The index becomes the component's value as it was passed in, before any clamping.
    setValueQuietly (index);

    if (useOtherTable)
    {
        auto* t = referencedTable.get();

        if (auto* midi = dynamic_cast<MidiTable*> (t))
            return midi->getTableValue (index);

        // This kind of table is read at a position with interpolation, and a negative index reads
        // position 0.
        if (auto* sampled = dynamic_cast<SampleLookupTable*> (t))
            return sampled->getInterpolatedValue ((double) juce::jmax (0, index));

        reportScriptError ("Connected Table was not found!");
        // Reached when the referenced table is gone or is of neither kind; -1 is the result that
        // goes with the error.
        return -1.0f;
    }

    // Any index is accepted for the own table: -5 reads entry 0, and one past the end reads the
    // last entry. The published position is a fraction from 0 to just below 1, since the last
    // index is divided by the full size.
    const int clamped = juce::jlimit (0, MidiTable::tableSize - 1, index);
    // Relaxed order is enough for a lone number: the store is atomic but orders no other memory
    // around it.
    readPosition.index.store ((float) clamped / (float) MidiTable::tableSize, std::memory_order_relaxed);
    readPosition.sendPooledChangeMessage();
    return ownTable.getTableValue (clamped);
}

void TableClass::connectToOtherTable (const juce::String& id, int index)
{
    // An empty id or a single space leaves the present connection as it is.
    if (id.isEmpty() || id == " ")
        return;

    auto* owner = getThisAsProcessor();

    // A null owner ends here as well, since dynamic_cast of null yields null.
    if (dynamic_cast<MidiProcessor*> (owner) == nullptr)
        return;

    auto* mc = owner->getMainController();
    Processor::Iterator<Processor> it (mc != nullptr ? mc->getTreeRoot() : nullptr);

    while (auto* candidate = it.getNextProcessor())
    {
        auto* tableProcessor = dynamic_cast<LookupTableProcessor*> (candidate);

        if (tableProcessor == nullptr || candidate->getId() != id)
            continue;

        connectedProcessor = candidate;

        // A negative index names no table: the own table stays current, and the processor's list
        // is never read below 0.
        useOtherTable = index >= 0;
        // If the processor returns null for this index, useOtherTable stays true, so getTableValue
        // reports the missing table instead of reading the own one.
        referencedTable = useOtherTable ? tableProcessor->getTable (index) : nullptr;
        return;
    }

    // When no processor matches, the own table becomes current again and any earlier reference is
    // dropped.
    useOtherTable = false;
    referencedTable = nullptr;
    reportScriptError (id + " was not found.");
}

// Sends a change message for "parameterId" without changing its value. It serves as a signal that
// the snap values or the popup function are new, and the property is free for that because
// applyScriptObjectProperty ignores it.
void TableClass::sendParameterIdChange()
{
    getPropertyTree().sendPropertyChangeMessage ("parameterId");
}

void TableClass::setSnapValues (const juce::var& values)
{
    if (! values.isArray())
        reportScriptError ("You must call setSnapValues with an array");

    snapValues = values;
    sendParameterIdChange();
}

void TableClass::referToData (const juce::var& data)
{
    if (auto* t = dynamic_cast<ScriptingObjects::ScriptTableData*> (data.getObject()))
    {
        referencedTable = &t->getTable();
        useOtherTable = true;
    }
    else
    {
        // An invalid object ends the current reference and returns to the own table, whereas a
        // slider pack keeps its connection in this case.
        referencedTable = nullptr;
        useOtherTable = false;
        reportScriptError ("Invalid table");
    }
}

void TableClass::setTablePopupFunction (const juce::var& f)
{
    popupFunction = f;
    sendParameterIdChange();
}

juce::ValueTree TableClass::exportAsValueTree() const
{
    auto v = ScriptComponent::exportAsValueTree();

    // With the referenced table gone, the tree is returned without "data".
    if (auto* t = getTable())
        v.setProperty ("data", t->exportData(), nullptr);

    return v;
}

void TableClass::restoreFromValueTree (const juce::ValueTree& v)
{
    ScriptComponent::restoreFromValueTree (v);

    // Writes into the current table, which may be a processor's. Listeners are told even after a
    // failed restore, and with no table the data is skipped.
    if (auto* t = getTable())
    {
        if (const auto r = t->restoreData (v.getProperty ("data", "").toString()); r.failed())
            reportScriptError (getName().toString() + ": " + r.getErrorMessage());

        t->sendChangeMessage();
    }
}

juce::StringArray TableClass::getOptionsFor (const juce::Identifier& id) const
{
    if (id != getPropertyId (processorId))
        return ScriptComponent::getOptionsFor (id);

    return getProcessorIdChoices<LookupTableProcessor> (getThisAsProcessor());
}

void TableClass::resetToDefaultValue()
{
    // Resets the table that is current, so a connected processor's table is reset as well.
    if (auto* t = getTable())
    {
        t->reset();
        t->sendChangeMessage();
    }
}

void TableClass::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    if (id == getPropertyId (parameterId))
        return;

    // The base stores the new value only at the end, so the changed property is taken from the
    // argument and the other from the stored properties. Setting tableIndex to 2 thus connects the
    // stored id with index 2.
    if (id == getPropertyId (processorId))
        connectToOtherTable (v.toString(), (int) getScriptObjectProperty (tableIndex));
    else if (id == getPropertyId (tableIndex))
        connectToOtherTable (getScriptObjectProperty (processorId).toString(), (int) v);

    ScriptComponent::applyScriptObjectProperty (id, v, notify);
}

void TableClass::deactivateUnsupportedProperties()
{
    ScriptComponent::deactivateUnsupportedProperties();

    for (auto* id : { "max", "min", "defaultValue", "textColour", "macroControl", "parameterId", "pluginParameterName", "isMetaParameter", "linkedTo" })
        deactivatedProperties.addIfNotAlreadyThere (id);
}
} // namespace ovra
