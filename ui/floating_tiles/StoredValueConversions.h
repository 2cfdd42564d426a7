#pragma once

#include "ui/floating_tiles/ColourFromVar.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
/** The ids of component properties whose stored values are always numbers ("x", "y", "width", ...,
    "borderRadius"; 21 ids), built once on first use. */
const juce::Array<juce::Identifier>& numericPropertyIds();

/** A component value from its stored form: a text beginning with "JSON" is parsed from what
    follows the first "JSON" (void when it cannot be read); another text stays text when keepText
    is set (labels, whose value is text); everything else becomes a double holding the value read
    as a number and rounded to single precision (void gives 0). Not on the audio thread. */
juce::var restoreStoredValue (const juce::var& storedValue, bool keepText);

/** Makes every property of the tree and its children, depth first, whose id is one of
    numericPropertyIds a number held as a double: a value that is no double yet becomes its
    single-precision value; one that is zero, subnormal, infinite or NaN in single precision
    becomes 0; a double that single precision holds as a normal number stays as it is, so that a
    restored state saves back unchanged. Other properties stay as they are. Set without undo;
    listeners hear only of values that really changed. Message thread or a tree no one else
    touches. */
void sanitizeNumericProperties (juce::ValueTree tree);
} // namespace ovra
