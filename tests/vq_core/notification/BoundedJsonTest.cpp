// The bounded JSON reader and writer: hostile texts (deep nesting, brackets in strings, long
// texts) and hostile values (cycles, deep nesting, a part shared so often that its text would
// explode) are refused with a message; everything else reads and writes as JUCE's JSON does.
#include "tests/support/HostileNumbers.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/util/OutsideText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace boundedJsonTest
{
using namespace ovra;

juce::String nested (const juce::String& open, const juce::String& close, int depth, const juce::String& inner = {})
{
    return juce::String::repeatedString (open, depth) + inner + juce::String::repeatedString (close, depth);
}

TEST (BoundedJson, TextsAreReadOrRefusedWithAReason)
{
    struct Case
    {
        const char* name;
        juce::String text;
        bool ok;
        const char* messagePart;
    };

    const Case cases[] = {
        { "object", "{\"a\": [1, 2.5, \"x\", true, null]}", true, "" },
        { "256 arrays", nested ("[", "]", 256), true, "" },
        { "257 arrays", nested ("[", "]", 257), false, "nested more than 256 levels" },
        { "300,000 brackets, unclosed", nested ("[", "", 300000), false, "nested more than 256 levels" },
        { "100,000 objects", nested ("{\"a\":", "}", 100000, "1"), false, "nested more than 256 levels" },
        { "brackets inside strings do not nest", "[\"" + juce::String::repeatedString ("[", 1000) + "\", '{{{{\\'[[']", true, "" },
        { "an escaped quote keeps the string open", "[\"\\\"" + juce::String::repeatedString ("[", 1000) + "\"]", true, "" },
        { "no JSON", "not json", false, "Expected '{' or '['" },
        { "empty", "", true, "" },
        { "null, as void is written", " null\n", true, "" },
        { "null inside a word", "nullx", false, "Expected '{' or '['" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::var result;
        const auto r = BoundedJson::parse (c.text, result);
        EXPECT_EQ (r.wasOk(), c.ok) << r.getErrorMessage();
        EXPECT_TRUE (r.getErrorMessage().contains (c.messagePart)) << r.getErrorMessage();

        if (! c.ok)
        {
            EXPECT_TRUE (result.isVoid());
        }

        // The any-value reader refuses the same texts.
        if (! c.ok && juce::String (c.messagePart).contains ("nested"))
        {
            EXPECT_TRUE (BoundedJson::parseValue (c.text).isVoid());
        }
    }

    // Read as JUCE reads it.
    const auto v = BoundedJson::parse ("{\"a\": [1, 12345678901234, 1.5e3], \"b\": \"\\u00e9\"}");
    EXPECT_TRUE (v["a"][0].isInt());
    EXPECT_TRUE (v["a"][1].isInt64());
    EXPECT_DOUBLE_EQ ((double) v["a"][2], 1500.0);
    EXPECT_EQ (v["b"].toString(), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));
    EXPECT_EQ (BoundedJson::parseValue ("\"bare\"").toString(), "bare");
}

TEST (BoundedJson, ReadsAsJucesParserDoes)
{
    // JUCE's own parser is the reference for the grammar, the quirks and the error positions.
    const char* const texts[] = {
        "{\"a\": 1, \"b\": 2, \"a\": 3}",              // a later key replaces the value in its place
        "{\"k\": [1, -2, - 3, 2147483648, -2147483649, 0.5, -1e-3, 4E2]}",
        "['single', \"esc \\\" \\\\ \\/ \\b\\f\\n\\r\\t \\u0041\\u00e9\\u20ac\\q\"]",
        "[true, false, null, {}, []]",
        "  \n [ ]  trailing text is not read",
        "{\"a\" 1}", "{a: 1}", "{\"\": 1}", "[1 2]", "[1,", "{\"a\": 1", "[\"open", "[\"\\u12G4\"]",
        "[\"\\u0000\"]", "[tru]", "[12x]", "[\n\n  @]", "x", "[-]",
    };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        juce::var ours, theirs;
        const auto r = BoundedJson::parse (text, ours);
        const auto expected = juce::JSON::parse (text, theirs);
        EXPECT_EQ (r.getErrorMessage(), expected.getErrorMessage());
        EXPECT_EQ (juce::JSON::toString (ours, true), juce::JSON::toString (theirs, true));
        EXPECT_EQ (juce::JSON::toString (BoundedJson::parseValue (text), true), juce::JSON::toString (juce::JSON::fromString (text), true));
    }
}

