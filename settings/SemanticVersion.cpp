/*
 * Reads a three-part version text leniently: it is cut at the dots first, then each part is
 * reduced to its leading number.
 */
#include "settings/SemanticVersion.h"

namespace ovra
{
namespace
{
int leadingNumber (const juce::String& part)
{
    auto p = part.getCharPointer();

    while (*p == ' ' || *p == '\t')
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;

    while (*p >= '0' && *p <= '9')
    {
        // Clamped after each digit, so the 64-bit product cannot overflow however long the text
        // is.
        value = juce::jmin ((juce::int64) std::numeric_limits<int>::max(), value * 10 + (int) (*p - '0'));
        ++p;
    }

    return (int) (negative ? -value : value);
}
} // namespace

void parseSemanticVersion (const juce::String& text, SemanticVersionNumber& version)
{
    const auto rest = text.removeCharacters ("vV");

    juce::StringArray parts;
    int start = 0;

    // The text after the last dot counts as a part even when empty: "1.2." has three parts and
    // reads as 1, 2, 0.
    for (;;)
    {
        const int dot = rest.indexOfChar (start, '.');
        parts.add (rest.substring (start, dot < 0 ? rest.length() : dot));

        if (dot < 0)
            break;

        start = dot + 1;
    }

    if (parts.size() != 3)
    {
        version.valid = false;
        return;
    }

    version.major = leadingNumber (parts[0]);
    version.minor = leadingNumber (parts[1]);
    version.patch = leadingNumber (parts[2]);
    version.valid = true;
}
} // namespace ovra
