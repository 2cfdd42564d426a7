#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The text operations scripts use most (length, indexOf, substring, split), on the UTF-8 bytes of
    a juce::String: the same results as juce::String's own functions, which step through the text
    one character at a time, but runs of ASCII are crossed eight bytes at once and searches use the
    C library's byte search. Any thread; allocates only for the texts it returns. */
namespace Utf8Text
{
/** The number of characters, as juce::String::length counts them. */
int length (const juce::String& text) noexcept;

/** The byte offset of the character at charIndex (the end when the text is shorter). */
size_t byteOffsetOf (const char* bytes, size_t numBytes, int charIndex) noexcept;

/** juce::String::indexOf: the character index of the first occurrence, 0 for an empty needle,
    -1 when there is none. */
int indexOf (const juce::String& text, const juce::String& needle) noexcept;

/** juce::String::lastIndexOf: the character index of the last occurrence, -1 when there is none
    (and for an empty needle). */
int lastIndexOf (const juce::String& text, const juce::String& needle) noexcept;

/** The bytes the text's storage holds (its terminating null among them), or 0 where that is not
    known (an empty text, or a library whose layout differs from the one checked once). */
size_t capacityOf (const juce::String& text) noexcept;

/** a == b as juce::String compares them (character by character), deciding by the bytes where
    they are equal or differ within ASCII. */
bool equal (const juce::String& a, const juce::String& b) noexcept;

/** juce::String::substring (start, end). */
juce::String substring (const juce::String& text, int start, int end);

/** juce::String (CharPointer_UTF8 (bytes), CharPointer_UTF8 (bytes + numBytes)): ASCII bytes are
    copied at once, where juce::String's constructor decodes and encodes every character. */
juce::String fromBytes (const char* bytes, size_t numBytes);

/** Room for the longest decimal of a 64-bit integer. */
inline constexpr size_t maxDecimalBytes = 21;

/** The decimal of value written at digits (as juce::String (juce::int64) writes it); its length. */
size_t writeDecimal (char* digits, juce::int64 value) noexcept;

/** The pieces between the occurrences of one character (the whole text when it has none); an
    empty text gives no piece. */
juce::Array<juce::var> split (const juce::String& text, juce::juce_wchar separator);
} // namespace Utf8Text
} // namespace ovra
