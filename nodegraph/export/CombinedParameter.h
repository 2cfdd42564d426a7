#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace vennet
{
/** One target parameter of a compiled network that several connections drive at once: a SetValue
    input, a Multiply input and an Add input, each with its own range and converter, combined as the
    graph combines a parameter's value, offset and multiplier (combineModulation) for the target's
    callback. Made and configured while the compiled
    network builds its parameters (the thread that builds the node); the three inputs may then be
    set from any thread (also the audio thread): they store atomics and call the callback, with no
    lock and no allocation. */
class CombinedParameter
{
public:
    CombinedParameter (std::function<void (double)> callback, const juce::String& id, double defaultValue);

    /** Stores the range for "SetValue", "Multiply" or "Add" and sets that op's ranged flag when
        the range is not 0 to 1 with skew 1 (the interval does not matter); another op type changes
        nothing. */
    void setRangeForOpType (const juce::Identifier& opType, juce::NormalisableRange<double> range);

    /** Sets the converter of the op (getConverterFunction of the id); unknown op types are
        ignored. Building thread only. */
    void addConversion (const juce::Identifier& converterId, const juce::Identifier& opType);

    /** The three inputs; each sends the combined value. Any thread. */
    void SetValue (double v) noexcept;
    void Multiply (double v) noexcept;
    void Add (double v) noexcept;

    /** (value + offset) * multiplier, each input through its converter and, when ranged, mapped
        from 0..1 into its range. */
    double getCombinedValue() const noexcept;

    /** The op type's range and ranged flag (the SetValue ones for an unknown type). */
    const juce::NormalisableRange<double>& getRange (const juce::Identifier& opType) const noexcept;
    bool isRanged (const juce::Identifier& opType) const noexcept;

    std::function<void (double)> callback;
    juce::String id;

private:
    struct Op
    {
        juce::NormalisableRange<double> range { 0.0, 1.0 };
        std::function<double (double)> converter;
        bool ranged = false;

        double apply (double v) const noexcept;
    };

    /** The op of the type; null for another type. */
    Op* findOp (const juce::Identifier& opType) noexcept;
    const Op* findOp (const juce::Identifier& opType) const noexcept;

    /** Calls the callback with the combined value; an entry without callback is skipped. */
    void send() const noexcept;

    std::atomic<double> value { 0.0 };
    std::atomic<double> multiplier { 1.0 };
    std::atomic<double> offset { 0.0 };

    Op multiplyOp, setValueOp, addOp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CombinedParameter)
};
} // namespace vennet
