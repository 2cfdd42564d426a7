#pragma once

#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/components/ScriptComponentTypes.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

namespace ovra
{
class ModulatorSynth;
class SliderPackData;
class Table;

namespace ScriptingApi
{
class Console;
class Engine;
class Sampler;
} // namespace ScriptingApi

/** A MIDI processor whose callbacks are compiled member functions written against the objects a
    script MIDI processor gives its script: the interface ("Content"), the current event
    ("Message"), the parent sound generator ("Synth") and the engine-wide services. Its interface
    is built with the ordinary content calls, so its controls are stored, restored and exposed as
    processor attributes exactly like a script processor's.

    Threads: processEvent and the event callbacks run on the audio thread. onControl runs on the
    thread that changes a control (message thread, scripting thread or a restoring thread), but
    always while holding the audio lock, so it never changes working state while the audio thread
    is inside a callback (the audio callback only try-locks that lock and skips a block instead of
    waiting). On the audio thread itself it runs directly. */
class HardcodedScriptProcessor : public ScriptBaseMidiProcessor
{
public:
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    HardcodedScriptProcessor (MainController* mc, const juce::String& id, ModulatorSynth* parentSynth);
    ~HardcodedScriptProcessor() override;

    juce::Identifier getType() const override = 0;

    /** Builds the interface and resets the working state (creation and every restore). Any
        exception of onInit passes on. */
    void initialise();

    void processEvent (OvraEvent& e) override;

    /** Runs onControl with a copy of the value under the audio lock; a juce::String thrown there is
        dropped. */
    void controlCallback (ScriptComponent* component, const juce::var& value) override;

    /** A change routed through the attributes (setAttribute and the host) ends here. */
    void nativeControlCallback (ScriptComponent* component, const juce::var& value) override { controlCallback (component, value); }

    /** The hard limit of the control at that index (setHardLimit), else any finite value: a
        control's displayed range is no limit, values beyond it keep their specified meaning. */
    AttributeRange getAttributeRange (int index) const override;

    /** Processor state, onInit again, the content's values (each under its control's range
        rule), then onControl once per component in index order. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    juce::ValueTree exportAsValueTree() const override;

    ScriptingApi::Message& getMessageObject() const noexcept { return *message; }
    ScriptingApi::Synth& getSynthObject() const noexcept { return *synth; }

protected:
    virtual void onInit() {}
    virtual void onNoteOn() {}
    virtual void onNoteOff() {}
    virtual void onController() {}
    virtual void onTimer (int /*offsetInSamples*/) {}
    virtual void onControl (ScriptComponent* /*component*/, juce::var /*value*/) {}
    virtual void onAllNotesOff() {}

    /** Before the content's values are exported (a kind copies data into its components). */
    virtual void prepareContentForExport() const {}

    /** After the content's values were restored and before the control callbacks (a kind reads
        data back from its components). */
    virtual void contentValuesRestored() {}

    // ---------------------------------------------------------------------------- interface

    ScriptComponent* addKnob (const juce::String& name, int x, int y);
    ScriptComponent* addButton (const juce::String& name, int x, int y);
    ScriptComponent* addComboBox (const juce::String& name, int x, int y);
    ScriptComponent* addTable (const juce::String& name, int x, int y);
    ScriptComponent* addSliderPack (const juce::String& name, int x, int y);
    ScriptComponent* addPanel (const juce::String& name, int x, int y);
    ScriptComponent* addLabel (const juce::String& name, int x, int y);

    /** "Content.setHeight", "setWidth", "setName" (the size is dropped once the interface is
        built) and "setColour" (an ARGB value). */
    void setContentHeight (int h);
    void setContentWidth (int w);
    void setContentName (const juce::String& name);
    void setContentColour (juce::uint32 argb);

