#include "settings/ToggleButtonListPropertyComponent.h"
#include "vq_core/util/OutsideText.h"

#include <cmath>

namespace ovra
{
ToggleButtonListPropertyComponent::ToggleButtonListPropertyComponent (const juce::String& rowName, const juce::Value& v,
                                                                      const juce::StringArray& names)
    : juce::PropertyComponent (rowName, 25), list (names, this), value (v), itemNames (names)
{
    readValue();
    addAndMakeVisible (list);
    setPreferredHeight (list.getHeight());
    value.addListener (this);
    refresh();
}

ToggleButtonListPropertyComponent::~ToggleButtonListPropertyComponent()
{
    value.removeListener (this);
}

void ToggleButtonListPropertyComponent::readValue()
{
    const auto v = value.getValue();

    // A stored value comes from a file: a number that no 64-bit integer holds (NaN, infinities,
    // 1e30, a text of twenty digits) is an empty set rather than an undefined conversion.
    if (v.isDouble() || v.isString())
    {
        const auto d = v.isDouble() ? (double) v : OutsideText::toDouble (v.toString());

        if (! std::isfinite (d) || std::abs (d) >= 9.2e18)
        {
            bits = {};
            return;
        }

        // BigInteger keeps a negative number as its magnitude with the sign as a mark.
        bits = juce::BigInteger (v.isDouble() ? (juce::int64) d : v.toString().getLargeIntValue());
        return;
    }

    bits = juce::BigInteger ((juce::int64) v);
}

void ToggleButtonListPropertyComponent::refresh()
{
    readValue();

    for (int i = 0; i < list.getNumButtons(); ++i)
        list.setValue (i, bits[i]);
}

void ToggleButtonListPropertyComponent::toggleButtonWasClicked (ToggleButtonList*, int index, bool newState)
{
    if (index < 0)
        return;

    bits.setBit (index, newState);
    value.setValue (toStoredNumber (bits));
}

juce::int64 ToggleButtonListPropertyComponent::toStoredNumber (const juce::BigInteger& b)
{
    juce::int64 n = 0;

    for (int i = 0; i < 63; ++i)
        if (b[i])
            n |= (juce::int64) 1 << i;

    return b.isNegative() ? -n : n;
}
} // namespace ovra
