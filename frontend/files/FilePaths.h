#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** Path helpers for references that may have been stored on another system. Stored paths use "/";
    a text with "\" (made on Windows) is read with "\" turned into "/". Any thread. */

/** False for "{...}" references; true for a drive path ("D:\x" or "D:/x"), a path beginning with
    "/", or one the file system calls absolute. */
bool isAbsolutePathOnAnyPlatform (const juce::String& path);

/** An absolute path of this system gives its file name; one of another system gives its last two
    pieces (parent/name); a "{...}" reference gives what follows its first "}". */
juce::String getPortableFileName (const juce::String& path);

/** The user's roaming application-data folder itself, or an empty File when the system has none. */
juce::File getRoamingAppDataFolder();

/** A stored path text in this system's form ("\" read as "/"). */
juce::String toStoredPathForm (const juce::String& text);
} // namespace ovra