    static void setProperty (ScriptComponent* c, const juce::String& id, const juce::var& value);
    static void setRange (ScriptComponent* c, double min, double max, double step);
    static void showControl (ScriptComponent* c, bool shouldBeVisible);
    /** The control's current value as a finite number (valueInRange). */
    static double valueOf (const ScriptComponent* c);

private:
    struct HardLimit
    {
        const ScriptComponent* component;
        AttributeRange range;
    };

    juce::Array<HardLimit> hardLimits;

    /** The hard limit of a control, or any finite value. */
    AttributeRange hardLimitOf (const ScriptComponent* c) const noexcept;

    /** After a restore: each value held to its control's range and hard limit; a hard-limited
        control whose stored value (in the stored "Content" tree) is no finite number gets its
        value before the restore back (from defaults, by index), with a console line. */
    void holdRestoredValues (const juce::ValueTree& stored, const juce::Array<juce::var>& defaults);

protected:
    /** A control's value as a finite number: anything that is not one reads as the control's
        minimum (0 without one). Audio thread safe. */
    static double valueInRange (const ScriptComponent* c, const juce::var& value);

    /** Holds a control to [lo, hi] wherever it is set (attribute, host, restored state): for
        values the processor cannot use outside a bound (an octave range looped over, a MIDI
        channel). onInit only. */
    void setHardLimit (ScriptComponent* c, double lo, double hi);

    /** valueOf held to the control's hard limit: what a callback that reads another control uses,
        since that control's stored value may not have been held yet. */
    double heldValueOf (const ScriptComponent* c) const;

    /** The value at an index (limited to 0..127) of the table component's current table (the table
        it refers to, else its own); the component's value becomes the index. 0 for no table
        component. Audio thread safe. */
    static float getTableValue (ScriptingApi::Content::ScriptTable* table, int index);

    /** The value at an index of the pack component's current data (the data it refers to, else
        its own); 0 outside the data (or for no pack). Audio thread safe. */
    static float getSliderValueAt (const ScriptingApi::Content::ScriptSliderPack* pack, int index) noexcept;

    /** Engine.getUptime: the main controller's uptime plus, during an event callback, the event's
        time in seconds. */
    double getUptime() const;

    /** Engine.getSampleRate: the sample rate of the main synthesiser chain. */
    double getMainSampleRate() const;

    /** Sampler.enableRoundRobin and Sampler.setActiveGroup on the parent sampler; nothing when
        the parent is no sampler (setActiveGroup also refuses while round robin is on, or a group
        above the sampler's count). */
    void samplerEnableRoundRobin (bool shouldUseRoundRobin);
    void samplerSetActiveGroup (int group);

    /** Runs f while holding the audio lock (and the script lock when the lock order allows it),
        or directly on the audio thread: work that changes the state the event callbacks use. */
    void callWithAudioLock (const std::function<void()>& f);

    /** The parent synthesiser given at construction. */
    ModulatorSynth* getParentSynth() const noexcept { return parentSynth; }

    /** The script objects of the callbacks: the interface, the current event, the parent, the
        console, the engine and the parent sampler (bound to nothing when the parent is none). */
    ScriptingApi::Content* content = nullptr;
    ScriptingApi::Message::Ptr message;
    ScriptingApi::Synth* synth = nullptr;
    ScriptingApi::Console* console = nullptr;
    ScriptingApi::Engine* engine = nullptr;
    ScriptingApi::Sampler* sampler = nullptr;

    /** The event being processed, null outside a callback. */
    OvraEvent* currentEvent = nullptr;

private:
    ScriptComponent* add (const char* typeName, const juce::String& name, int x, int y);
    void runControlCallback (ScriptComponent* component, const juce::var& value);
    void invokeContent (const char* method, const juce::var& argument);

    ModulatorSynth* parentSynth = nullptr;
    juce::ReferenceCountedObjectPtr<ApiClass> synthHolder, consoleHolder, engineHolder, samplerHolder;
    int enableRoundRobinIndex = -1, setActiveGroupIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (HardcodedScriptProcessor)
};
} // namespace ovra
