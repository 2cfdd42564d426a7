#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ovra
{
/** The one reader and the one writer of JSON that comes from outside the engine or from scripts:
    control values in host states and presets, floating-tile data, script files, expansion data
    files, web answers, and every value a script asks to store.

    JUCE's parser and formatter recurse once per nesting level without a limit (300,000 "[" overflow
    the stack), and its formatter follows a value that holds itself until memory runs out. The
    reader first walks the text without recursion and refuses nesting deeper than maxDepth; only
    then does JUCE parse it, so its recursion (and the recursion that frees the value) stays short.
    The writer walks the value with a depth-counted walk that refuses cycles, nesting deeper than
    maxDepth, more than maxContainers arrays and objects (a value that shares one part many times
    prints each copy) and output beyond maxTextBytes, each with a message that says which.

    Any thread but the audio thread (both allocate); nothing throws. */
namespace BoundedJson
{
struct Limits
{
    static constexpr int maxDepth = 256;                           ///< nested arrays and objects
    static constexpr int maxContainers = 1000000;                  ///< arrays and objects written
    static constexpr size_t maxTextBytes = 256 * 1024 * 1024;      ///< text read or written
};

/** Ok when the text's nesting of arrays and objects (outside strings) stays within maxDepth (or a
    stricter depth a reader of one kind of data asks for) and the text within maxTextBytes;
    otherwise the reason. Nothing is parsed. */
juce::Result checkText (const juce::String& text, int maxDepth = Limits::maxDepth);

/** An object or an array, as juce::JSON::parse (text, result) reads it; a refused or invalid text
    gives void and the reason. Empty text and a bare "null" (what the writer gives for void) are ok
    and void. Broken UTF-8 is read repaired, as OutsideText repairs outside bytes (parseValue
    too). An integer beyond the int64 range, which JUCE's parser would overflow on, reads as the
    nearest double (parseValue too). Time linear in the text (an object's repeated keys are found
    through a hash table). */
juce::Result parse (const juce::String& text, juce::var& result);

/** What a reader that has a budget of its own (a web answer's time and size) adds to a read. */
struct ReadBudget
{
    /** Asked every few thousand values; true ends the read (stopped is set). */
    std::function<bool()> shouldStop;

    /** 0 for none; else the largest memory the value may hold, estimated as it is read (each value,
        string, container and key at about what JUCE keeps for it): beyond it the read ends
        (tooLarge is set). */
    size_t maxValueBytes = 0;

    bool stopped = false, tooLarge = false;
};

/** parse, within the budget; a read the budget ends gives void and says which limit it was. */
juce::Result parse (const juce::String& text, juce::var& result, ReadBudget& budget);

/** parse, void on any failure. */
juce::var parse (const juce::String& text);

/** Any value (also a bare string or number), as juce::JSON::fromString reads it; void on failure. */
juce::var parseValue (const juce::String& text);

/** Ok when the value can be written: no cycle, nesting within maxDepth, at most maxContainers
    arrays and objects, text within maxTextBytes; otherwise the reason. */
juce::Result checkValue (const juce::var& value);

/** The value as JSON text, as juce::JSON::toString writes it, after checkValue; a refused value
    leaves the text empty and gives the reason. */
juce::Result write (const juce::var& value, juce::String& text, bool allOnOneLine, int maximumDecimalPlaces);

/** write, the empty text on failure. */
juce::String toString (const juce::var& value, bool allOnOneLine = false, int maximumDecimalPlaces = 15);
} // namespace BoundedJson
} // namespace ovra
