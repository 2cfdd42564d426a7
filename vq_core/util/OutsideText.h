#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** Bytes from outside (files, streams, clipboard, archives) as a juce::String.

    JUCE's UTF-8 decoding trusts its input: a lead byte announces how many continuation bytes
    follow, and JUCE steps over that many whether they are there or not, so invalid UTF-8 makes it
    read past the end of the text. This keeps every valid UTF-8 sequence as it is and turns each
    byte that begins no valid sequence (stray continuation bytes, cut sequences, overlong forms,
    surrogates, values above U+10FFFF) into U+FFFD. A UTF-8 byte-order mark is dropped; text with a
    UTF-16 byte-order mark is read as UTF-16, as juce::String::createStringFromData reads it. A NUL
    byte ends the text, as it ends every juce::String.

    Any thread; allocates. */
namespace OutsideText
{
juce::String fromBytes (const void* data, size_t numBytes);

/** The whole file as text, as juce::File::loadFileAsString reads it (empty when it can't be read),
    repaired as fromBytes repairs. */
juce::String fromFile (const juce::File& file);

/** The rest of the stream as text, as juce::InputStream::readEntireStreamAsString reads it,
    repaired as fromBytes repairs. */
juce::String fromStream (juce::InputStream& stream);

/** A text made from bytes without this repair (a percent-decoded URL, bytes handed over as
    they are), repaired as fromBytes repairs UTF-8 (no byte-order mark is looked for): JUCE's
    character walks over broken UTF-8 read past the end of the text. A valid text comes back as
    it is. */
juce::String repaired (const juce::String& text);

/** The number at the start of a text, as juce::String::getDoubleValue reads it (leading white
    space, a sign, digits with one point, an exponent; "nan" and "inf" as JUCE reads them), but as
    the nearest double of the whole decimal number however many digits it has. JUCE adds exponent
    digits up in an int (overflowing past nine), writes an exponent beyond three digits out as other
    characters and drops digits after the eighteenth even when they are the only ones that are not
    zero, so "8e8888888888", a mantissa of 1,100 digits or "0.00001e310" read as numbers far from
    what they say. Any thread; allocates only when the text needs repairing. */
double toDouble (const juce::String& text);

/** The number at p, as toDouble reads it, leaving p just after it (at the start of the white space
    when no number is there, as juce::CharacterFunctions::readDoubleValue leaves it). p must point
    into valid UTF-8 (repaired text). Any thread; allocates nothing. */
double readDouble (juce::CharPointer_UTF8& p) noexcept;

/** True when the bytes are valid UTF-8 throughout (no repair needed). */
bool isValidUtf8 (const void* data, size_t numBytes) noexcept;

/** Calls fn with each character of a text that may hold invalid UTF-8 (a document, a name, a
    value read back from a binary tree), never reading past its end. juce::String's iterator (a
    range-for) and CharPointer_UTF8's ++ step over as many bytes as a lead byte announces, past
    the terminator of a cut sequence; getAndAdvance stops at the first byte that continues
    nothing, so a damaged sequence is one (wrong) character and the walk ends at the terminator.
    Any thread; allocates nothing. */
template <class Function>
void forEachCharacter (const juce::String& text, Function&& fn)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        fn (p.getAndAdvance());
}
} // namespace OutsideText
} // namespace ovra
