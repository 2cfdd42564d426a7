#include "ui/floating_tiles/StoredValueConversions.h"

#include "vq_core/notification/text/BoundedJson.h"

#include <cstring>

namespace ovra
{
namespace
{
/** The float sanitiser's rule, kept here because the interface layer sits below the DSP blocks:
    a biased exponent of 0 or 255 (zero, subnormal, infinite, NaN) gives +0. */
float sanitizedFloat (float f) noexcept
{
    juce::uint32 bits;
    std::memcpy (&bits, &f, sizeof (bits));
    const auto exponent = (bits >> 23) & 0xffu;
    return (exponent == 0 || exponent == 0xffu) ? 0.0f : f;
}

bool sameBits (double a, double b) noexcept
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}
} // namespace

const juce::Array<juce::Identifier>& numericPropertyIds()
{
    static const juce::Array<juce::Identifier> ids { "x", "y", "width", "height", "min", "max", "stepSize",
                                                     "middlePosition", "defaultValue", "numStrips", "scaleFactor",
                                                     "mouseSensitivity", "radioGroup", "fontSize", "FontSize",
                                                     "sliderAmount", "alpha", "offset", "scale", "borderSize",
                                                     "borderRadius" };
    return ids;
}

juce::var restoreStoredValue (const juce::var& storedValue, bool keepText)
{
    if (storedValue.isString())
    {
        const auto text = storedValue.toString();

        if (text.startsWith ("JSON"))
        {
            // The bounded reader: a stored value comes from a preset or host state anyone may write.
            juce::var parsed;
            return BoundedJson::parse (text.fromFirstOccurrenceOf ("JSON", false, false), parsed).wasOk() ? parsed : juce::var();
        }

        if (keepText)
            return storedValue;
    }

    return (double) (float) (double) storedValue;
}

void sanitizeNumericProperties (juce::ValueTree tree)
{
    const auto& ids = numericPropertyIds();

    // The ids first: a property set again below may move to the end of the list.
    juce::Array<juce::Identifier> found;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (const auto id = tree.getPropertyName (i); ids.contains (id))
            found.add (id);

    for (const auto& id : found)
    {
        const auto stored = tree.getProperty (id);
        const float single = (float) (double) stored;
        const double cleaned = (double) sanitizedFloat (single);

        if (stored.isDouble() && sameBits ((double) stored, cleaned))
            continue;

        // A double that single precision holds as a normal number stays as it is: narrowing it
        // would change a restored tree (0.01 would come back as 0.009999999776...), and a state
        // restored and saved again would no longer be the state the host gave.
        if (stored.isDouble() && cleaned != 0.0)
            continue;

        // A tree ignores a new value that var equality takes for the old one (doubles compare
        // with a tolerance, so a subnormal reads as 0): that one must go before it is set.
        if (stored == juce::var (cleaned))
            tree.removeProperty (id, nullptr);

        tree.setProperty (id, cleaned, nullptr);
    }

    for (auto child : tree)
        sanitizeNumericProperties (child);
}
} // namespace ovra
