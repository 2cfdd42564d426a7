#pragma once

// Included by nodegraph/core/DspNetwork.h: every user of a network sees the nodes' parameters.
#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/core/NodeBase.h"
#include "nodegraph/core/RenderingLockMark.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_core/notification/valuetree/PropertyListener.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

namespace vennet
{
/** One parameter of a node: the link between its "Parameter" tree, the values that scripts, the
    editor, macro connections, modulation and host automation write, and the setter of the DSP
    object (or, for a macro parameter, of its connections) that receives (value + offset) *
    multiplier.

    Values are kept per voice (256 records once the owner is prepared in a polyphonic network, one
    before and in a network of one voice: only a polyphonic network's parameters hold the other
    255, since a network may hold thousands of parameters). A write on the message thread or while no voice renders reaches every record; a write
    while a voice renders reaches that voice's record only. Every record field is an atomic, so
    writes and reads on different threads never race; writes allocate nothing and take no lock.

    The setter is swapped (replaceCallback, message or script thread) under the network lock and
    handed over so that a caller on any other thread finishes with the old setter before it is
    freed: a value path never sees a half-replaced setter. */
class NodeBase::Parameter : public ovra::ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Parameter>;
    using Setter = std::function<void (double)>;

    /** The voice record. */
    struct ParameterValue
    {
        std::atomic<double> offset { 0.0 };
        std::atomic<double> multiplier { 1.0 };
        std::atomic<double> value { 0.0 };
        std::atomic<double> modValue { 0.0 };

        double get (const std::atomic<double>& f) const noexcept { return f.load (std::memory_order_relaxed); }
        double computeModValue() const noexcept { return combineModulation (get (value), get (offset), get (multiplier)); }
    };

    /** On a "Parameter" tree of the node; "Value" (0 when missing or not finite), held to the
        range, becomes record 0's value. The range is the tree's "MinValue" to "MaxValue" (either
        order), followed synchronously, within declaredRange (the range the DSP object declares;
        unbounded when not given): a stored bound may narrow the declared range, never widen it,
        and a bound the tree lacks or holds as no finite number is the declared one. Message or
        script thread. */
    Parameter (NodeBase* parent, const juce::ValueTree& data,
               juce::Range<double> declaredRange = { -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() });
    ~Parameter() override;

    juce::Identifier getObjectName() const override { return "Parameter"; }
    juce::String getDebugName() const override { return "Parameter"; }
    juce::String getDebugValue() const override { return juce::String (getValue()); }

    juce::String getId() const { return data.getProperty (PropertyIds::ID).toString(); }

    /** The base value of the current record. Any thread. */
    double getValue() const noexcept;
    /** (value + offset) * multiplier of the current record, held to the range: what the setter
        receives. Any thread. */
    double getModValue() const noexcept;

    // ------------------------------------------------------------------------------ writes (any thread, no allocation)

    /** Sets the base value. One record: the setter is called every time; all records: only for a
        record whose resulting value changed. False (nothing stored) when v is not finite. A
        finite value outside the range is held to it: the one place where scripts, stored trees,
        connections and host automation set a value. The console names a parameter held (here or
        in the result the setter receives) once, at the next message-loop turn when the write
        came from another thread, and again only after its range or modulation changed. */
    forcedinline bool storeVoiceValue (double v) noexcept
    {
        if (! std::isfinite (v))
            return false;

        if (const double held = holdToRange (v); held != v)
        {
            noteHeldValue (v);
            v = held;
        }

        write (&ParameterValue::value, v);
        return true;
    }

    /** The multiplicative term; the setter only where the resulting value changed. */
    forcedinline bool setMultiplier (double m) noexcept
    {
        // A term that is not finite gives a result that is not finite, which the write refuses.
        write (&ParameterValue::multiplier, m);
        return std::isfinite (m);
    }

    /** The additive term; the setter only where the resulting value changed. */
    forcedinline bool setOffset (double o) noexcept
    {
        // A term that is not finite gives a result that is not finite, which the write refuses.
        write (&ParameterValue::offset, o);
        return std::isfinite (o);
    }

    /** Offset 0 and multiplier 1 in every record (all 256 with a voice index), without
        recomputing or calling the setter: a connection that changes its operation starts from
        neutral modulation (and a hold it meets is named again). */
    void resetModulation() noexcept;

    /** The base value as the script method "setValueAndStoreAsync" sets it, then, unless the
        parameter is a modulation target, a deferred write of it into "Value" on the message
        thread, so that the network saves it. */
    void setValueAndStoreAsync (double v)
    {
        if (storeVoiceValue (v) && storeArmed.load() && storeUpdater.callback)
            storeUpdater.sendPooledChangeMessage();
    }

    // ------------------------------------------------------------------------------ setter

    /** Installs the setter (a no-op for an empty one) under the network lock; it is not called.
        Message or script thread, never from inside a setter. */
    void replaceCallback (const Setter& f);

