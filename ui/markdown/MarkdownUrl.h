#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The URL path a link text stands for in the documentation, and the key icon factories match
    names with: web links ("http...") unchanged; otherwise backslashes become "/", leading digits
    and blanks, brackets and "/NN " folder-number prefixes go (removeMarkdownNumberPrefixes), then
    "():,;?", a trailing "/" and every ".md"; blanks become "-" and the text is lower-cased.
    "01 Getting Started/02 First Steps.md" gives "getting-started/first-steps". Any thread. */
juce::String getSanitizedMarkdownUrl (const juce::String& linkText);

/** The first half of that rule: backslashes to "/", leading "0-9" and blanks removed, "()[]"
    removed, and every "/" + two digits + blank turned into "/". */
juce::String removeMarkdownNumberPrefixes (const juce::String& text);
} // namespace ovra
