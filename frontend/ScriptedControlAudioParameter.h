#pragma once

#include "scripting/components/ScriptingContent.h"
#include "scripting/processors/ScriptComponentHostParameter.h"
#include "vq_core/notification/updaters/LockfreeAsyncUpdater.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace ovra
{
class Processor;

/** One host parameter bound to one component of an interface script: the host's normalised 0..1
    value is mapped onto the component's range (a slider's step and middle position, a button's
    two states, a combo box's items, a panel's step), a host change sets the component and runs its
    callback, and a change of the component made elsewhere is reported to the host.

    The range, kind, items and meta flag are taken from the component when the parameter is made;
    later property changes do not reach the host. The script processor is held weakly: once it has
    gone, values read as 0 and host changes are dropped.

    Hosts call the value and text functions from any thread, the audio thread included; they never
    wait and never allocate there. The host hears of a change only on the message thread: a report
    made on any other thread waits for it (the last one wins when several wait). */
class ScriptedControlAudioParameter : public juce::AudioProcessorParameterWithID,
                                      public ScriptComponentHostParameter,
                                      private LockfreeAsyncUpdater
{
public:
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    enum class Kind
    {
        Slider = 0,
        Button,
        ComboBox,
        Panel,
        Unsupported
    };

    /** Message thread, under the script lock (the component's properties are read here). */
    ScriptedControlAudioParameter (ScriptComponent* component, juce::AudioProcessor& owner, Processor* scriptProcessor,
                                   int componentIndex);
    ~ScriptedControlAudioParameter() override;

    // juce::AudioProcessorParameter
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override { return metaParameter; }
    /** A button's two states and a combo box's items are the only values there are: hosts show
        them as a toggle and a list of choices (JUCE's VST 3 client reports the steps of discrete
        parameters only). The stored normalised values stay as they were. */
    bool isDiscrete() const override { return kind == Kind::Button || kind == Kind::ComboBox; }
    bool isBoolean() const override { return kind == Kind::Button; }

    // ScriptComponentHostParameter
    juce::String getComponentName() const override { return componentId; }
    void setParameterNotifyingHost (int parameterIndex, float controlValue) override;
    void deferHostNotification (int parameterIndex, float controlValue) override;

    /** A press on the control began or ended (mouse down, mouse up): the host hears one gesture
        around the changes made meanwhile. A change made outside a press (a combo box choice, a
        script, a learned controller) is a gesture of its own. Nested or unmatched calls are
        ignored. Message thread only. */
    void beginGestureFromInterface();
    void endGestureFromInterface();
    bool isGestureOpen() const noexcept { return gestureOpen; }
    /** The script processor whose component this is; null once it has gone. */
    Processor* getScriptProcessor() const noexcept { return processor.get(); }

    Kind getKind() const noexcept { return kind; }
    const juce::NormalisableRange<float>& getRange() const noexcept { return range; }
    int getComponentIndex() const noexcept { return componentIndex; }
    const juce::StringArray& getItems() const noexcept { return items; }

private:
    void handleAsyncUpdate() override;

    static juce::String nameFor (ScriptComponent* c);
    void setControlledScriptComponent (ScriptComponent* c);

    /** The host index and the control value that wait for the message thread, packed into one
        word so that a reader never sees the index of one report with the value of another. */
    std::atomic<juce::uint64> pendingReport { 0 };
    std::atomic<bool> reportPending { false };

    const juce::String componentId;
    juce::NormalisableRange<float> range;
    Kind kind = Kind::Unsupported;
    juce::AudioProcessor& audioProcessor;
    juce::WeakReference<Processor> processor;
    const int componentIndex;
    juce::String suffix;
    /** A slider in the "NormalizedPercentage" mode holds a share (0..1) and shows it as a
        percentage: the host's texts are in per cent too, so that they read as the knob does. */
    bool percentage = false;
    juce::StringArray items;
    bool metaParameter = false;

    // A press on the control holds a gesture open (message thread).
    bool gestureOpen = false;

    // The last value the host handed on; host threads and the message thread both write it.
    std::atomic<float> lastValue { -1.0f };
    std::atomic<bool> valueSet { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptedControlAudioParameter)
};
} // namespace ovra
