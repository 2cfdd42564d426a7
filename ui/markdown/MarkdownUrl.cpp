#include "ui/markdown/MarkdownUrl.h"

#include <locale.h>
#include <map>
#include <regex>
#include <string>
#include <wctype.h>

namespace ovra::MarkdownUrl
{
namespace
{
// ASCII bytes never occur inside a multi-byte UTF-8 character, so a byte search finds exactly the
// character matches.
std::string replaceAllBytes (const std::string& text, const std::string& what, const std::string& with)
{
    std::string result;
    result.reserve (text.size());
    std::size_t from = 0;

    for (auto at = text.find (what); at != std::string::npos; at = text.find (what, from))
    {
        result.append (text, from, at - from);
        result += with;
        from = at + what.size();
    }

    result.append (text, from, std::string::npos);
    return result;
}

#if JUCE_LINUX
locale_t unicodeCase()
{
    static const locale_t locale = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) nullptr);
    return locale;
}
#endif

juce::String lowerCased (const juce::String& text)
{
    std::basic_string<juce::juce_wchar> result;
    result.reserve ((size_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        result += toLower (p.getAndAdvance());

    return juce::String (juce::CharPointer_UTF32 (result.c_str()));
}
} // namespace

#if JUCE_LINUX
juce::juce_wchar toUpper (juce::juce_wchar c)
{
    const auto locale = unicodeCase();
    return locale != nullptr ? (juce::juce_wchar) towupper_l ((wint_t) c, locale) : juce::CharacterFunctions::toUpperCase (c);
}

juce::juce_wchar toLower (juce::juce_wchar c)
{
    const auto locale = unicodeCase();
    return locale != nullptr ? (juce::juce_wchar) towlower_l ((wint_t) c, locale) : juce::CharacterFunctions::toLowerCase (c);
}
#else
juce::juce_wchar toUpper (juce::juce_wchar c) { return juce::CharacterFunctions::toUpperCase (c); }
juce::juce_wchar toLower (juce::juce_wchar c) { return juce::CharacterFunctions::toLowerCase (c); }
#endif

juce::String replaceAll (const juce::String& text, const char* what, const char* with)
{
    const auto utf8 = text.toStdString();
    const std::string w (what);

    if (utf8.find (w) == std::string::npos)
        return text;

    const auto replaced = replaceAllBytes (utf8, w, with);
    return juce::String::fromUTF8 (replaced.data(), (int) replaced.size());
}

juce::String removeNumberPrefixes (const juce::String& text)
{
    auto s = text.replaceCharacter ('\\', '/')
                 .trimCharactersAtStart ("01234567890 ")
                 .removeCharacters ("()[]");

    const auto original = s.toStdString();
    auto utf8 = original;

    // The matches of the untouched text, each replaced everywhere in match order. A replacement can
    // make a new occurrence of another match ("/01 02 " becomes "/02 "), so a match is skipped only
    // when it is known to be gone from the text as it stands: that keeps long texts full of prefixes
    // from costing one pass over the text per match.
    static const std::regex prefix ("(\\/[0-9]{2} )");
    std::map<std::string, int> absentSince;
    int version = 0;

    for (std::sregex_iterator it (original.begin(), original.end(), prefix), end; it != end; ++it)
    {
        const auto matched = it->str();
        const auto known = absentSince.find (matched);

        if (known != absentSince.end() && known->second == version)
            continue;

        auto replaced = replaceAllBytes (utf8, matched, "/");

        if (replaced.size() == utf8.size())
            absentSince[matched] = version;
        else
        {
            utf8 = std::move (replaced);
            ++version;
        }
    }

    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}

juce::String getSanitizedUrl (const juce::String& text)
{
    if (text.startsWith ("http"))
        return text;

    auto s = removeNumberPrefixes (text).removeCharacters ("():,;?");

    if (s.endsWithChar ('/'))
        s = s.upToLastOccurrenceOf ("/", false, false);

    return lowerCased (replaceAll (s, ".md", "").replaceCharacter (' ', '-'));
}
} // namespace ovra::MarkdownUrl
