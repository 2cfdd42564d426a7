#pragma once

#include "scripting/api/ScriptDataObjects.h"
#include "scripting/components/ScriptComponent.h"

namespace ovra
{
class AudioSampleProcessor;
class ModulatorSampler;

/** The audio-file display ("ScriptAudioWaveform"). It has no data of its own: it shows the audio
    of the processor its "processorId" names: an audio-sample processor (its file and range, which
    are saved with the component), a sampler (one of its sounds) or a holder of numbered audio
    files (the one "sampleIndex" selects). Script or message thread. */
class ScriptingApi::Content::ScriptAudioWaveform : public ScriptComponent
{
public:
    enum Properties
    {
        itemColour3 = numBaseProperties,
        opaque,
        showLines,
        showFileName,
        sampleIndex,
        numProperties
    };

    ScriptAudioWaveform (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);
    ~ScriptAudioWaveform() override;

    juce::Identifier getObjectName() const override { return "ScriptAudioWaveform"; }

    ModulatorSampler* getSampler() const;
    AudioSampleProcessor* getAudioProcessor() const;
    ScriptingObjects::ScriptAudioFile* getShownAudioFile() const noexcept { return shownFile.get(); }

    /** For an audio-sample processor: "rangeStart", "rangeEnd" and "fileName" after the base. */
    juce::ValueTree exportAsValueTree() const override;

    /** Puts the file and range back into an audio-sample processor (not the base value). The file
        is taken only as a reference into the project or an expansion: any other text leaves the
        loaded file as it is. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    juce::StringArray getOptionsFor (const juce::Identifier& id) const override;
    void resetToDefaultValue() override;
    void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify) override;

    ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* contentComponent, int index) override;

protected:
    void deactivateUnsupportedProperties() override;

private:
    ScriptingObjects::ScriptAudioFile::Ptr shownFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptAudioWaveform)
};
} // namespace ovra
