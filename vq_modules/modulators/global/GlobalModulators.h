#pragma once

#include "vq_core/chains/Chain.h"
#include "vq_core/data/MidiTable.h"
#include "vq_core/modulation/TimeVariantModulator.h"
#include "vq_core/modulation/VoiceStartModulator.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_modules/modulators/global/GlobalModulatorStore.h"

#include <atomic>

namespace ovra
{

/** The connection part of the three global modulators: a modulator that takes its values from a
    source modulator inside a global modulator container instead of computing them, with its own
    128-entry table and inversion. The connection is the text "<container id>:<modulator id>".

    Threads: connecting, attributes and state on the message thread (connect hands the audio
    side over under the audio lock); the value paths of the kinds run on the audio thread and
    read the container's store, which the container filled earlier in the same callback. */
class GlobalModulator : public LookupTableProcessor,
                        public Chain::Handler::Listener
{
public:
    enum ModulatorType
    {
        VoiceStart = 0,
        TimeVariant,
        StaticTimeVariant
    };

    enum AttributeIndex
    {
        UseTable = 0,
        Inverted,
        numAttributes
    };

    static constexpr int tableSize = 128;

    /** Registers with the chain of every container of the tree. */
    explicit GlobalModulator (Modulator& self);
    ~GlobalModulator() override;

    Table* getTable (int) override { return &table; }
    int getNumTables() const override { return 1; }

    virtual ModulatorType getModulatorType() const = 0;

    /** A container's chain changed: the modulator only tells its editors (no reconnection). */
    void processorChanged (Chain::Handler::EventType, Processor*) override;

    /** Connects to "<container id>:<modulator id>". An empty text, or one naming no container of
        the tree, leaves the connection as it is; a text with only the container id sets the
        container but no source, so the modulator is not connected. */
    void connectToGlobalModulator (const juce::String& connection);

    bool isConnected() const;
    Processor* getConnectedContainer() const;
    Modulator* getSourceModulator() const;

    /** "<container id>:<modulator id>" while connected, otherwise empty. */
    juce::String getConnectionText() const;

    bool isUsingTable() const noexcept { return useTable.load (std::memory_order_relaxed); }
    bool isInverted() const noexcept { return inverted.load (std::memory_order_relaxed); }

protected:
    /** "UseTable" turns on for any value but 0, or (useTableAboveHalf) only above 0.5. */
    void setGlobalAttribute (int index, float value, bool useTableAboveHalf) noexcept;
    float getGlobalAttribute (int index) const noexcept;

    void exportGlobalProperties (juce::ValueTree& v) const;
    void restoreGlobalProperties (const juce::ValueTree& v);

    // Audio thread.
    bool isConnectedForAudio() const noexcept { return store != nullptr && store->contains (sourceSerial); }

    /** The table (read at int (v * 127), clamped to the table) and the inversion. */
    float shapeValue (float v, float& tablePosition) const noexcept;

    /** shapeValue, and the table's ruler moved to the index read. */
    float shapeStartValue (float v) noexcept;

    GlobalModulatorStore::Ptr store;
    juce::uint32 sourceSerial = 0;

private:
    Modulator& self;
    MidiTable table;
    // Created with the table, so that the first ruler report on the audio thread finds the
    // table's weak-reference anchor in place instead of allocating it.
    juce::WeakReference<Table> tableReference { &table };
    std::atomic<bool> useTable { false };
    std::atomic<bool> inverted { false };

    juce::WeakReference<Processor> container;
    juce::WeakReference<Processor> source;
    juce::Array<juce::WeakReference<Processor>> watchedContainers;

    JUCE_DECLARE_NON_COPYABLE (GlobalModulator)
};

/** What the three kinds share over their modulator base: the two attributes ("UseTable" turning
    on for any value but 0, or with useTableAboveHalf only above 0.5), no children, and the
    stored state of the base followed by the connection's keys. */
template <class ModulatorBase>
class GlobalModulatorKind : public ModulatorBase,
                            public GlobalModulator
{
public:
    template <typename... BaseArguments>
    GlobalModulatorKind (bool tableAboveHalf, Modulation::Mode m, BaseArguments... arguments)
        : Modulation (m),
          ModulatorBase (arguments..., m),
          GlobalModulator (static_cast<Modulator&> (*this)),
          useTableAboveHalf (tableAboveHalf)
    {
        this->parameterNames.add ("UseTable");
        this->parameterNames.add ("Inverted");
    }

    float getAttribute (int index) const override { return getGlobalAttribute (index); }
    void applyInternalAttribute (int index, float v) override { setGlobalAttribute (index, v, useTableAboveHalf); }
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    juce::ValueTree exportAsValueTree() const override
    {
        auto v = ModulatorBase::exportAsValueTree();
        exportGlobalProperties (v);
        return v;
    }

    void restoreFromValueTree (const juce::ValueTree& v) override
    {
        ModulatorBase::restoreFromValueTree (v);

        if (! this->restoreWasRefused())
            restoreGlobalProperties (v);
    }

private:
    const bool useTableAboveHalf;
};

/** A voice-start modulator that gives, at each note-on, the value a voice-start source of the
    container computed at the container's latest note-on of that note number. */
class GlobalVoiceStartModulator : public GlobalModulatorKind<VoiceStartModulator>
{
public:
    GlobalVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
        : Modulation (m), GlobalModulatorKind<VoiceStartModulator> (false, m, mc, id, numVoices) {}

    static juce::Identifier getClassType() { return "GlobalVoiceStartModulator"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Global Voice Start Modulator"; }
    juce::String getDescription() const override { return "A modulator that connects to a global VoiceStartModulator (eg. Velocity)."; }
    ModulatorType getModulatorType() const override { return VoiceStart; }

    float computeVoiceStartValue (const OvraEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalVoiceStartModulator)
};

/** A voice-start modulator that gives, at each note-on, the last value of a time-variant source
    of the container. */
class GlobalStaticTimeVariantModulator : public GlobalModulatorKind<VoiceStartModulator>
{
public:
    GlobalStaticTimeVariantModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
        : Modulation (m), GlobalModulatorKind<VoiceStartModulator> (true, m, mc, id, numVoices) {}

    static juce::Identifier getClassType() { return "GlobalStaticTimeVariantModulator"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Global Static Time Variant Modulator"; }
    juce::String getDescription() const override { return "A voice start modulator that connects to a global TimeVariantModulator (eg. LFO)."; }
    ModulatorType getModulatorType() const override { return StaticTimeVariant; }

    float computeVoiceStartValue (const OvraEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalStaticTimeVariantModulator)
};

/** A time-variant modulator that copies, value for value, the block the container stored for a
    time-variant source in the same callback. */
class GlobalTimeVariantModulator : public GlobalModulatorKind<TimeVariantModulator>
{
public:
    GlobalTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
        : Modulation (m), GlobalModulatorKind<TimeVariantModulator> (false, m, mc, id) {}

    static juce::Identifier getClassType() { return "GlobalTimeVariantModulator"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Global Time Variant Modulator"; }
    juce::String getDescription() const override { return "A modulator that connects to a global TimeVariantModulator (eg. LFO)."; }
    ModulatorType getModulatorType() const override { return TimeVariant; }

    void handleEvent (const OvraEvent&) override {}
    void computeBlock (int startIndex, int numValues) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalTimeVariantModulator)
};

} // namespace ovra
