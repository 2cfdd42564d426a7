#include "ui/markdown/MarkdownUrl.h"

namespace ovra
{
juce::String removeMarkdownNumberPrefixes (const juce::String& text)
{
    auto t = text.replaceCharacter ('\\', '/')
                 .trimCharactersAtStart ("01234567890 ")
                 .removeCharacters ("()[]");

    // "/05 Name" -> "/Name": a slash, exactly two digits and a blank.
    juce::String out;
    out.preallocateBytes (t.getNumBytesAsUTF8());
    for (auto p = t.getCharPointer(); ! p.isEmpty();)
    {
        const auto c0 = p[0];
        if (c0 == '/' && juce::CharacterFunctions::isDigit (p[1]) && juce::CharacterFunctions::isDigit (p[2]) && p[3] == ' ')
        {
            out << '/';
            p += 4;
            continue;
        }
        out << juce::String::charToString (c0);
        ++p;
    }
    return out;
}

juce::String getSanitizedMarkdownUrl (const juce::String& linkText)
{
    if (linkText.startsWith ("http"))
        return linkText;

    auto t = removeMarkdownNumberPrefixes (linkText).removeCharacters ("():,;?");
    if (t.endsWithChar ('/'))
        t = t.upToLastOccurrenceOf ("/", false, false);
    return t.replace (".md", "").replaceCharacter (' ', '-').toLowerCase();
}
} // namespace ovra
