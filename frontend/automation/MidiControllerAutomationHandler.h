#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <limits>

namespace ovra
{
class MainController;
class Processor;

/** The learned MIDI controllers of the plug-in: which controller number drives which processor
    attribute. One lives in the main controller's macro manager; the audio callback lets it
    consume the controller messages it has mappings for. */
class MidiControllerAutomationHandler
{
public:
    /** Whether the plug-in runs in MPE mode, and who wants to know. One lives in the automation
        handler; the root container saves and restores it with the preset. */
    class MPEData
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener();

            /** Called on registration with the current state, then on every switch. */
            virtual void mpeModeChanged (bool isEnabled) = 0;
            virtual void mpeModulatorAssigned (int modulatorIndex, bool wasAdded) = 0;
            virtual void mpeDataReloaded() = 0;

            /** An MPE modulator was added to or removed from the MPE data. */
            virtual void mpeModulatorAmountChanged() {}

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };

        explicit MPEData (MainController& mc);
        ~MPEData();

        /** The "MPEData" tree of the current state. Message or loading thread. */
        juce::ValueTree exportAsValueTree() const;
        void restoreFromValueTree (const juce::ValueTree& v);

        /** MPE off, listeners told. */
        void reset();

        /** Any thread (the sound generators read it at note-on). */
        bool isMpeEnabled() const noexcept { return mpeEnabled.load(); }
        void setMpeMode (bool shouldBeOn);

        /** Adds l once and tells it the current state at once. */
        void addListener (Listener* l);
        void removeListener (Listener* l);

        void sendModulatorListChangeMessage();

    private:
        MainController& mc;
        std::atomic<bool> mpeEnabled { false };
        juce::CriticalSection listenerLock;
        juce::Array<juce::WeakReference<Listener>> listeners;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPEData)
    };

    /** One learned mapping: a controller drives a processor attribute or, with a macro index
        of 0 or more, a macro slot of the root container. */
    struct AutomationData
    {
        bool used = true;
        bool inverted = false;
        juce::WeakReference<Processor> processor;
        int attribute = -1;
        juce::NormalisableRange<double> parameterRange;
        int macroIndex = -1;
        float lastValue = std::numeric_limits<float>::lowest();
    };

    static constexpr int numControllers = 128;

    explicit MidiControllerAutomationHandler (MainController& mc);
    ~MidiControllerAutomationHandler();

    /** The "MidiAutomation" tree of the learned controllers. */
    juce::ValueTree exportAsValueTree() const;

    /** Replaces the mappings by those of the tree; processors are found by id in the tree of
        the main controller (mappings of missing processors are left out). */
    void restoreFromValueTree (const juce::ValueTree& v);

    /** Forgets every learned controller (under the audio lock). */
    void clear();

    /** Message thread, under the audio lock: adds a mapping for a controller number. */
    void addMidiControlledParameter (int controllerNumber, const AutomationData& data);

    /** Message thread: the next controller message that arrives is learned for this mapping. */
    void setUnlearnedParameter (const AutomationData& data);
    bool isLearningActive() const noexcept { return waitingToLearn.load(); }

    /** The learn step: under the audio lock, the pending mapping is added for the controller. */
    void learnControllerNumber (int controllerNumber);
    int getLastLearnedController() const noexcept { return lastLearned.load(); }

    bool isAnyControllerAssigned() const noexcept { return anyAssigned.load(); }
    int getNumAssignments (int controllerNumber) const noexcept;

    /** Audio thread, under the audio lock: controller messages that drive a mapping are applied
        and removed from the buffer; everything else stays. */
    void handleParameterData (juce::MidiBuffer& buffer) noexcept;

    MPEData& getMPEData() noexcept { return mpeData; }
    const MPEData& getMPEData() const noexcept { return mpeData; }

private:
    MainController& mc;
    std::atomic<bool> anyAssigned { false };
    std::atomic<bool> waitingToLearn { false };
    std::atomic<int> lastLearned { -1 };
    AutomationData unlearnedData;
    juce::Array<AutomationData> automationData[numControllers];
    juce::MidiBuffer scratchBuffer;
    MPEData mpeData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllerAutomationHandler)
};
} // namespace ovra
