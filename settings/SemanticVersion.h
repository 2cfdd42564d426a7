#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** A version number major.minor.patch; valid only when the text had exactly three parts. */
struct SemanticVersionNumber
{
    bool valid = false;
    int major = 0;
    int minor = 0;
    int patch = 0;
};

/** Fills the record from a text: every "v" or "V" is removed, the rest is split at every "."
    (empty parts count). With exactly three parts, each number is the part's leading decimal number
    (blanks and a sign allowed; 0 when it starts with none) and the record becomes valid; with any
    other count it becomes invalid and keeps its numbers. */
void parseSemanticVersion (const juce::String& text, SemanticVersionNumber& version);
} // namespace ovra
