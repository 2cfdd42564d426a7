#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace ovra
{
/** The one gate for value trees that come from outside the engine: host states, presets,
    compressed state texts, pool and user-preset files, wavetable banks, zstd-compressed trees.

    JUCE's readers trust what the data claims. Its binary reader recurses once per nesting level
    (50,000 nested nodes overflow the stack), reserves a child array of the size the data claims
    (2^31 - 1 children reserve 16 GB and overflow JUCE's growth arithmetic) and loops as often as
    a property count says (seven bytes claiming 2^31 - 1 properties keep it busy for over a
    minute). Its property sets and name pool are linear, so a node with a million properties or
    a million distinct names is quadratic. Every reader here first walks the data without recursion
    and refuses it, with a reason, unless every count and size fits the bytes actually present and
    the limits below hold; only then does JUCE parse it.

    All functions run on any thread but the audio thread (they allocate); nothing throws. */
namespace BoundedTreeReader
{
/** Limits, far above anything the engine writes and low enough that a refused or accepted input
    is handled within a fraction of a second. */
struct Limits
{
    static constexpr size_t maxBytes = 64 * 1024 * 1024;       ///< binary tree bytes, XML text bytes
    static constexpr size_t maxCompressedBytes = 48 * 1024 * 1024;
    static constexpr int maxDepth = 256;                      ///< tree levels plus nested arrays
    static constexpr int maxElements = 1000000;               ///< nodes, properties, array elements
    static constexpr int maxPropertiesPerNode = 1024;
    static constexpr int maxDistinctNames = 8192;             ///< node types and property names
};

/** Other bounds for a binary tree whose reader states them (the index of a pool data file, one
    node per pooled file); the other limits stay. */
struct Bounds
{
    size_t maxBytes = Limits::maxBytes;
    int maxElements = Limits::maxElements;
};

/** Ok when these bytes are one tree in JUCE's binary form (ValueTree::writeToStream) within the
    limits; otherwise the reason. Bytes after the tree are ignored, as JUCE's reader does; data
    that simply stops between two fields (where JUCE's reader reads nothing more) is what it is, but
    a count or size that claims more than is left is refused. */
juce::Result checkBinary (const void* data, size_t numBytes);

/** checkBinary within other bounds. */
juce::Result checkBinary (const void* data, size_t numBytes, const Bounds& bounds);

/** checkBinary, then JUCE's reader. A refused input gives an invalid tree and the reason. */
juce::ValueTree readBinary (const void* data, size_t numBytes, juce::Result& result);

/** readBinary within other bounds. */
juce::ValueTree readBinary (const void* data, size_t numBytes, juce::Result& result, const Bounds& bounds);

/** zlib-compressed (RFC 1950) bytes inflated to at most maxBytes (from at most
    maxCompressedBytes); refused when they inflate further or to nothing. */
juce::Result inflate (const void* data, size_t numBytes, juce::MemoryBlock& out);

/** JUCE's base64 ("size.text") of zlib-compressed bytes, inflated as inflate does; the stated
    size is checked against the text before anything is allocated for it. */
juce::Result inflateBase64 (const juce::String& text, juce::MemoryBlock& out);

/** zlib-compressed (RFC 1950) binary tree bytes, inflated to at most maxBytes. */
juce::ValueTree readCompressed (const void* data, size_t numBytes, juce::Result& result);

/** JUCE's base64 ("size.text") of zlib-compressed binary tree bytes: the compressed text form of
    processor states and script data. */
juce::ValueTree readCompressedText (const juce::String& text, juce::Result& result);

/** Ok when the text is XML whose nesting, element count, attribute counts and distinct names stay
    within the limits (JUCE's XML parser and ValueTree::fromXml recurse per level). */
juce::Result checkXml (const juce::String& text);

/** checkXml, then JUCE's parser; null and the reason when refused or not XML. */
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, juce::Result& result);

/** An XML document (a preset file) as a tree; invalid and the reason when refused. */
juce::ValueTree readXml (const juce::String& text, juce::Result& result);
} // namespace BoundedTreeReader
} // namespace ovra
