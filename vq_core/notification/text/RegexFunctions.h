#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The regular-expression helpers, shared by script, file, pool and expansion code.
    Patterns use the standard ECMAScript grammar (std::regex), compiled anew on every call; an
    invalid pattern gives the empty result and nothing throws. Message and script threads, never
    the audio thread.

    Inputs are bounded so that script-supplied text cannot exhaust the stack or memory (patterns
    longer than maxPatternLength or nesting groups deeper than maxGroupNesting, and texts longer
    than maxTextLength, give the empty result; collectGroupMatches returns at most maxResults
    entries). libstdc++'s standard matcher recurses once per character it consumes; it runs on the
    calling thread while its estimated worst-case stack is small, on a helper thread with a large
    stack beyond that, and libstdc++'s polynomial (non-recursive) matcher takes over for inputs
    too long even for that (there, patterns with back-references give the empty result). */
namespace RegexLimits
{
constexpr int maxPatternLength = 2000;
constexpr int maxGroupNesting = 64;
constexpr int maxTextLength = 1000000;
constexpr int maxResults = 65536;
} // namespace RegexLimits

/** True when the whole text matches the pattern (a full match, not a search). */
bool matchesRegex (const juce::String& pattern, const juce::String& text);

/** The first match: entry 0 the whole match, entry n capture group n (empty when the group took
    no part); empty without a match. */
juce::StringArray findFirstMatch (const juce::String& pattern, const juce::String& text);

/** Group groupIndex of every match, left to right (empty matches advance as std::regex_iterator
    does); matches with fewer groups contribute nothing. */
juce::StringArray collectGroupMatches (const juce::String& pattern, const juce::String& text, int groupIndex);
} // namespace ovra
