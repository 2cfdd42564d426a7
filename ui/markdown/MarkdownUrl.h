#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The text rules of markdown link urls, below the documentation subsystem: icon factories of the
    interface match their ids by the same rule as the documentation matches its links
    (MarkdownLink in docs/markdown/ answers with these). Any thread; nothing throws. */
namespace MarkdownUrl
{
/** The local url form of a link text: a text beginning with "http" unchanged; otherwise the
    number prefixes go (removeNumberPrefixes), then the characters "():,;?", a trailing "/",
    every ".md"; blanks become "-" and the whole is lower-cased. Linear in the text's length. */
juce::String getSanitizedUrl (const juce::String& text);

/** "\" becomes "/", leading digits and blanks are trimmed, "()[]" are removed, and every text
    matching "/", two digits and a blank becomes "/" (each match replaced everywhere, in match
    order). Linear in the text's length. */
juce::String removeNumberPrefixes (const juce::String& text);

/** Every occurrence of what (ASCII, not empty) replaced by with, in one pass over the UTF-8
    bytes: juce::String::replace restarts its search from the text's start for each occurrence,
    which a long text full of ".md" turns quadratic. */
juce::String replaceAll (const juce::String& text, const char* what, const char* with);

/** Unicode's case rules whatever locale the host process runs in: JUCE maps characters through
    towupper and towlower, which in the "C" locale that most hosts leave in place know the ASCII
    letters only, and a url (stored in the documentation cache) must not depend on the host. */
juce::juce_wchar toUpper (juce::juce_wchar c);
juce::juce_wchar toLower (juce::juce_wchar c);
} // namespace MarkdownUrl
} // namespace ovra