TEST (BoundedJson, AnObjectOfManyKeysReadsInTimeLinearInItsText)
{
    // 400,000 keys (8 MB): each key searched among all before it took two minutes. Every fourth
    // key comes again later with a new value, which replaces the first in its place.
    constexpr int numKeys = 400000;
    const auto keyOf = [] (int i) { return "key" + std::to_string ((i * 7919LL) % numKeys); };
    std::string text = "{";

    for (int i = 0; i < numKeys; ++i)
        text += (i > 0 ? ",\"" : "\"") + keyOf (i) + "\":" + std::to_string (i);

    for (int i = 0; i < numKeys; i += 4)
        text += ",\"" + keyOf (i) + "\":-" + std::to_string (i);

    text += "}";

    juce::var v;
    ASSERT_TRUE (BoundedJson::parse (juce::String (text), v).wasOk());
    const auto& properties = v.getDynamicObject()->getProperties();
    ASSERT_EQ (properties.size(), numKeys);

    for (int i = 0; i < numKeys; i += 997)
    {
        const juce::String key (keyOf (i));
        EXPECT_EQ (properties.getName (i).toString(), key) << "the order of first appearance";
        EXPECT_EQ ((int) properties[juce::Identifier (key)], i % 4 == 0 ? -i : i);
    }
}

TEST (BoundedJson, AReadWithABudgetEndsWhenItIsSpent)
{
    const auto text = "[" + juce::String::repeatedString ("{\"k\": \"abc\"},", 99999) + "{\"k\": \"abc\"}]";

    // Asked every 4096 values: a predicate that says stop on its third question ends the read.
    int questions = 0;
    BoundedJson::ReadBudget stopping;
    stopping.shouldStop = [&questions] { return ++questions == 3; };
    juce::var v;
    auto r = BoundedJson::parse (text, v, stopping);
    EXPECT_TRUE (r.failed() && stopping.stopped && ! stopping.tooLarge) << r.getErrorMessage();
    EXPECT_EQ (questions, 3);
    EXPECT_TRUE (v.isVoid());
    EXPECT_TRUE (r.getErrorMessage().contains ("The reading of the JSON was stopped"));

    // 100,000 objects of one short string: about 20 MB as JUCE holds them, from 1.4 MB of text.
    BoundedJson::ReadBudget small;
    small.maxValueBytes = 4 * 1024 * 1024;
    r = BoundedJson::parse (text, v, small);
    EXPECT_TRUE (r.failed() && small.tooLarge && ! small.stopped) << r.getErrorMessage();
    EXPECT_TRUE (r.getErrorMessage().contains ("would hold more than 4194304 bytes once read"));

    BoundedJson::ReadBudget enough;
    enough.maxValueBytes = 64 * 1024 * 1024;
    enough.shouldStop = [] { return false; };
    ASSERT_TRUE (BoundedJson::parse (text, v, enough).wasOk());
    EXPECT_EQ (v.size(), 100000);
    EXPECT_EQ (v[99999]["k"].toString(), "abc");
}

