#pragma once

#include "jit/scopes/DebugHandlers.h"
#include "nodegraph/parameters/ConnectionBase.h"
#include "vq_core/notification/valuetree/ChildListener.h"
#include "vq_core/notification/valuetree/PropertyListener.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace tumo
{
class JitExpression;
}

namespace vennet
{
/** A node whose DSP object produces a control signal and pushes every new value into parameters
    of other nodes of its network: one ModulationTarget per child of its "ModulationTargets" tree,
    each mapping the value through its range, inversion or expression and applying it to its
    parameter by its operation. While something displays it (the editor's plotter,
    "writeModulationSignal"), the signal is also recorded in a history of 32768 values per second
    whatever the sample rate, as long as that display asks for (two seconds for both).

    Threads: the target list changes only on the thread that edits the tree, and only under the
    network lock, so an emit inside a (try-locked) render never sees it half changed. The history
    is allocated the first time a display of a modulation source asks for it (no other node
    records or shows one; a source nobody displays holds none, and a network of thousands of them
    prepares without clearing any) and only cleared by later prepares; its one writer (the audio
    thread) and its readers (message thread) exclude each other through a flag that neither
    waits on: a write that finds a reader copying skips that block's history (never the targets),
    a reader that finds a write in progress copies nothing. */
class ModulationSourceNode : public NodeBase,
                             public tumo::jit::DebugHandler
{
public:
    class ModulationTarget;

    /** The history a display asks for by default: two seconds. */
    static constexpr int historySize = 65536;
    /** The most a display may ask for: 32 seconds. */
    static constexpr int maximumHistorySize = 1 << 20;
    static constexpr double historyValuesPerSecond = 32768.0;

    /** The ring buffer of the recorded signal: oldest value at writeIndex. */
    struct SignalHistory
    {
        enum Access : juce::uint8
        {
            free = 0,
            writing = 1,
            reading = 2
        };

        /** Who is inside: free, the writer or a reader. Taken by compare-and-swap from free only. */
        explicit SignalHistory (int numValues) : size (numValues) { data.calloc ((size_t) numValues); }

        std::atomic<juce::uint8> busy { free };
        int numNew = 0;
        int writeIndex = 0;
        const int size;
        juce::HeapBlock<float> data;
    };

    /** The reader's mark: while it lives the history is held for reading, and a write that meets
        it skips its block's history. Invalid (nothing held) without history or while a write or
        another read is in progress. Message thread. */
    class ScopedHistoryRead
    {
    public:
        explicit ScopedHistoryRead (const ModulationSourceNode& source) noexcept;
        ~ScopedHistoryRead();

        bool isValid() const noexcept { return history != nullptr; }
        const SignalHistory* operator->() const noexcept { return history; }
        /** Values written since the last copy, set back to 0. */
        int takeNumNew() noexcept;

    private:
        SignalHistory* history = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ScopedHistoryRead)
    };

    ModulationSourceNode (DspNetwork* network, const juce::ValueTree& data);
    ~ModulationSourceNode() override;

    /** The "ModulationTargets" child, appended through the undo manager when missing. */
    juce::ValueTree getOrCreateModulationTargetTree();

    /** Clears the history when a display asked for one, sets the history rate for a positive
        sample rate, then checks the targets. Under the network lock; allocates nothing. */
    void prepare (PrepareSpecs specs) override;

    /** The node's class, wrapped in "wrap::mod<...>" while it has targets. */
    juce::String getCppClass (bool isOuterClass) override;

    /** Records v for numSamples samples (numSamples 0: a value outside block processing, not
        recorded) and hands it to every target. A value that is not a finite number goes nowhere.
        Audio thread (or the thread that holds the network lock); allocates nothing. */
    void emitModulationValue (double v, int numSamples) noexcept;

    /** True (the default): emitted values are normalised and each target maps them through its
        range; false: they are applied as they are. */
    void setScaleModulationValue (bool shouldScale) noexcept { scaleModulationValue.store (shouldScale); }
    bool shouldScaleModulationValue() const noexcept { return scaleModulationValue.load(); }

    /** Makes p a target (once: the target of p is returned when there is one) and gives the
        target as an object value; void when none was built. Message or script thread. */
    juce::var addModulationTarget (NodeBase::Parameter* p);

    /** A display asks for numValues of history (held to 1 ... maximumHistorySize): made at the
        first request of a modulation source, recording from then on; later requests keep the
        history made (a reader may hold it at any time). Message thread. */
    void requestHistory (int numValues = historySize);

