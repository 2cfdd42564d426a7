#pragma once

#include <cstddef>

namespace zstd
{
/** True when JUCE's binary ValueTree reader can parse these bytes without trouble: every element
    count and binary length fits the bytes that follow, and nesting stays below a fixed depth.

    The check walks the stream exactly as juce::ValueTree::readFromStream does (including its
    reading of zeros past the end) but skips the values instead of building them, so a corrupt or
    hostile stream is refused before it can make the parser allocate gigabytes, loop for billions of
    elements or exhaust the stack. Streams that only end early or hold an empty name pass: the
    parser handles those itself. Any thread.
*/
bool isSafeValueTreeStream (const void* data, size_t numBytes);
} // namespace zstd
