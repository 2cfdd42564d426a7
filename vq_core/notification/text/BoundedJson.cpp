#include "vq_core/notification/text/BoundedJson.h"

#include <vector>

namespace ovra::BoundedJson
{
namespace
{
juce::String tooDeep()
{
    return "JSON nested more than " + juce::String (Limits::maxDepth) + " levels deep is refused";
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
} // namespace

juce::Result checkText (const juce::String& text)
{
    if ((size_t) text.getNumBytesAsUTF8() > Limits::maxTextBytes)
        return juce::Result::fail (tooLong());

    // The same strings JUCE's parser reads: quoted by " or ', a backslash escaping the next
    // character. Brackets inside them do not nest.
    int depth = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;

                ++p;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > Limits::maxDepth)
                return juce::Result::fail (tooDeep());
        }
        else if (c == ']' || c == '}')
        {
            depth = juce::jmax (0, depth - 1);
        }
    }

    return juce::Result::ok();
}

juce::Result parse (const juce::String& text, juce::var& result)
{
    result = juce::var();
    const auto checked = checkText (text);

    if (checked.failed())
        return checked;

    juce::var parsed;
    const auto r = juce::JSON::parse (text, parsed);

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

    return juce::JSON::fromString (text);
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