    /** The same for any other callable of one double, which is kept as it is and called with the
        value itself (a std::function would take the value by reference, through memory, on
        every call). */
    template <typename F,
              typename = std::enable_if_t<! std::is_same_v<std::decay_t<F>, Setter> && std::is_invocable_v<std::decay_t<F>&, double>>>
    void replaceCallback (F&& f)
    {
        using T = std::decay_t<F>;

        if constexpr (std::is_pointer_v<T>)
            if (f == nullptr)
            {
                replaceCallback (Setter());
                return;
            }

        install (new SetterOf<T> (std::forward<F> (f)));
    }

    /** Calls the current setter with the current record's resulting value. */
    void callSetterWithCurrentValue() noexcept;

    // ------------------------------------------------------------------------------ preparing

    /** Points the records at the specs' voice index; records never written take record 0's
        state, so every voice starts from the stored value. Under the network lock. */
    void prepare (const PrepareSpecs& specs) noexcept;

    bool hasVoiceIndex() const noexcept { return values.getVoiceIndexSource() != nullptr; }

    /** The range values are held to (lowest <= highest). Any thread. */
    double getLowest() const noexcept { return lowest.load (std::memory_order_relaxed); }
    double getHighest() const noexcept { return highest.load (std::memory_order_relaxed); }

    /** The record of a voice (tests and the op-type reset read records by index); while the
        parameter holds one record, the others read as never written (value 0, no modulation). */
    const ParameterValue& getRecord (int voice) const noexcept { return values.read (voice); }

    // ------------------------------------------------------------------------------ connections

    /** Connects this parameter as the target of the described source: a modulation source gives
        its target object, a macro parameter its connection object (each the existing one when
        there is one); itself, a plain parameter and anything unresolvable give void, and a node
        that is not a modulation source, or a parameter that is no macro parameter, also a
        console line. */
    juce::var addConnectionFrom (const juce::var& description);

    /** The macro parameters of the enclosing containers (innermost first) that drive this one. */
    juce::Array<NodeContainer::MacroParameter*> getConnectedMacroParameters() const;

    juce::StringArray valueNames;
    juce::WeakReference<NodeBase> parent;
    juce::ValueTree data;

private:
    struct Wrapper;

    /** The setter as it is shared with callers on other threads, called through one function
        pointer. */
    struct SetterHolder
    {
        virtual ~SetterHolder() = default;
        void (*call) (SetterHolder*, double) = nullptr;
    };

    template <typename T>
    struct SetterOf final : SetterHolder
    {
        template <typename G>
        explicit SetterOf (G&& g) : f (std::forward<G> (g))
        {
            call = [] (SetterHolder* h, double v) { static_cast<SetterOf*> (h)->f (v); };
        }

        T f;
    };

    /** Swaps in fresh (owned from here on) under the network lock, then frees the old setter
        once no caller holds it. */
    void install (SetterHolder* fresh);

    /** Inlined: a connection's chain calls it for every value it hands on. */
    forcedinline void callSetter (double v) noexcept
    {
        // The renderer of the network holds the lock under which replaceCallback swaps the
        // setter, so the swap cannot happen during its call: it skips the two locked
        // instructions of the count, which were most of the cost of a value.
        if (RenderingLockMark::holdsLockOf (network))
        {
            callHeld (v);
            return;
        }

        // The counter tells replaceCallback that a caller may still use the setter it swaps out.
        activeCalls.fetch_add (1);
        callHeld (v);
        activeCalls.fetch_sub (1);
    }

    forcedinline void callHeld (double v) noexcept
    {
        if (auto* h = callback.load())
        {
            try
            {
                h->call (h, v);
            }
            catch (...)
            {
            }
        }
    }

    using Field = std::atomic<double> ParameterValue::*;

    /** (value + offset) * multiplier of r with x in place of field. */
    forcedinline static double resultWith (const ParameterValue& r, Field field, double x) noexcept
    {
        const double value = field == &ParameterValue::value ? x : r.get (r.value);
        const double offset = field == &ParameterValue::offset ? x : r.get (r.offset);
        const double multiplier = field == &ParameterValue::multiplier ? x : r.get (r.multiplier);
        return combineModulation (value, offset, multiplier);
    }

    /** Inlined for the parameter of one record, which every macro connection and modulation
        chain writes once per value it hands on; voice records take writeVoices. */
    forcedinline void write (Field field, double x) noexcept
    {
        if (values.getVoiceIndexSource() != nullptr)
            writeVoices (field, x);
        else
            writeRecord (values.single(), field, x);
    }

    /** The write of the one record a value reaches. A result that is not finite (a huge offset
        or multiplier, a NaN from a converter) is refused, so the record keeps its fields and its
        last result and no such value reaches the DSP object. The setter hears a changed result;
        a base value it hears every time (a refused one: the record's result again). Whether the
        record took x. */
    forcedinline bool writeRecord (ParameterValue& r, Field field, double x) noexcept
    {
        const double m = resultWith (r, field, x);

        if (! std::isfinite (m))
        {
            if (field == &ParameterValue::value)
                callSetter (handOver (r.computeModValue()));

            return false;
        }

        // A load and a store, not an exchange: that would be a locked instruction on every value,
        // and writers racing on one record may reach the setter in either order anyway.
        (r.*field).store (x, std::memory_order_relaxed);
        const double old = r.get (r.modValue);
        const double held = handOver (m);
        r.modValue.store (held, std::memory_order_relaxed);

        if (old != held || field == &ParameterValue::value)
            callSetter (held);

        return true;
    }

