#pragma once

#include "vq_core/data/ControlledObject.h"
#include "vq_core/data/RestorableObject.h"
#include "vq_core/midi/MpeConnections.h"
#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/Dispatchable.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <limits>
#include <memory>

namespace ovra
{
class MainController;
class MPEModulator;

/** The learned MIDI controllers of the plug-in: which controller number drives which processor
    attribute. One lives in the main controller's macro manager; the audio callback lets it
    consume the controller messages it has mappings for. */
class MidiControllerAutomationHandler : public RestorableObject,
                                        public SafeChangeBroadcaster
{
public:
    /** The plug-in's MPE state: MPE switched on or off as a whole, and the MPE gestures (MPE
        modulators anywhere in the tree) connected to it; a connected gesture is active, any
        other bypasses itself. Tells its listeners of every change and is saved and restored as
        the "MPEData" tree of the plug-in state and of user presets. One lives in the automation
        handler.

        Threads: switching, connecting and listener registration on the message thread, or on the
        sample-loading thread for the restore job (voices killed). Listener calls of setMpeMode,
        of the amount-changed message and of a gesture's own assignment happen on the calling
        thread; every other listener call is handed to the lock-free dispatcher and reaches the
        listeners on the message thread. The listener list and the connection list have locks of
        their own; the listener lock is held while listeners are called. */
    class MPEData : public ControlledObject,
                    public RestorableObject,
                    public Dispatchable,
                    public MpeConnections
    {
    public:
        using Listener = MpeListener;

        /** The kinds of the asynchronous notification. */
        enum EventType
        {
            MpeModeChanged = 0,
            MpeModulatorAdded,
            MpeModulatorRemoved,
            MpeDataReloaded
        };

        /** Holds MPE data to be restored a little later, from a timer on the message thread. */
        class AsyncRestorer : private juce::Timer
        {
        public:
            explicit AsyncRestorer (MPEData& d) : data (d) {}
            ~AsyncRestorer() override;

            /** Message thread: restores the tree after the delay (a newer tree replaces it). */
            void restoreLater (const juce::ValueTree& v, int delayMilliseconds);
            bool isPending() const noexcept { return isTimerRunning(); }

        private:
            void timerCallback() override;

            MPEData& data;
            juce::ValueTree pending;

            JUCE_DECLARE_NON_COPYABLE (AsyncRestorer)
        };

        explicit MPEData (MainController& mc);
        ~MPEData() override;

        /** "MPEData" with "Enabled" and one child per connected gesture ("ID", "Bypassed" and its
            own properties). */
        juce::ValueTree exportAsValueTree() const override;

        /** Hands the restore job to the sample-loading thread (voices killed first): every gesture
            reset, the flag set, the named gestures restored and connected, then one data-reloaded
            notification. */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        /** Disconnects and bypasses every gesture and resets every MPE modulator of the tree to
            its defaults; the flag and the listeners are left alone. */
        void reset();

        /** What a state without "MPEData" does: reset, MPE off, and the mode change announced. */
        void resetAndSwitchOff();

        bool isMpeEnabled() const noexcept override { return mpeEnabled.load(); }

        /** Queues controller 74 = 64 and a centred pitch wheel on channel 1 and an all-notes-off
            for the next block, stores the flag and tells every listener at once (every call,
            also when the flag does not change). */
        void setMpeMode (bool shouldBeOn);

        /** Connects m (nothing when it is connected already) and tells m at once; with
            sendNotification the other listeners hear of it on the message thread. */
        void addConnection (MPEModulator* m, juce::NotificationType n = juce::sendNotification);
        void removeConnection (MPEModulator* m) override;
        bool contains (const MPEModulator* m) const override;

        int getNumConnected() const;
        /** Null outside the list, or when the gesture is gone. */
        MPEModulator* getModulator (int index) const;

        /** The first processor of the tree with the id, if it is an MPE modulator. */
        MPEModulator* findMPEModulator (const juce::String& id) const;

        /** The ids of the tree's MPE modulators that are not connected, in tree order. */
        juce::StringArray getListOfUnconnectedModulators (bool prettyNames) const;

        /** The id without "MPE", with a space before each capital that follows a non-capital. */
        static juce::String getPrettyName (const juce::String& id);

        void addListener (Listener* l) override;
        void removeListener (Listener* l) override;

        /** Tells every listener but m's own on the message thread (m may be null). */
        void sendAsyncNotificationMessage (MPEModulator* m, EventType type);

        void sendAmountChangeMessage() override;
        /** The same message, under the name the engine core uses. */
        void sendModulatorListChangeMessage() { sendAmountChangeMessage(); }

    private:
        /** The connected gestures; deletes a connected gesture from the list when it goes. */
        class Data : public Processor::DeleteListener
        {
        public:
            explicit Data (MPEData& p) : parent (p) {}
            ~Data() override;

            void processorDeleted (Processor* p) override;
            void childProcessorsChanged (bool) override {}

            /** Disconnects and bypasses every live gesture (without telling the listeners). */
            void clear();

            MPEData& parent;
            mutable juce::CriticalSection lock;
            juce::Array<juce::WeakReference<MPEModulator>> modulators;

            JUCE_DECLARE_NON_COPYABLE (Data)
        };

        void runRestoreJob();

        MainController& mc;

        juce::CriticalSection pendingLock;
        juce::ValueTree pendingTree;

        std::atomic<bool> mpeEnabled { false };
        std::unique_ptr<Data> data;

        juce::CriticalSection listenerLock;
        juce::Array<juce::WeakReference<Listener>> listeners;

        JUCE_DECLARE_WEAK_REFERENCEABLE (MPEData)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPEData)
    };

