#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
/** The one decoder for image files from outside (pooled files, pool data chunks, files beside a
    pool entry).

    JUCE's PNG and JPEG readers sit on the system's libpng and libjpeg, and their error handlers
    return into the library instead of leaving it: a PNG cut short or a JPEG cut after its header
    crashes the process inside JUCE. Here PNG and JPEG are decoded in full by libpng and libjpeg
    themselves, with error handlers that jump back out of the library (setjmp/longjmp in C code
    that owns no C++ object), so a damaged file is an error with a reason, never a crash. GIF is
    decoded here (JUCE's GIF decoder reads before its buffer and takes a file cut short as an
    image): the first image, as JUCE reads it, and only when all its pixels are there. Every PNG
    chunk's length is checked against the bytes present before libpng reads it, one chunk may
    inflate to at most 8 MB and all compressed chunks together (texts, colour profile) to 16 MB.
    Anything else is refused.

    Sizes are checked before pixels are allocated: at most maxSide pixels a side, maxPixels in all,
    and no more than maxPixelsPerByte pixels for each byte of the file (a deflate stream expands
    at most about 1,032 times, 8 pixels a byte for 1-bit images), so a small file cannot claim an
    image of gigabytes.

    Any thread but the audio thread (it allocates). */
namespace CheckedImageReader
{
constexpr int maxSide = 16384;
constexpr juce::int64 maxPixels = (juce::int64) 64 * 1024 * 1024;
constexpr juce::int64 maxPixelsPerByte = 16384;
/** Files beyond this are refused unread (a 64-megapixel image stays far below). */
constexpr juce::int64 maxFileBytes = (juce::int64) 256 * 1024 * 1024;

/** The decoded image, or a null image and the reason in problem ("the PNG data is damaged:
    ..."). problem is cleared on success. */
juce::Image read (const void* data, size_t numBytes, juce::String& problem);

/** Reads what is left of the stream (refused beyond maxFileBytes), then read above. */
juce::Image read (juce::InputStream& input, juce::String& problem);

/** A file by name; refused when it is no regular file. */
juce::Image read (const juce::File& file, juce::String& problem);
} // namespace CheckedImageReader
} // namespace ovra
