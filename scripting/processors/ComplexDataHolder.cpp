/*
 * Holds a processor's slider packs, tables and audio files as lists addressed by index. The
 * getOrCreate methods share one template that makes a missing object on demand, while
 * getSliderPackData and getTable look up and answer null if there is none. Saving records how many
 * objects each list has, not their contents, and restoring creates that many new ones.
 */
#include "scripting/processors/ComplexDataHolder.h"

#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace ovra
{
ComplexDataHolder::ComplexDataHolder (MainController* mc) : dataMainController (mc) {}

ComplexDataHolder::~ComplexDataHolder() = default;

ScriptObjectOwner* ComplexDataHolder::getDataOwner()
{
    // The cast depends on the type of the complete object and gives null when that is not also a
    // ProcessorWithScriptingContent.
    return dynamic_cast<ProcessorWithScriptingContent*> (this);
}

template <class ObjectType, class Factory>
ObjectType* ComplexDataHolder::getOrCreate (Array<ObjectType>& array, int index, Factory&& create)
{
    // One thread creates (the one that runs the script or restores a state); the array keeps
    // every object it hands out, so the pointers stay valid.
    if (auto existing = array[index]; existing != nullptr)
        return existing.get();

    // Must come before the size test below: a negative index is also less than the size and would
    // reach set().
    if (index < 0)
        return nullptr;

    // An empty slot inside the array is filled in place; otherwise the array grows by one. With
    // two entries, index 2 appends the third and returns it.
    if (index < array.size())
        array.set (index, create());
    else
        array.add (create());

    return array[index].get();
}

ScriptingObjects::ScriptSliderPackData* ComplexDataHolder::getOrCreateSliderPackData (int index)
{
    return getOrCreate (sliderPacks, index, [this] { return new ScriptingObjects::ScriptSliderPackData (getDataOwner(), dataMainController); });
}

ScriptingObjects::ScriptTableData* ComplexDataHolder::getOrCreateTableData (int index)
{
    return getOrCreate (tables, index, [this] { return new ScriptingObjects::ScriptTableData (getDataOwner(), dataMainController); });
}

ScriptingObjects::ScriptAudioFile* ComplexDataHolder::getOrCreateAudioFile (int index)
{
    return getOrCreate (audioFiles, index, [this] { return new ScriptingObjects::ScriptAudioFile (getDataOwner()); });
}

SliderPackData* ComplexDataHolder::getSliderPackData (int index)
{
    auto entry = sliderPacks[index]; // a reference for the time of the look-up; null outside
    return entry != nullptr ? &entry->getSliderPackData() : nullptr;
}

const SliderPackData* ComplexDataHolder::getSliderPackData (int index) const
{
    // Casting const away is harmless here, since the non-const look-up creates and changes
    // nothing.
    return const_cast<ComplexDataHolder*> (this)->getSliderPackData (index);
}

Table* ComplexDataHolder::getTable (int index)
{
    auto entry = tables[index];
    return entry != nullptr ? &entry->getTable() : nullptr;
}

void ComplexDataHolder::saveComplexDataCounts (juce::ValueTree& state) const
{
    // An empty list writes no property, which restoreComplexData reads back as a count of 0.
    if (! sliderPacks.isEmpty())
        state.setProperty ("NumSliderPacks", sliderPacks.size(), nullptr);

    if (! tables.isEmpty())
        state.setProperty ("NumTables", tables.size(), nullptr);

    if (! audioFiles.isEmpty())
        state.setProperty ("NumAudioFiles", audioFiles.size(), nullptr);
}

void ComplexDataHolder::restoreComplexData (const juce::ValueTree& state)
{
    // The counts come from stored data: a count past the bound is taken as the bound.
    const int numSliderPacks = juce::jlimit (0, maxRestoredCount, (int) state.getProperty ("NumSliderPacks", 0));
    // The lower limit turns a negative stored count into 0, so the loops below add nothing.
    const int numTables = juce::jlimit (0, maxRestoredCount, (int) state.getProperty ("NumTables", 0));
    const int numAudioFiles = juce::jlimit (0, maxRestoredCount, (int) state.getProperty ("NumAudioFiles", 0));

    // The new objects are appended: on an empty list a count of 3 gives indices 0 to 2, which
    // later getOrCreate calls find instead of creating their own.
    for (int i = 0; i < numSliderPacks; ++i)
        sliderPacks.add (new ScriptingObjects::ScriptSliderPackData (getDataOwner(), dataMainController));

    for (int i = 0; i < numTables; ++i)
        tables.add (new ScriptingObjects::ScriptTableData (getDataOwner(), dataMainController));

    for (int i = 0; i < numAudioFiles; ++i)
        audioFiles.add (new ScriptingObjects::ScriptAudioFile (getDataOwner()));
}
} // namespace ovra
