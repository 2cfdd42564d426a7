/*
 * Splits stored sample paths at whichever separator comes last, tells absolute paths from relative
 * ones and clamps a stored part count; nothing here keeps state, and the splitting helpers all
 * build on lastSeparatorIndex.
 */
#include "sampler/SamplePaths.h"

#include <cmath>

namespace ovra::samplePaths
{
int lastSeparatorIndex (const juce::String& path)
{
    return juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
}

juce::String fileNamePart (const juce::String& path)
{
    return path.substring (lastSeparatorIndex (path) + 1);
}

juce::String extensionPart (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    return dot > lastSeparatorIndex (path) ? path.substring (dot + 1) : juce::String();
}

juce::String fileNameWithoutExtension (const juce::String& path)
{
    const int separator = lastSeparatorIndex (path);
    const int dot = path.lastIndexOfChar ('.');
    // In "Kick.Low\C3.wav" the separator is at 8 and the dot at 11, which gives "C3"; a dot in a
    // folder name fails the test.
    return dot > separator ? path.substring (separator + 1, dot) : path.substring (separator + 1);
}
} // namespace ovra::samplePaths

namespace ovra
{
bool isAbsoluteSamplePath (const juce::String& path)
{
    if (path.startsWithChar ('{'))
        return false;

    return path.startsWithChar ('/') || path.startsWithChar ('\\') || (path.length() > 1 && path[1] == ':');
}

juce::String getRelativeSampleName (const juce::String& path)
{
    if (path.startsWithChar ('\\') || (path.length() > 1 && path[1] == ':'))
        return samplePaths::fileNamePart (path);

    if (path.startsWithChar ('/'))
    {
        auto parts = juce::StringArray::fromTokens (path, "/", "");
        parts.removeEmptyStrings();

        // "/Kits/Kick/C3.wav" gives "Kick/C3.wav", while "/Kick/C3.wav" has just two parts and
        // comes back unchanged, leading slash included.
        if (parts.size() > 2)
            return parts[parts.size() - 2] + "/" + parts[parts.size() - 1];
    }

    return path;
}
int readMonolithSplitAmount (const juce::var& storedValue)
{
    const auto d = (double) storedValue;

    if (! std::isfinite (d) || d < 0.0)
        return 0;

    // Clamped while still a double, because converting an out-of-range double to int is undefined:
    // 1e12 gives 256, 2.9 gives 2.
    return (int) juce::jmin (d, (double) maxMonolithParts);
}

} // namespace ovra
