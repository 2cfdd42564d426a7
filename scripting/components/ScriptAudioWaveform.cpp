/*
 * Shows and saves the audio of the processor the component is connected to. The kind of that
 * processor, found by a dynamic cast at the time of use, decides what happens: an audio-sample
 * processor has its file and range exported, restored and reset, while a holder of numbered files
 * supplies shownFile when "sampleIndex" is applied. The connection therefore has to come first;
 * without it a restore or reset does nothing and an index selects no file.
 */
#include "scripting/components/ScriptAudioWaveform.h"

#include "pools/AudioSampleProcessor.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolReference.h"
#include "sampler/ModulatorSampler.h"
#include "scripting/components/ProcessorIdChoices.h"
#include "scripting/processors/ComplexDataHolder.h"
#include "vq_core/main/MainController.h"
#include "vq_core/midi/MidiProcessor.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace ovra
{
using WaveformClass = ScriptingApi::Content::ScriptAudioWaveform;

WaveformClass::ScriptAudioWaveform (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos, int yPos)
    : ScriptComponent (p, c, n, xPos, yPos, 200, 100)
{
    // The order has to be that of the Properties enum, whose constants serve as indexes into the
    // property ids. The assertion below compares the count, not the order.
    addProperty ("itemColour3", 0x22ffffff, ColourEditor);
    addProperty ("opaque", true, ToggleEditor);
    addProperty ("showLines", false, ToggleEditor);
    addProperty ("showFileName", true, ToggleEditor);
    addProperty ("sampleIndex", -1);
    jassert (getNumPropertyIds() == numProperties);

    setDefaultValue (bgColour, (juce::int64) 0xff555555);
    setDefaultValue (itemColour, (juce::int64) 0xa2181818);
    setDefaultValue (itemColour2, (juce::int64) 0xffcccccc);

    // Called again here because the base constructor runs its own version, which knows nothing of
    // this type's list.
    deactivateUnsupportedProperties();
}

WaveformClass::~ScriptAudioWaveform() { shownFile = nullptr; }

ModulatorSampler* WaveformClass::getSampler() const { return dynamic_cast<ModulatorSampler*> (getConnectedProcessor()); }

AudioSampleProcessor* WaveformClass::getAudioProcessor() const { return dynamic_cast<AudioSampleProcessor*> (getConnectedProcessor()); }

juce::ValueTree WaveformClass::exportAsValueTree() const
{
    auto v = ScriptComponent::exportAsValueTree();

    // With another kind of processor, or none, the state holds just the base entries.
    if (auto* asp = getAudioProcessor())
    {
        v.setProperty ("rangeStart", asp->getRange().getStart(), nullptr);
        v.setProperty ("rangeEnd", asp->getRange().getEnd(), nullptr);
        v.setProperty ("fileName", asp->getFileName(), nullptr);
    }

    return v;
}

void WaveformClass::restoreFromValueTree (const juce::ValueTree& v)
{
    auto* asp = getAudioProcessor();

    if (v.getProperty ("id").toString().isEmpty() || asp == nullptr)
        return;

    const auto fileName = v.getProperty ("fileName", "").toString();
    // An empty name needs no check: it is handed on below, as resetToDefaultValue does.
    bool accepted = fileName.isEmpty();

    if (! accepted)
    {
        // A saved state is outside input: it may name files of the project or of an expansion,
        // never an absolute path or one that climbs out of its folder.
        const PoolReference ref (getMainControllerOfContent(), fileName, PoolFileHandler::AudioFiles);
        const auto mode = ref.getMode();
        const bool inAudioFolder = fileName.startsWith (PoolReference::audioFilesWildcard) && mode != PoolReference::Invalid;
        accepted = inAudioFolder || mode == PoolReference::ProjectFile || mode == PoolReference::ExpansionFile
                   || mode == PoolReference::Embedded;
    }

    // The file goes in before the range, because loading gives a range of its own that would
    // replace the saved one.
    if (accepted)
        asp->setLoadedFile (fileName);

    const int start = (int) v.getProperty ("rangeStart", 0);
    const int end = (int) v.getProperty ("rangeEnd", 0);
    // The end is never below the start: a saved 500 and 200 become the empty range 500 to 500.
    const juce::Range<int> range (start, juce::jmax (start, end));

    // A saved range is put back as saved, an empty one too; a state without a range keeps the
    // range the file load gave.
    if (v.hasProperty ("rangeStart") && v.hasProperty ("rangeEnd"))
        asp->restoreSavedRange (range);
    else
        asp->setRange (range);

    requestUpdate();
}

juce::StringArray WaveformClass::getOptionsFor (const juce::Identifier& id) const
{
    if (id != getPropertyId (processorId))
        return ScriptComponent::getOptionsFor (id);

    return getProcessorIdChoices<AudioSampleProcessor, ModulatorSampler, ComplexDataHolder> (getThisAsProcessor());
}

void WaveformClass::resetToDefaultValue()
{
    if (auto* asp = getAudioProcessor())
        asp->setLoadedFile ("");
}

void WaveformClass::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    // Neither stored nor connected, also when the base clears the parameter after a disconnect.
    if (id == getPropertyId (parameterId))
        return;

    if (id == getPropertyId (sampleIndex))
    {
        if (auto* holder = dynamic_cast<ComplexDataHolder*> (getConnectedProcessor()))
        {
            const int index = (int) v;

            // An index outside the holder's files, such as 4 with four files or the default -1,
            // keeps the file shown before; the property itself is still stored below.
            if (juce::isPositiveAndBelow (index, holder->getNumAudioFiles()))
                shownFile = holder->getOrCreateAudioFile (index);
        }
    }

    ScriptComponent::applyScriptObjectProperty (id, v, notify);
}

void WaveformClass::deactivateUnsupportedProperties()
{
    ScriptComponent::deactivateUnsupportedProperties();

    for (auto* id : { "text", "min", "max", "defaultValue", "macroControl", "pluginParameterName", "isMetaParameter", "linkedTo", "useUndoManager" })
        deactivatedProperties.addIfNotAlreadyThere (id);
}
} // namespace ovra
