#pragma once

#include <juce_core/juce_core.h>

namespace ovra::samplePaths
{
/** Splitting of stored sample paths. Sample maps and monolith names may have been written on
    Windows ("\") or here ("/"), so every split accepts both separators. Any thread. */

/** Index of the last "/" or "\", or -1 when the text has neither. */
int lastSeparatorIndex (const juce::String& path);

/** The part after the last separator (the whole text when it has none). */
juce::String fileNamePart (const juce::String& path);

/** The text after the last "." when that dot follows the last separator, else empty. */
juce::String extensionPart (const juce::String& path);

/** fileNamePart without its extension (the text up to the last "." after the last separator). */
juce::String fileNameWithoutExtension (const juce::String& path);
} // namespace ovra::samplePaths

namespace ovra
{
/** True for a stored sample path that names a place on some disk: it does not begin with "{" (a
    pool reference) and begins with "/" or "\", or has ":" as its second character. */
bool isAbsoluteSamplePath (const juce::String& path);

/** The part of an absolute sample path kept below the project's sample folder: only the file
    name for a path with a drive letter or a leading "\"; for a "/" path of more than two parts
    its last folder and file name joined by "/"; otherwise the path itself. */
juce::String getRelativeSampleName (const juce::String& path);

/** The most monolith parts (and microphone positions) a sample map may name. */
constexpr int maxMonolithParts = 256;

/** A stored "MonolithSplitAmount" as a part count: 0 for a value that is not a finite number or
    below 0, at most maxMonolithParts (every part is a file name and a list to fill). */
int readMonolithSplitAmount (const juce::var& storedValue);
} // namespace ovra
