#pragma once

#include "scripting/api/ScriptDataObjects.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
class MainController;

/** The slider packs, tables and audio files of a script processor, by index. Scripts create them;
    widgets, node networks and the rest of the engine find the slider packs and tables by index
    exactly as those of a built-in module. Only their numbers travel in the processor's state.

    The arrays only grow. Creation happens on the thread that runs the script or restores a state;
    readers on other threads hold a reference while they look an entry up. */
class ComplexDataHolder : public SliderPackProcessor,
                          public LookupTableProcessor
{
public:
    /** The most objects of one kind a restored state can ask for. */
    static constexpr int maxRestoredCount = 1024;

    explicit ComplexDataHolder (MainController* mc);
    ~ComplexDataHolder() override;

    SliderPackData* getSliderPackData (int index) override;
    const SliderPackData* getSliderPackData (int index) const override;
    int getNumSliderPacks() const override { return sliderPacks.size(); }

    Table* getTable (int index) override;
    int getNumTables() const override { return tables.size(); }

    int getNumAudioFiles() const { return audioFiles.size(); }

    /** The object at index, made first when there is none. A new object for an index at or past
        the end is appended (at the end, not at index), so the answer is then null unless index
        was the end; a negative index makes nothing. */
    ScriptingObjects::ScriptSliderPackData* getOrCreateSliderPackData (int index);
    ScriptingObjects::ScriptTableData* getOrCreateTableData (int index);
    ScriptingObjects::ScriptAudioFile* getOrCreateAudioFile (int index);

    /** Writes "NumSliderPacks", "NumTables" and "NumAudioFiles" for the arrays that are not empty. */
    void saveComplexDataCounts (juce::ValueTree& state) const;

    /** Appends as many new objects as the counts ask for (the holder is expected to be empty). */
    void restoreComplexData (const juce::ValueTree& state);

private:
    ScriptObjectOwner* getDataOwner();

    /** The arrays take a spin lock for each access, so readers on other threads (widgets, the
        audio thread) never see an array that is being grown, and never wait long. */
    template <class ObjectType>
    using Array = juce::ReferenceCountedArray<ObjectType, juce::SpinLock>;

    template <class ObjectType, class Factory>
    ObjectType* getOrCreate (Array<ObjectType>& array, int index, Factory&& create);

    MainController* dataMainController;
    Array<ScriptingObjects::ScriptSliderPackData> sliderPacks;
    Array<ScriptingObjects::ScriptTableData> tables;
    Array<ScriptingObjects::ScriptAudioFile> audioFiles;

    JUCE_DECLARE_NON_COPYABLE (ComplexDataHolder)
};
} // namespace ovra
