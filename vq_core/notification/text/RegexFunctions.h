#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace ovra
{
/** The regular-expression helpers, shared by script, file, pool and expansion code, and the only
    way a pattern from a script is run. Patterns are compiled anew on every call; an invalid
    pattern gives the empty result and nothing throws. Any thread that may allocate (scripts call
    them from their callbacks, also on the audio thread).

    The work is bounded, so that a pattern like "(a+)+$" cannot hold a script callback beyond its
    time limit (a native call cannot be interrupted): a pattern RE2 accepts runs on RE2, whose time
    is linear in the text; one it refuses (back-references, look-around) runs on PCRE2 with a
    budget of maxBacktrackingSteps, and a spent budget counts as no match. Neither recurses on the
    native stack. Both take the Perl reading of the grammar the scripts use (the first alternative
    that matches wins, as in ECMAScript).

    Inputs are bounded too: patterns longer than maxPatternLength or nesting groups deeper than
    maxGroupNesting, and texts longer than maxTextLength, give the empty result;
    collectGroupMatches returns at most maxResults entries. */
namespace RegexLimits
{
constexpr int maxPatternLength = 2000;
constexpr int maxGroupNesting = 64;
constexpr int maxTextLength = 1000000;
constexpr int maxResults = 65536;
constexpr uint32_t maxBacktrackingSteps = 1000000;     ///< PCRE2's match limit (a few milliseconds)
constexpr int64_t maxEngineMemory = 16 * 1024 * 1024;  ///< RE2's and PCRE2's memory per pattern
} // namespace RegexLimits

/** A pattern compiled once for many searches, for code that runs on the audio thread (a script's
    cache of the patterns it uses): once a pattern has run, a search allocates nothing (RE2 is
    asked for no groups, PCRE2 matches into data made with the pattern), and PCRE2's backtracking
    ends after the step budget each search is given. One thread at a time. */
class CompiledRegex
{
public:
    /** Compiles (allocates); an invalid or too long pattern gives an invalid object. */
    explicit CompiledRegex (const juce::String& pattern);
    ~CompiledRegex();

    bool isValid() const noexcept;

    /** Whether the pattern runs on PCRE2, whose time the step budget bounds. */
    bool backtracks() const noexcept;

    enum class Outcome
    {
        noMatch,
        match,
        budgetSpent ///< the search was ended by its budget: counts as no match
    };

    /** Whether the pattern matches somewhere in the text; stepBudget bounds PCRE2's backtracking
        steps (at most maxBacktrackingSteps). Texts longer than maxTextLength give noMatch. */
    Outcome search (const juce::String& text, uint32_t stepBudget);

    /** The number of capture groups (without the whole match); 0 for an invalid pattern. */
    int getNumGroups() const noexcept;

    /** A byte range in the text's UTF-8; begin < 0 for a group that took no part. */
    struct Range
    {
        int begin = -1, end = -1;
    };

    /** The first match with its groups: ranges[0] the whole match, ranges[n] group n; ranges must
        hold getNumGroups() + 1 entries (filled only on a match). The first call prepares what the
        groups need (allocates); later calls allocate nothing. The step budget bounds the search as
        in search(); a pattern RE2 runs is first checked by RE2, so a text without a match costs
        linear time whatever the pattern. */
    Outcome searchGroups (const juce::String& text, uint32_t stepBudget, Range* ranges);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (CompiledRegex)
};

/** True when the whole text matches the pattern (a full match, not a search). */
bool matchesRegex (const juce::String& pattern, const juce::String& text);

/** True when the pattern matches somewhere in the text. */
bool searchRegex (const juce::String& pattern, const juce::String& text);

/** The first match: entry 0 the whole match, entry n capture group n (empty when the group took
    no part); empty without a match. */
juce::StringArray findFirstMatch (const juce::String& pattern, const juce::String& text);

/** Group groupIndex of every match, left to right (after an empty match the search goes on one
    character later); matches with fewer groups contribute nothing. */
juce::StringArray collectGroupMatches (const juce::String& pattern, const juce::String& text, int groupIndex);
} // namespace ovra
