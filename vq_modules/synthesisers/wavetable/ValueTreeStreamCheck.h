#pragma once

#include <cstddef>

namespace ovra
{

/** Checks that a block of bytes is one well-formed binary value-tree stream (as written by
    juce::ValueTree::writeToStream) before it is parsed. The parser trusts the counts and sizes it
    reads: a damaged file could make it reserve gigabytes or loop for billions of steps. Here every
    count and size must fit in the bytes that are left and the nesting stays below a fixed depth
    (bytes after the tree are ignored, as the parser does). Any thread; allocates nothing. */
struct ValueTreeStreamCheck
{
    static constexpr int maximumDepth = 32;

    static bool isWellFormed (const void* data, size_t size) noexcept;

    ValueTreeStreamCheck() = delete;
};

} // namespace ovra
