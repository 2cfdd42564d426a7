#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace ovra
{
class MainController;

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

    explicit MidiControllerAutomationHandler (MainController& mc);
    ~MidiControllerAutomationHandler();

    /** The "MidiAutomation" tree of the learned controllers. */
    juce::ValueTree exportAsValueTree() const;
    void restoreFromValueTree (const juce::ValueTree& v);

    /** Forgets every learned controller. */
    void clear();

    MPEData& getMPEData() noexcept { return mpeData; }
    const MPEData& getMPEData() const noexcept { return mpeData; }

private:
    MainController& mc;
    MPEData mpeData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiControllerAutomationHandler)
};
} // namespace ovra
