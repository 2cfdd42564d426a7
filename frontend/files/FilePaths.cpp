#include "frontend/files/FilePaths.h"

namespace ovra
{
juce::String toStoredPathForm (const juce::String& text)
{
    return text.replaceCharacter ('\\', '/');
}

bool isAbsolutePathOnAnyPlatform (const juce::String& path)
{
    if (path.startsWithChar ('{'))
        return false;

    const auto afterFirst = path.substring (1);
    if (afterFirst.startsWith (":\\") || afterFirst.startsWith (":/"))
        return true;

    return path.startsWithChar ('/') || juce::File::isAbsolutePath (path);
}

juce::String getPortableFileName (const juce::String& path)
{
    const auto text = toStoredPathForm (path);

    if (juce::File::isAbsolutePath (text))
        return juce::File (text).getFileName();

    if (isAbsolutePathOnAnyPlatform (text))
    {
        const auto pieces = juce::StringArray::fromTokens (text, "/", "");

        if (pieces.size() > 2)
            return pieces[pieces.size() - 2] + "/" + pieces[pieces.size() - 1];
    }

    if (text.startsWithChar ('{') && text.containsChar ('}'))
        return text.fromFirstOccurrenceOf ("}", false, false);

    return text;
}

juce::File getRoamingAppDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
} // namespace ovra
