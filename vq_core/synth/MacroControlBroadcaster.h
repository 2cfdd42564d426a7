#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>

namespace ovra
{

class MainController;
class ModulatorSynthChain;
class Processor;

/** The eight macro controls of the root container: named values from 0 to 127, each with a list
    of connected processor parameters that follow it through their own range and inversion.
    Stored as the "macro_controls" child of the root's state.

    Threads: connections are made and removed on the message thread or a loading thread; every
    change of a connection list happens under the main controller's audio lock, so that the audio
    thread (which renders under that lock) can walk the lists in setValue without a lock of its
    own. setValue takes no lock and allocates nothing; it runs on the audio thread (learned
    controllers, the macro modulation source) or on the thread that changes the connections. The
    eight slots live as long as the broadcaster: loading rebuilds their contents in place. */
class MacroControlBroadcaster
{
public:
    static constexpr int numMacros = 8;

    /** Told when a parameter is connected to or removed from a macro. */
    class MacroConnectionListener
    {
    public:
        virtual ~MacroConnectionListener();
        virtual void macroConnectionChanged (int macroIndex, Processor* p, int parameterIndex, bool wasAdded) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (MacroConnectionListener)
    };

    /** One connection of a macro to a processor attribute. */
    class MacroControlledParameterData
    {
    public:
        MacroControlledParameterData (Processor* p, int parameterIndex, const juce::String& parameterName,
                                      juce::NormalisableRange<double> range, bool readOnly = true);

        /** Reads a "controlled_parameter" element; the processor is found by id below root and the
            index re-pointed by name when the stored index names another attribute. */
        MacroControlledParameterData (const juce::XmlElement& e, Processor* root);

        const juce::String& getProcessorId() const noexcept { return processorId; }
        int getParameter() const noexcept { return parameterIndex; }
        const juce::String& getParameterName() const noexcept { return parameterName; }
        Processor* getProcessor() const noexcept;
        const juce::NormalisableRange<double>& getParameterRange() const noexcept { return parameterRange; }
        const juce::NormalisableRange<double>& getMacroRange() const noexcept { return macroRange; }
        bool isInverted() const noexcept { return inverted; }
        bool isReadOnly() const noexcept { return readOnly; }

        /** Message thread; under the audio lock, since the audio thread may be applying the
            connection. */
        void setRangeStart (double v);
        void setRangeEnd (double v);

        /** Both bounds of the macro range in one step (interval and skew stay), so that a macro
            applied meanwhile sees the old range or the new one, never one bound of each. */
        void setRange (double start, double end);
        void setInverted (bool v);
        void setReadOnly (bool v);

        /** The value a macro proportion (0..1) sends to the attribute. */
        float getParameterValue (double normalizedMacroValue) const noexcept;

        /** Sends that value to the processor (without notification) and, for a read-only
            connection, queues the processor's change message. Any thread, no allocation. */
        void setAttribute (double normalizedMacroValue) const noexcept;

        std::unique_ptr<juce::XmlElement> exportAsXml() const;

    private:
        juce::String processorId;
        int parameterIndex = -1;
        juce::String parameterName;
        juce::WeakReference<Processor> processor;
        juce::NormalisableRange<double> parameterRange;
        juce::NormalisableRange<double> macroRange;
        bool inverted = false;
        bool readOnly = true;

        JUCE_DECLARE_WEAK_REFERENCEABLE (MacroControlledParameterData)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroControlledParameterData)
    };

    /** One macro slot. */
    class MacroControlData
    {
    public:
        MacroControlData (int index, MacroControlBroadcaster* parent);
        virtual ~MacroControlData();

        /** Stores the value (0 to 127, not clamped) and drives every connected parameter. No lock,
            no allocation. */
        void setValue (float newValue) noexcept;
        float getCurrentValue() const noexcept { return currentValue.load (std::memory_order_relaxed); }

        int getMacroIndex() const noexcept { return macroIndex; }

        void setMacroName (const juce::String& newName) { macroName = newName; }
        const juce::String& getMacroName() const noexcept { return macroName; }

        void setMidiController (int number) noexcept { midiController = number; }
        int getMidiController() const noexcept { return midiController; }

        /** Appends a connection (ranges = range, not inverted, read-only) and tells the listeners. */
        void addParameter (Processor* p, int parameterIndex, const juce::String& parameterName,
                           juce::NormalisableRange<double> range, bool readOnly = true);

        /** Removes connection index (nothing outside the list) and tells the listeners. */
        void removeParameter (int index);

