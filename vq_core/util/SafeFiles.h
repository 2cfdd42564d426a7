#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** Reading, confining and listing files that outside data (presets, scripts, stored states,
    expansions) names.

    A path may name a FIFO or a device (opening and reading one blocks forever) or lead through a
    symbolic link out of the folder its text lies in, and a link to its own folder makes a listing
    that follows links grow without end. So files are read only when the opened file is a regular
    file, confinement compares canonical paths (every link resolved), and listings never descend
    into, or list, a symbolic link.

    Any thread but the audio thread (they touch the file system); nothing throws. */
namespace SafeFiles
{
/** Files larger than this are not read into memory by readBytes and readText. */
constexpr juce::int64 defaultMaxBytes = (juce::int64) 256 * 1024 * 1024;

/** True for an existing regular file (a link is followed), false for folders, FIFOs, devices
    and sockets. */
bool isRegularFile (const juce::File& file);

/** The file's whole content. The file is opened without blocking and refused, with a reason that
    names it, when it is no regular file or larger than maxBytes. */
juce::Result readBytes (const juce::File& file, juce::MemoryBlock& data, juce::int64 maxBytes = defaultMaxBytes);

/** readBytes, as text the way juce::File::loadFileAsString reads it (UTF-8, or UTF-16 with its
    byte-order mark), with invalid UTF-8 repaired (OutsideText::fromBytes). */
juce::Result readText (const juce::File& file, juce::String& text, juce::int64 maxBytes = defaultMaxBytes);

/** The path with every symbolic link resolved. For a path that does not exist yet, its deepest
    existing folder is resolved and the rest appended. */
juce::File canonical (const juce::File& file);

/** True when the file lies inside the folder (not the folder itself) once both paths are
    canonical: a link inside the folder that points outside leaves it. */
bool isInside (const juce::File& file, const juce::File& folder);

/** The files (or folders) below a folder whose names match the wildcard, sorted by path. Symbolic
    links are neither listed nor followed, so a link loop cannot make the listing grow. */
juce::Array<juce::File> findChildFiles (const juce::File& folder, int whatToLookFor, bool recursive,
                                        const juce::String& wildcard = "*");
} // namespace SafeFiles
} // namespace ovra