    /** One learned mapping: a controller drives a processor attribute or, with a macro index
        of 0 or more, a macro slot of the root container. Two mappings are equal when they have
        the same processor and attribute. */
    struct AutomationData : public RestorableObject
    {
        AutomationData() = default;
        AutomationData (const AutomationData&) = default;
        AutomationData& operator= (const AutomationData&) = default;
        ~AutomationData() override = default;

        bool operator== (const AutomationData& other) const noexcept
        {
            return processor.get() == other.processor.get() && attribute == other.attribute;
        }

        /** A "Controller" tree (see the handler's export). */
        juce::ValueTree exportAsValueTree() const override;

        /** Reads a "Controller" tree; the processor is searched in the tree of mc. The attribute
            name is looked up in the processor's own attribute list (a script processor's is its
            controls). The swept range is held inside the target's range, the full range is the
            target's (never the stored one); a range that cannot be held is replaced by the full
            range, and the console of mc says why. */
        void restoreFromValueTree (const juce::ValueTree& v) override;

        MainController* mc = nullptr;
        juce::WeakReference<Processor> processor;
        int attribute = -1;
        /** The stored "Attribute" text when it named no attribute of the processor: saved again
            as it came, so that a state is not changed by being passed through. */
        juce::String unresolvedAttribute;
        juce::NormalisableRange<double> parameterRange;
        juce::NormalisableRange<double> fullRange;
        float lastValue = -1.0f;
        int macroIndex = -1;
        int ccNumber = -1;
        bool inverted = false;
        bool used = false;
    };

    static constexpr int numControllers = 128;

    explicit MidiControllerAutomationHandler (MainController& mc);
    ~MidiControllerAutomationHandler() override;

    /** The "MidiAutomation" tree: one "Controller" child per mapping in use whose processor lives. */
    juce::ValueTree exportAsValueTree() const override;

    /** Replaces the mappings by those of a "MidiAutomation" tree (another type changes nothing);
        a second child equal to an earlier one of the same controller is dropped. The new lists
        are built first and swapped in under the audio lock. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Forgets every mapping and any pending learning (swapped out under the audio lock). */
    void clear();

    /** The next controller message (any number) binds this attribute and acts at once. */
    void startLearning (Processor* p, int attributeIndex, juce::NormalisableRange<double> range, int macroIndex);
    void stopLearning();
    bool isLearningActive() const noexcept { return learningPending.load(); }
    bool isLearningActive (const Processor* p, int attributeIndex) const;

    /** Completes learning for a controller number (audio thread from the controller routine, or
        message thread for a binding chosen from the menu). */
    void assignLearnedController (int controllerNumber);

    /** Removes every mapping equal to (p, attributeIndex) from all lists. */
    void removeMapping (Processor* p, int attributeIndex, juce::NotificationType n);

    /** Adds a complete mapping for a controller number (marked in use). */
    void addMidiControlledParameter (int controllerNumber, const AutomationData& data);

    /** The lowest controller number with a mapping of (p, attributeIndex), or -1. */
    int getMidiControllerNumber (const Processor* p, int attributeIndex) const;
    int getNumMappings() const;
    /** Counting list by list from controller 0; a default mapping outside. */
    AutomationData getMappingAt (int index) const;

    /** Replace the range or the inverted flag of the mapping at index (counted as getMappingAt
        counts) inside its list, each as one whole value. The controller routine reads both while
        it holds the audio lock, so they are written under it: the callback only tries that lock,
        so it never waits, and it never sees half a range. A range with a bound that is not finite
        or a skew that is not above 0 is refused. False (nothing changed) outside the lists or for
        a refused range. Message thread. */
    bool setMappingRangeAt (int index, juce::NormalisableRange<double> range);
    bool setMappingInvertedAt (int index, bool shouldBeInverted);
    int getNumAssignments (int controllerNumber) const noexcept;

    bool isAnyControllerAssigned() const noexcept { return anyMappingActive.load(); }
    void refreshMappingsActive();

    /** Audio thread, inside the audio callback (which holds the audio lock): controller messages
        that reach a live mapping are applied and removed from the buffer; everything else keeps
        its order. No allocation, no lock. */
    void handleParameterData (juce::MidiBuffer& buffer) noexcept;

    MPEData& getMPEData() noexcept { return mpeData; }
    const MPEData& getMPEData() const noexcept { return mpeData; }

private:
    using MappingLists = std::array<juce::Array<AutomationData>, numControllers>;

    /** Room in every list for one more mapping, so that learning on the audio thread never
        allocates. Called under the audio lock on the message thread. */
    void reserveForLearning();

    /** The mapping at a flat index inside its list, or null; the caller holds the audio lock. */
    AutomationData* findMappingAt (int index) const noexcept;
    void postChangeMessage();

    MainController& mc;
    std::atomic<bool> anyMappingActive { false };
    std::atomic<bool> learningPending { false };
    AutomationData pending;
    std::unique_ptr<MappingLists> lists;
    juce::MidiBuffer scratchBuffer;
    MPEData mpeData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllerAutomationHandler)
};
} // namespace ovra
