#include "vq_core/notification/text/BoundedJson.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ovra::BoundedJson
{
namespace
{
juce::String tooDeep (int maxDepth)
{
    return "JSON nested more than " + juce::String (maxDepth) + " levels deep is refused";
}

juce::String tooLong()
{
    return "JSON text longer than " + juce::String ((juce::int64) (Limits::maxTextBytes / (1024 * 1024))) + " MB is refused";
}

/** The depth-counted walk of a value before it is written. Recursion is bounded by maxDepth, so
    its frames stay small; the chain of containers from the root is kept to recognise a cycle. */
struct ValueWalk
{
    std::vector<const void*> ancestors;
    int numContainers = 0;
    size_t numBytes = 0;
    juce::String error;

    bool visit (const juce::var& v)
    {
        const void* identity = nullptr;

        if (auto* array = v.getArray())
            identity = array;
        else if (auto* object = v.getDynamicObject())
            identity = object;

        if (identity == nullptr)
        {
            // A scalar: its text, and room for the number or the quotes around it.
            numBytes += (v.isString() ? (size_t) v.toString().getNumBytesAsUTF8() : 0) + 24;
            return checkBytes();
        }

        if (std::find (ancestors.begin(), ancestors.end(), identity) != ancestors.end())
            return fail ("The value refers to itself and cannot be written as JSON");

        if ((int) ancestors.size() >= Limits::maxDepth)
            return fail ("The value is nested more than " + juce::String (Limits::maxDepth) + " levels deep and cannot be written as JSON");

        if (++numContainers > Limits::maxContainers)
            return fail ("The value holds more than " + juce::String (Limits::maxContainers) + " arrays and objects and cannot be written as JSON");

        ancestors.push_back (identity);
        numBytes += 8;

        if (auto* array = v.getArray())
        {
            for (const auto& element : *array)
                if (! visit (element))
                    return false;
        }
        else if (auto* object = v.getDynamicObject())
        {
            for (const auto& property : object->getProperties())
            {
                numBytes += (size_t) property.name.toString().getNumBytesAsUTF8() + 8;

                if (! visit (property.value))
                    return false;
            }
        }

        ancestors.pop_back();
        return checkBytes();
    }

    bool checkBytes()
    {
        return numBytes <= Limits::maxTextBytes
               || fail ("The value would make more than " + juce::String ((juce::int64) (Limits::maxTextBytes / (1024 * 1024)))
                        + " MB of JSON and cannot be written");
    }

    bool fail (const juce::String& message)
    {
        error = message;
        return false;
    }
};
/** Whether the integer digits (leading zeros removed) exceed what JUCE's parser adds up in an
    int64: it multiplies before it checks, so such a number overflows (undefined, and in practice a
    wrapped, wrong value). */
bool overflowsInt64 (const std::string& digits)
{
    static const std::string largest = "9223372036854775807";
    return digits.size() > largest.size() || (digits.size() == largest.size() && digits > largest);
}

bool isDigit (char c) { return c >= '0' && c <= '9'; }

/** Calls f (i) for each byte of the UTF-8 text outside its strings, the strings JUCE's parser
    reads: quoted by " or ', a backslash escaping the next character. Quotes, backslashes and
    brackets are single bytes in UTF-8 and no byte of a longer character equals one of them. f may
    move i on to skip what it has read, and stops the walk by answering false. */
template <typename Function>
void forEachByteOutsideStrings (const std::string& in, Function&& f)
{
    char quote = 0;

    for (size_t i = 0; i < in.size(); ++i)
    {
        const char c = in[i];

        if (quote != 0)
        {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (! f (i))
        {
            return;
        }
    }
}

/** The text with every number whose integer part overflows an int64 written in exponent form with
    one integer digit ("12345678901234567890.5" as "1.23456789012345678905e19"), which JUCE reads as
    the nearest double. Strings (quoted by " or ', a backslash escaping the next character) are
    copied as they are; a text without such numbers comes back unchanged. */
juce::String withoutOverlongIntegers (const juce::String& text)
{
    const auto in = text.toStdString();
    std::string out;
    bool changed = false;
    size_t copiedUpTo = 0;

    forEachByteOutsideStrings (in, [&] (size_t& i)
    {
        const char c = in[i];

        // A number starts at a digit that does not continue a word, a fraction or an exponent.
        const char before = i > 0 ? in[i - 1] : ' ';
        const bool continues = isDigit (before) || juce::CharacterFunctions::isLetter ((juce::juce_wchar) (unsigned char) before)
                               || before == '.' || before == '_'
                               || ((before == '+' || before == '-') && i > 1 && (in[i - 2] == 'e' || in[i - 2] == 'E'));

        if (! isDigit (c) || continues)
            return true;

        size_t end = i;
        while (end < in.size() && isDigit (in[end]))
            ++end;

        auto digits = in.substr (i, end - i);
        digits.erase (0, std::min (digits.find_first_not_of ('0'), digits.size()));

        if (! overflowsInt64 (digits))
        {
            i = end - 1;
            return true;
        }

        std::string fraction;
        if (end < in.size() && in[end] == '.')
        {
            size_t f = end + 1;
            while (f < in.size() && isDigit (in[f]))
                ++f;
            fraction = in.substr (end + 1, f - end - 1);
            end = f;
        }

        long long exponent = (long long) digits.size() - 1;
        if (end < in.size() && (in[end] == 'e' || in[end] == 'E'))
        {
            size_t e = end + 1;
            const bool negative = e < in.size() && in[e] == '-';
            if (e < in.size() && (in[e] == '+' || in[e] == '-'))
                ++e;
            long long written = 0;
            const size_t firstDigit = e;
            while (e < in.size() && isDigit (in[e]))
            {
                written = std::min (written * 10 + (in[e] - '0'), 1000000LL); // far beyond any double
                ++e;
            }
            if (e > firstDigit)
            {
                exponent += negative ? -written : written;
                end = e;
            }
        }

        out.append (in, copiedUpTo, i - copiedUpTo);
        out += digits[0];
        out += '.';
        out.append (digits, 1, std::string::npos);
        out += fraction;
        out += 'e';
        out += std::to_string (exponent);
        copiedUpTo = end;
        changed = true;
        i = end - 1;
        return true;
    });

    if (! changed)
        return text;

    out.append (in, copiedUpTo, std::string::npos);
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
} // namespace

juce::Result checkText (const juce::String& text, int maxDepth)
{
    if ((size_t) text.getNumBytesAsUTF8() > Limits::maxTextBytes)
        return juce::Result::fail (tooLong());

    // Brackets inside strings do not nest.
    const auto in = text.toStdString();
    int depth = 0;
    bool tooDeepText = false;

    forEachByteOutsideStrings (in, [&] (size_t& i)
    {
        const char c = in[i];

        if (c == '[' || c == '{')
            tooDeepText = ++depth > maxDepth;
        else if (c == ']' || c == '}')
            depth = juce::jmax (0, depth - 1);

        return ! tooDeepText;
    });

    if (tooDeepText)
        return juce::Result::fail (tooDeep (maxDepth));

    return juce::Result::ok();
}

juce::Result parse (const juce::String& text, juce::var& result)
{
    result = juce::var();
    const auto checked = checkText (text);

    if (checked.failed())
        return checked;

    juce::var parsed;
    const auto r = juce::JSON::parse (withoutOverlongIntegers (text), parsed);

    if (r.wasOk())
        result = std::move (parsed);

    return r;
}

juce::var parse (const juce::String& text)
{
    juce::var result;
    parse (text, result);
    return result;
}

juce::var parseValue (const juce::String& text)
{
    if (checkText (text).failed())
        return {};

    return juce::JSON::fromString (withoutOverlongIntegers (text));
}

juce::Result checkValue (const juce::var& value)
{
    ValueWalk walk;
    return walk.visit (value) ? juce::Result::ok() : juce::Result::fail (walk.error);
}

juce::Result write (const juce::var& value, juce::String& text, bool allOnOneLine, int maximumDecimalPlaces)
{
    text = {};
    const auto checked = checkValue (value);

    if (checked.wasOk())
        text = juce::JSON::toString (value, allOnOneLine, maximumDecimalPlaces);

    return checked;
}

juce::String toString (const juce::var& value, bool allOnOneLine, int maximumDecimalPlaces)
{
    juce::String text;
    write (value, text, allOnOneLine, maximumDecimalPlaces);
    return text;
}
} // namespace ovra::BoundedJson
