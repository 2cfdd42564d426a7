#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The "LW" link file that redirects a folder: a plain text file whose whole content is the full
    path of the folder it points to. Written as 8-bit text through a temporary file that is moved
    into place, so a failed write keeps the old link. Any thread except the audio thread. */
namespace LinkFile
{
inline constexpr const char* fileName = "LW";

/** The link file of a folder. */
juce::File inFolder (const juce::File& folder);

/** Writes the target's full path (in stored form, "/") as the whole link text. False on failure. */
bool write (const juce::File& link, const juce::File& target);

/** A link is a path of a few hundred bytes; a larger file is refused unread. */
inline constexpr juce::int64 maxBytes = 64 * 1024;

/** Whether anything lies at the link's name: a file, a folder, a special file or a symbolic
    link, also one whose target is gone. */
bool isPresent (const juce::File& link);

/** The link's text as a path of this system ("\" read as "/"), trimmed, through the bounded
    reader of small files (SafeFiles::readText): a FIFO, device, folder, dangling link or file
    above maxBytes is refused without being read, with the reason. */
juce::Result read (const juce::File& link, juce::String& path);

/** The same, empty when the link is refused. */
juce::String read (const juce::File& link);
} // namespace LinkFile
} // namespace ovra