    /** The display's copy: asks for a history of b's length (see requestHistory), then copies
        it, oldest first, into channel 0 of b and returns the number of values written since the
        last copy; 0 without history, while a write is in progress, or for a buffer shorter than
        the history. Message thread. */
    int fillAnalysisBuffer (juce::AudioBuffer<float>& b);

    /** Drops the targets whose node and parameter cannot be found (their trees stay). Nothing
        before the first prepare. Message or script thread. */
    void checkTargets();

    /** True for node types whose object emits a modulation signal: the editor offers only those
        as sources. */
    virtual bool isModulationSource() const { return false; }

    int getNumModulationTargets() const noexcept { return targets.size(); }
    ModulationTarget* getModulationTarget (int index) const noexcept;

    double getHistoryRate() const noexcept { return historyRate.load(); }
    bool isPrepared() const noexcept { return prepared.load(); }
    /** The history's write position (tests); -1 without history. */
    int getHistoryWriteIndex() const noexcept;

    /** Expression compile messages are not shown. */
    void logMessage (const juce::String&) override {}

private:
    void targetAddedOrRemoved (juce::ValueTree child, bool wasAdded);
    void removeTarget (int index);
    bool shouldRecordHistory() const noexcept;
    void writeHistory (SignalHistory& h, float v, int numSamples) noexcept;

    std::atomic<double> historyRate { 1.0 };
    std::atomic<bool> prepared { false };
    std::atomic<bool> scaleModulationValue { true };
    std::atomic<SignalHistory*> history { nullptr };
    const bool polyphonicNetwork;
    std::atomic<const std::atomic<int>*> voiceIndex { nullptr };
    ovra::valuetree::ChildListener targetListener;
    juce::ReferenceCountedArray<ModulationTarget> targets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationSourceNode)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationSourceNode)
};

/** One "ModulationTarget" tree of a source: the parameter it drives, with "Enabled", its range
    (read when the target is made, so the first value the source emits is already scaled, then
    followed asynchronously on the message thread), its operation and an optional expression that
    replaces inversion and range.

    What the audio thread reads (range, inversion, operation, "Enabled", the parameter and the
    expression) is a copy kept under expressionLock, written on the editing thread only inside that
    lock; a replaced expression or parameter is released after the lock, never on the audio
    thread. */
class ModulationSourceNode::ModulationTarget : public ConnectionBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ModulationTarget>;

    ModulationTarget (ModulationSourceNode* parent, const juce::ValueTree& data);
    ~ModulationTarget() override;

    double getLastValue() const override { return 0.0; }
    bool isModulationConnection() const override { return true; }

    /** Looks up the node and parameter the tree names (disabling the target when the node is
        outside the signal path and not being moved); false leaves the parameter as it was. */
    bool findTarget();

    /** Compiles the text and swaps it in; an empty text removes the expression, a text that does
        not compile keeps the one in force. */
    void updateExpression (const juce::String& text);

    /** Applies an already mapped value by the operation when enabled and bound. */
    void applyValue (double v) noexcept;

    /** The emit step of one target: the value (clamped when scaled) through the expression, or
        through inversion and range when scaled, then applied. Audio thread. */
    void processValue (double v, bool scaled) noexcept;

    bool isActive() const { return active.get(); }
    bool hasExpression() const;

private:
    struct State
    {
        juce::NormalisableRange<double> range;
        bool inverted = false;
        int opType = SetValue;
        bool enabled = true;
        NodeBase::Parameter* parameter = nullptr;
    };

    void refreshState();
    /** Reads range and inversion from the tree (writing "Inverted"), then refreshes the copy. */
    void readRange();
    void applyLocked (double v) noexcept;

    ovra::valuetree::PropertyListener expressionListener;
    ovra::valuetree::PropertyListener rangeListener;
    ovra::valuetree::PropertyListener stateListener;
    juce::WeakReference<ModulationSourceNode> parent;
    juce::CachedValue<bool> active;
    juce::ReferenceCountedObjectPtr<tumo::JitExpression> expression;
    juce::SpinLock expressionLock;
    State state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationTarget)
};

/** The modulation source a connection description names: the node of the whole text, or, for a
    drag description with "ModulationTarget" set, the node of its "ID"; null when it is none. */
ModulationSourceNode* findModulationSourceForDescription (NodeBase* node, const juce::var& description);
} // namespace vennet
