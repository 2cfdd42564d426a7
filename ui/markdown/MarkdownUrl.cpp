#include "ui/markdown/MarkdownUrl.h"

#include <array>
#include <locale.h>
#include <string>
#include <vector>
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

    const auto utf8 = s.toStdString();
    const auto n = utf8.size();

    // A prefix is "/", two digits and a blank, so every occurrence starts at a "/" and takes the
    // first of the two-digit tokens ("dd ") that follow that "/". Replacing one prefix everywhere
    // therefore takes, at each "/" whose next token is that prefix's digits, that one token (the
    // search goes on behind the "/", so a token moved up behind it waits for the next match). The
    // matches of the untouched text are the first tokens of the "/"s, in order. Each "/" keeps
    // how many of its tokens are gone, and each of the hundred digit pairs the "/"s whose next
    // token it is: a match takes its pair's "/"s once, so the whole costs one pass over the text
    // however the prefixes alternate (matching each prefix against the text again cost a pass per
    // match).
    const auto isToken = [&] (std::size_t at)
    {
        return at + 3 <= n && utf8[at] >= '0' && utf8[at] <= '9' && utf8[at + 1] >= '0' && utf8[at + 1] <= '9' && utf8[at + 2] == ' ';
    };

    const auto pairAt = [&] (std::size_t at) { return (utf8[at] - '0') * 10 + (utf8[at + 1] - '0'); };

    struct Slash
    {
        std::size_t at;   // byte offset of the "/"
        std::size_t runs; // tokens "dd " that follow it
        std::size_t gone = 0;
    };

    std::vector<Slash> slashes;
    std::vector<int> matches;

    for (std::size_t i = 0; i < n; ++i)
    {
        if (utf8[i] != '/')
            continue;

        std::size_t runs = 0;

        while (isToken (i + 1 + 3 * runs))
            ++runs;

        if (runs > 0)
        {
            matches.push_back (pairAt (i + 1));
            slashes.push_back ({ i, runs });
        }
    }

    std::array<std::vector<std::size_t>, 100> waiting;

    for (std::size_t k = 0; k < slashes.size(); ++k)
        waiting[(std::size_t) pairAt (slashes[k].at + 1)].push_back (k);

    std::vector<std::size_t> taken;

    for (const int pair : matches)
    {
        taken.clear();
        taken.swap (waiting[(std::size_t) pair]);

        for (const auto k : taken)
        {
            auto& slash = slashes[k];

            if (++slash.gone < slash.runs)
                waiting[(std::size_t) pairAt (slash.at + 1 + 3 * slash.gone)].push_back (k);
        }
    }

    std::string result;
    result.reserve (n);
    std::size_t from = 0;

    for (const auto& slash : slashes)
    {
        result.append (utf8, from, slash.at + 1 - from);
        from = slash.at + 1 + 3 * slash.gone;
    }

    result.append (utf8, from, std::string::npos);
    return juce::String::fromUTF8 (result.data(), (int) result.size());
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