TEST (BoundedJson, IntegersBeyondTheInt64RangeReadAsTheNearestDouble)
{
    // JUCE's parser adds the digits up in an int64 before it checks (an overflow, and a wrapped
    // value); such numbers are read as doubles, every other number as JUCE reads it.
    struct Case
    {
        const char* text;
        double expected;
        bool isInt64;
    };

    const Case cases[] = {
        { "[9223372036854775807]", 9223372036854775807.0, true },
        { "[-9223372036854775807]", -9223372036854775807.0, true },
        { "[00000000000000000000000042]", 42.0, false },
        { "[9223372036854775808]", 9223372036854775808.0, false },
        { "[12345678901234567890]", 12345678901234567890.0, false },
        { "[-12345678901234567890]", -12345678901234567890.0, false },
        { "[12345678901234567890.5]", 12345678901234567890.5, false },
        { "[12345678901234567890e-10]", 1234567890.1234567890, false },
        { "[12345678901234567890E+3]", 12345678901234567890.0e3, false },
        { "[1e300, 12345678901234567890]", 12345678901234567890.0, false },
        // Exponents of more digits than JUCE's reader adds up without overflow.
        { "[1e9999990123689012345678]", std::numeric_limits<double>::infinity(), false },
        { "[-2.5E+0000000000012345678901]", -std::numeric_limits<double>::infinity(), false },
        { "[7e-99999999999]", 0.0, false },
        { "[0.0e99999999999]", 0.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto v = BoundedJson::parse (c.text);
        ASSERT_TRUE (v.isArray());
        const auto& number = v[v.size() - 1];
        EXPECT_EQ (number.isInt64(), c.isInt64);
        EXPECT_DOUBLE_EQ ((double) number, c.expected);
        EXPECT_DOUBLE_EQ ((double) BoundedJson::parseValue (c.text)[v.size() - 1], c.expected);
    }

    // Digits inside strings stay as they are, and a million digits read as infinity, not a hang.
    const auto text = BoundedJson::parse ("{\"id\": \"123456789012345678901234567890\", \"k\": ['9999999999999999999999']}");
    EXPECT_EQ (text["id"].toString(), "123456789012345678901234567890");
    EXPECT_EQ (text["k"][0].toString(), "9999999999999999999999");
    const auto huge = BoundedJson::parse ("[" + juce::String::repeatedString ("9", 1000000) + "]");
    ASSERT_TRUE (huge.isArray());
    EXPECT_TRUE (std::isinf ((double) huge[0]));
}

TEST (BoundedJson, GeneratedHostileNumbersReadAsTheNearestDoubleOfTheirDigits)
{
    // JSON has no "+" before a number; a bare integer takes the integer path and is left to the
    // cases above.
    for (const auto& n : test::hostileNumbers::generate (3000, 2541, { false, true }))
    {
        SCOPED_TRACE (n.text.substr (0, 200));
        const auto v = BoundedJson::parse (juce::String ("[") + n.text.c_str() + ", 1]");
        ASSERT_TRUE (v.isArray());
        ASSERT_EQ ((double) v[0], n.value);
        ASSERT_EQ ((double) BoundedJson::parseValue (juce::String ("{\"k\": ") + n.text.c_str() + "}")["k"], n.value);
    }
}

TEST (BoundedJson, ValuesThatHoldThemselvesOrNestTooDeeplyAreRefused)
{
    auto* selfObject = new juce::DynamicObject();
    juce::var self (selfObject);
    selfObject->setProperty ("self", self);

    juce::var ring (juce::Array<juce::var>{});
    juce::var inner (juce::Array<juce::var>{});
    ring.getArray()->add (inner);
    inner.getArray()->add (ring);

    juce::var deep = 1;
    for (int i = 0; i < 257; ++i)
        deep = juce::var (juce::Array<juce::var> { deep });

    juce::var allowed = 1;
    for (int i = 0; i < 256; ++i)
        allowed = juce::var (juce::Array<juce::var> { allowed });

    // Twenty-five levels of one array held twice: 2^25 copies in the text.
    juce::var shared (juce::Array<juce::var>{ 1 });
    for (int i = 0; i < 25; ++i)
        shared = juce::var (juce::Array<juce::var> { shared, shared });

    // A property that holds a sibling twice is no cycle.
    auto* siblingObject = new juce::DynamicObject();
    juce::var leaf (juce::Array<juce::var> { 1 });
    siblingObject->setProperty ("x", leaf);
    siblingObject->setProperty ("y", leaf);
    juce::var siblings (siblingObject);

    struct Case
    {
        const char* name;
        juce::var value;
        const char* messagePart; // empty: written
    };

    const Case cases[] = {
        { "an object holding itself", self, "refers to itself" },
        { "two arrays holding each other", ring, "refers to itself" },
        { "257 levels", deep, "nested more than 256 levels" },
        { "256 levels", allowed, "" },
        { "a part shared 2^25 times", shared, "more than 1000000 arrays and objects" },
        { "a part held twice", siblings, "" },
        { "a number", 1.5, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String text = "old";
        const auto r = BoundedJson::write (c.value, text, true, 15);

        if (juce::String (c.messagePart).isEmpty())
        {
            EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
            EXPECT_EQ (text, juce::JSON::toString (c.value, true, 15));
        }
        else
        {
            EXPECT_TRUE (r.getErrorMessage().contains (c.messagePart)) << r.getErrorMessage();
            EXPECT_TRUE (r.getErrorMessage().contains ("cannot be written as JSON"));
            EXPECT_TRUE (text.isEmpty());
            EXPECT_TRUE (BoundedJson::toString (c.value).isEmpty());
        }
    }

    // Cut the cycles so the values can go.
    selfObject->removeProperty ("self");
    inner.getArray()->clear();
}

TEST (BoundedJson, WrittenTextReadsBackEqual)
{
    const auto v = BoundedJson::parse ("{\"name\": \"x\\\"y\", \"list\": [1, -2, 0.25, [true, false]], \"o\": {}}");
    ASSERT_TRUE (v.isObject());

    for (const bool oneLine : { true, false })
    {
        const auto text = BoundedJson::toString (v, oneLine, 15);
        EXPECT_EQ (text, juce::JSON::toString (v, oneLine, 15));
        EXPECT_EQ (BoundedJson::toString (BoundedJson::parse (text), oneLine, 15), text);
    }

    // Void (what the empty text reads as) is written as JUCE writes it and reads back as void.
    juce::var back (1);
    ASSERT_TRUE (BoundedJson::parse (BoundedJson::toString (juce::var()), back).wasOk());
    EXPECT_TRUE (back.isVoid());
}

TEST (BoundedJson, BrokenUtf8FromBytesMadeWithoutRepairReadsAsTheRepairedText)
{
    // Lead bytes without their continuations at the very end, a lone continuation and an
    // overlong form: text a percent-decoded URL can hold. The reader sees the repaired text.
    for (const char* bytes : { "[\"a\xe2\x82", "[\"\x80\"]", "{\"\xc0\xaf\": 1}", "  \xf4\x90\x80\x80" })
    {
        SCOPED_TRACE (bytes);
        const juce::String broken (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + std::strlen (bytes)));
        const auto fixed = OutsideText::fromBytes (bytes, std::strlen (bytes));

        juce::var a, b;
        const auto ra = BoundedJson::parse (broken, a);
        const auto rb = BoundedJson::parse (fixed, b);
        EXPECT_EQ (ra.getErrorMessage(), rb.getErrorMessage());
        EXPECT_EQ (BoundedJson::toString (a), BoundedJson::toString (b));
        EXPECT_EQ (BoundedJson::toString (BoundedJson::parseValue (broken)), BoundedJson::toString (BoundedJson::parseValue (fixed)));
    }
}
} // namespace boundedJsonTest