    /** The result a setter receives: m held to the range, whatever offset and multiplier made it
        (a hold is noted for the console). */
    forcedinline double handOver (double m) noexcept
    {
        const double held = holdToRange (m);

        if (held != m)
            noteHeldValue (m);

        return held;
    }

    void writeVoices (Field field, double x) noexcept;
    void writeStoredValue();
    void updateRange();

    double holdToRange (double v) const noexcept
    {
        return juce::jlimit (lowest.load (std::memory_order_relaxed), highest.load (std::memory_order_relaxed), v);
    }

    /** Keeps v, which the range held, for the console, unless a hold was named already. */
    void noteHeldValue (double v) noexcept;
    void reportHeldValue();

    /** The network of the parent node when the parameter was made, which replaceCallback locks
        while it lives; the pointer only compared, never followed. */
    const DspNetwork* const network;
    const juce::WeakReference<DspNetwork> lockingNetwork;
    const juce::Range<double> declared;
    std::atomic<double> lowest { -std::numeric_limits<double>::infinity() };
    std::atomic<double> highest { std::numeric_limits<double>::infinity() };
    /** The last value a write held to the range that the console has not named yet (NaN: none). */
    std::atomic<double> heldValue { std::numeric_limits<double>::quiet_NaN() };
    /** Set by the first hold: the console names a parameter once, not every value held; cleared
        when the range or the modulation changes. */
    std::atomic<bool> holdNoted { false };
    ovra::valuetree::PropertyListener treeListener;
    std::atomic<SetterHolder*> callback { nullptr };
    std::atomic<int> activeCalls { 0 };
    ovra::PooledCallback storeUpdater;
    std::atomic<bool> storeArmed { true };
    /** Record 0 inline, the other 255 (with their written flags) made once, the first time the
        parameter is prepared in a polyphonic network, and kept until it goes: a writer on
        another thread may still be inside them while the network prepares again. Chooses the
        record as PerVoiceData does. */
    class Records
    {
    public:
        static constexpr int numVoices = 256;

        Records() = default;
        ~Records() { delete others.load(); }

        /** Message thread, under the network lock; allocates the other records when given a
            source for the first time. */
        void prepare (const std::atomic<int>* source);
        const std::atomic<int>* getVoiceIndexSource() const noexcept { return voiceIndex.load (std::memory_order_acquire); }

        ParameterValue& get() noexcept { return (*this)[currentSlot()]; }
        /** Record 0 without choosing: the only one while there is no voice index source. */
        ParameterValue& single() noexcept { return first; }
        const ParameterValue& get() const noexcept { return (*this)[currentSlot()]; }
        bool isMonophonicOrInsideVoiceRendering() const noexcept;

        /** Every record in ascending order with a source set; record 0 alone without one. */
        template <typename F>
        void forEachSlot (F&& f)
        {
            auto* o = getVoiceIndexSource() != nullptr ? others.load (std::memory_order_acquire) : nullptr;
            f (first);

            if (o != nullptr)
                for (auto& r : o->records)
                    f (r);
        }

        ParameterValue& operator[] (int index) noexcept;
        const ParameterValue& operator[] (int index) const noexcept { return const_cast<Records&> (*this)[index]; }

        /** As operator[], but a record not made yet reads as a fresh one. */
        const ParameterValue& read (int index) const noexcept;

        /** Whether a single-record write reached that record since it was made (record 0: always
            false, it is the one the others start from). */
        bool wasWritten (int index) const noexcept;
        void markWritten (const ParameterValue& r) noexcept;

    private:
        struct Others
        {
            std::array<ParameterValue, numVoices - 1> records;
            std::array<std::atomic<bool>, numVoices - 1> written {};
        };

        int currentSlot() const noexcept;

        ParameterValue first;
        std::atomic<Others*> others { nullptr };
        std::atomic<const std::atomic<int>*> voiceIndex { nullptr };
    };

    Records values;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Parameter)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Parameter)
};

/** True when the connection tree's "NodeId" is the ID of the parameter's node and its
    "ParameterId" the parameter's ID (exact texts). */
bool connectionMatchesTarget (NodeBase::Parameter* p, const juce::ValueTree& connectionTree);

/** The description a drag of a parameter carries: { ModulationTarget, ID, ParameterId }. */
juce::var createConnectionDragDescription (const juce::String& nodeId, const juce::String& parameterId, bool isModulationSource);

/** Text form: the part before the first "." (all of it without one); object form: "ID". */
juce::String getNodeIdFromDescription (const juce::var& description);

/** Text form: the part after the first "." (empty without one); object form: "ParameterId". */
juce::String getParameterIdFromDescription (const juce::var& description);

/** The "Parameter" tree of the described macro parameter under its container's "Parameters"
    (made when missing); invalid when the node is not a container. */
juce::ValueTree findMacroParameterTreeForDescription (NodeBase* node, const juce::var& description);
} // namespace vennet
