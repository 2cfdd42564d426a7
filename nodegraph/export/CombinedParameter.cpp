/*
 * Merges three independently set inputs into one number and passes it to a callback. Each input
 * stores its raw value in its own atomic and calls send, which runs all three through their
 * converters and ranges again. Those converters and ranges are plain fields read without a lock,
 * so configuration must be finished before other threads set inputs.
 */
#include "nodegraph/export/CombinedParameter.h"

#include "nodegraph/parameters/ParameterData.h"

namespace vennet
{
namespace
{
const juce::Identifier setValueId ("SetValue");
const juce::Identifier multiplyId ("Multiply");
const juce::Identifier addId ("Add");
} // namespace

CombinedParameter::CombinedParameter (std::function<void (double)> f, const juce::String& id_, double defaultValue)
    : callback (std::move (f)), id (id_), value (defaultValue)
{
}

CombinedParameter::Op* CombinedParameter::findOp (const juce::Identifier& opType) noexcept
{
    // Dropping const is allowed because this overload runs on a non-const object.
    return const_cast<Op*> (static_cast<const CombinedParameter*> (this)->findOp (opType));
}

const CombinedParameter::Op* CombinedParameter::findOp (const juce::Identifier& opType) const noexcept
{
    if (opType == setValueId)
        return &setValueOp;

    if (opType == multiplyId)
        return &multiplyOp;

    if (opType == addId)
        return &addOp;

    return nullptr;
}

void CombinedParameter::setRangeForOpType (const juce::Identifier& opType, juce::NormalisableRange<double> range)
{
    if (auto* op = findOp (opType))
    {
        op->range = range;
        // An op with a neutral range skips the mapping and also its clamp, so an input of 3.0
        // passes through whole.
        op->ranged = ! isNeutralRange (range);
    }
}

void CombinedParameter::addConversion (const juce::Identifier& converterId, const juce::Identifier& opType)
{
    if (auto* op = findOp (opType))
        op->converter = getConverterFunction (converterId);
}

const juce::NormalisableRange<double>& CombinedParameter::getRange (const juce::Identifier& opType) const noexcept
{
    const auto* op = findOp (opType);
    return (op != nullptr ? op : &setValueOp)->range;
}

bool CombinedParameter::isRanged (const juce::Identifier& opType) const noexcept
{
    const auto* op = findOp (opType);
    return (op != nullptr ? op : &setValueOp)->ranged;
}

// The converter runs first, so its result is what gets limited to 0..1. With a range of 0 to 10
// and skew 1, 0.5 becomes 5 and 1.7 becomes 10.
double CombinedParameter::Op::apply (double v) const noexcept
{
    if (converter)
        v = converter (v);

    if (ranged)
        v = range.convertFrom0to1 (juce::jlimit (0.0, 1.0, v));

    return v;
}

double CombinedParameter::getCombinedValue() const noexcept
{
    const auto a = setValueOp.apply (value.load (std::memory_order_relaxed));
    const auto b = multiplyOp.apply (multiplier.load (std::memory_order_relaxed));
    const auto c = addOp.apply (offset.load (std::memory_order_relaxed));
    // The offset goes in before the multiplier: value 0.5, offset 0.25 and multiplier 2 give 1.5.
    return combineModulation (a, c, b);
}

void CombinedParameter::send() const noexcept
{
    // A connection to a parameter no inner node has shares the "undefined" entry, which has no
    // callback: its values go nowhere.
    if (callback)
        callback (getCombinedValue());
}

void CombinedParameter::SetValue (double v) noexcept
{
    value.store (v, std::memory_order_relaxed);
    send();
}

void CombinedParameter::Multiply (double v) noexcept
{
    multiplier.store (v, std::memory_order_relaxed);
    send();
}

void CombinedParameter::Add (double v) noexcept
{
    offset.store (v, std::memory_order_relaxed);
    send();
}
} // namespace vennet