        /** Removes the first connection with that parameter name (and, when given, processor). */
        void removeParameter (const juce::String& parameterName, const Processor* p = nullptr);

        /** Removes every connection to p, telling the listeners of each. */
        void removeAllParametersWithProcessor (Processor* p);

        bool hasParameter (const Processor* p, int parameterIndex) const;
        /** Index of the first connection with p and parameterIndex, or -1. */
        int indexOfParameter (const Processor* p, int parameterIndex) const;
        bool isDanglingParameter (int index) const;

        int getNumParameters() const noexcept { return parameters.size(); }
        /** Null outside the list. */
        MacroControlledParameterData* getParameter (int index) const noexcept { return parameters[index]; }

        /** Default name, all connections removed, value 0, no MIDI controller. */
        void clearData();

        std::unique_ptr<juce::XmlElement> exportAsXml() const;

        /** Replaces name, controller, value and connections from a "macro" element. */
        void restoreFromXml (const juce::XmlElement& e, Processor* root);

        MacroControlBroadcaster* getParent() const noexcept { return parent; }

    private:
        void removeAt (int index, bool postProcessorMessage);

        MacroControlBroadcaster* const parent;
        const int macroIndex;
        juce::String macroName;
        std::atomic<float> currentValue { 0.0f };
        int midiController = -1;
        juce::OwnedArray<MacroControlledParameterData> parameters;

        JUCE_DECLARE_WEAK_REFERENCEABLE (MacroControlData)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroControlData)
    };

    explicit MacroControlBroadcaster (ModulatorSynthChain* rootChain);
    virtual ~MacroControlBroadcaster();

    /** The slot of an index, or null outside 0..7. */
    MacroControlData* getMacroControlData (int index) noexcept;
    const MacroControlData* getMacroControlData (int index) const noexcept;

    /** The first macro with a connection to (p, parameterIndex), or -1. */
    int getMacroControlIndexForProcessorParameter (const Processor* p, int parameterIndex) const;

    /** Connects a parameter of the processor with that id (searched below the root) to a macro,
        removing the same parameter from any other macro first. */
    void addControlledParameter (int macroIndex, const juce::String& processorId, int parameterIndex,
                                 const juce::String& parameterName, juce::NormalisableRange<double> range,
                                 bool readOnly = true);

    /** Sets a macro value; asynchronous notifications post the root's change message, dontSend
        and sendNotificationSync post none. Other indices change nothing. */
    void setMacroControl (int index, float value, juce::NotificationType n = juce::sendNotificationAsync) noexcept;

    /** Appends the "macro_controls" child to the tree. */
    void saveMacrosToValueTree (juce::ValueTree& parentTree) const;

    /** Rebuilds all macros from the "macro_controls" child (only when it has exactly eight
        entries), then applies the stored values when asked. */
    void loadMacrosFromValueTree (const juce::ValueTree& parentTree, bool loadMacroValues = true);

    /** Sets only the values, from as many entries as there are (up to eight). */
    void loadMacroValuesFromValueTree (const juce::ValueTree& parentTree);

    void clearData (int macroIndex);
    void clearAllMacroControls();

    /** Removes the processor's connections from every macro and posts the root's change message.
        Called when a processor goes. */
    void processorWasDeleted (Processor* p);

    /** Removes p from the macros of every broadcaster of mc (the processor destructor calls it). */
    static void processorIsBeingDestroyed (MainController& mc, Processor& p);

    void addMacroConnectionListener (MacroConnectionListener* l);
    void removeMacroConnectionListener (MacroConnectionListener* l);

    /** Calls every live listener now, on the calling thread. */
    void sendMacroConnectionChangeMessage (int macroIndex, Processor* p, int parameterIndex, bool wasAdded);

    /** Reports every current connection to the listeners later, on the message thread. */
    void sendMacroConnectionChangeMessageForAll (bool wasAdded);

    ModulatorSynthChain* getRootChain() const noexcept { return rootChain; }

private:
    friend class MacroControlData;

    /** Queues the root container's change message (safe on the audio thread). */
    void postRootChangeMessage() const noexcept;
    Processor* getRootProcessor() const noexcept;

    ModulatorSynthChain* const rootChain;
    juce::Array<juce::WeakReference<MacroConnectionListener>> listeners;
    std::array<std::unique_ptr<MacroControlData>, numMacros> macros;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MacroControlBroadcaster)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroControlBroadcaster)
};

} // namespace ovra
