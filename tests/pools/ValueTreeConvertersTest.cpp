/*
 * Checks the conversions between JSON-style objects, value trees and compressed base64 text, and
 * the depth-first visitor over a tree. Most tests run a table of cases: parse turns the JSON into
 * a var, the converter runs, and xmlOf or JSON::toString makes the result a single line to compare
 * with the expected text. The tables also fix what a conversion drops, such as array elements, so
 * a change there shows up as a failing row.
 */
#include "pools/ValueTreeConverters.h"

#include <gtest/gtest.h>

#if OVRA_TEST_HAVE_ZLIB
 #include <zlib.h>
#endif

namespace ValueTreeConvertersTest
{
namespace C = ovra::ValueTreeConverters;

// JUCE gives a void var for malformed JSON instead of an error, so a typo in a case would quietly
// test a void input.
juce::var parse (const juce::String& json) { return juce::JSON::parse (json); }

juce::String xmlOf (const juce::ValueTree& v)
{
    // An invalid tree gets a word of its own, so it can't be mistaken for an empty but valid one
    // such as <Data/>.
    return v.isValid() ? v.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String ("invalid");
}

TEST (ValueTreeConverters, ObjectsAndTreesConvertBothWays)
{
    struct Case { const char* json; const char* expectedXml; };

    // Plain values become properties and nested objects become children named after their key. An
    // array leaves only an empty child, and a root that is no object gives the bare named root.
    const Case toTree[] = {
        { R"({"a": 1, "b": {"c": 2}})", R"(<Data a="1"><b c="2"/></Data>)" },
        { R"({"list": [1, 2], "x": "t"})", R"(<Data x="t"><list/></Data>)" },
        { R"([1, 2])", R"(<Data/>)" },
        { R"(5)", R"(<Data/>)" },
    };

    for (auto& c : toTree)
        EXPECT_EQ (xmlOf (C::convertDynamicObjectToValueTree (parse (c.json), "Data")), c.expectedXml) << c.json;

    // Children of one type overwrite each other in the object: the last wins.
    auto tree = juce::ValueTree::fromXml (R"(<A x="1"><B y="1"/><B y="2"/></A>)");
    // Values read from XML are strings, hence "1" in quotes.
    EXPECT_EQ (juce::JSON::toString (C::convertValueTreeToDynamicObject (tree), true), R"({"x": "1", "B": {"y": "2"}})");

    juce::DynamicObject::Ptr target (new juce::DynamicObject());
    target->setProperty ("keep", 1);
    // Copies the root's own properties only: keep survives, x is added, and the B children don't
    // appear.
    C::copyValueTreePropertiesToDynamicObject (tree, juce::var (target.get()));
    EXPECT_EQ (juce::JSON::toString (juce::var (target.get()), true), R"({"keep": 1, "x": "1"})");
    C::copyValueTreePropertiesToDynamicObject (tree, juce::var (3)); // no object: nothing happens
}

TEST (ValueTreeConverters, ObjectsThatHoldThemselvesEndInAnEmptyChild)
{
    juce::DynamicObject::Ptr o (new juce::DynamicObject());
    o->setProperty ("self", juce::var (o.get()));

    auto tree = C::convertDynamicObjectToValueTree (juce::var (o.get()), "Loop");
    int depth = 0;

    for (auto t = tree; t.getNumChildren() > 0; t = t.getChild (0))
        ++depth;

    // The depth limit is what ends the recursion. The loop counts links below the root, so the
    // deepest, empty child sits at maxDepth + 1.
    EXPECT_EQ (depth, C::maxDepth + 1);
    o->removeProperty ("self"); // break the cycle so the object goes
}

TEST (ValueTreeConverters, ComponentListsNestComponents)
{
    struct Case { const char* json; const char* expectedXml; };

    // An array becomes ContentProperties and an object becomes Component, while a childComponents
    // array nests its items directly, with no wrapper. Other arrays and loose numbers in a list
    // are dropped, a childComponents that is a number stays a property, and text at the root gives
    // no tree.
    const Case cases[] = {
        { R"([{"id": "Knob1", "x": 10, "childComponents": [{"id": "Inner"}]}])",
          R"(<ContentProperties><Component id="Knob1" x="10"><Component id="Inner"/></Component></ContentProperties>)" },
        { R"({"id": "Panel", "childComponents": 3, "items": [1]})", R"(<Component id="Panel" childComponents="3"/>)" },
        { R"([{"id": "A"}, 4, [{"id": "B"}]])", R"(<ContentProperties><Component id="A"/><ContentProperties><Component id="B"/></ContentProperties></ContentProperties>)" },
        { R"("text")", "invalid" },
    };

    for (auto& c : cases)
        EXPECT_EQ (xmlOf (C::convertContentPropertiesToValueTree (parse (c.json))), c.expectedXml) << c.json;

    // Only an array of children nests; an object there stays a plain property.
    auto single = C::convertContentPropertiesToValueTree (parse (R"({"id": "Panel", "childComponents": {"id": "NotAList"}})"));
    EXPECT_EQ (single.getNumChildren(), 0);
    EXPECT_TRUE (single["childComponents"].isObject());
}

TEST (ValueTreeConverters, CompressedTextRoundTripsAndIsZlib)
{
    // The two Leaf siblings matter: the tree must bring both back, whereas the object form would
    // keep only the last.
    auto tree = juce::ValueTree::fromXml (R"(<Root a="1" s="text"><Mid b="2.5"><Leaf c="x"/><Leaf c="y"/></Mid><Other/></Root>)");
    const auto text = C::convertValueTreeToBase64 (tree);

    auto back = C::convertBase64ToValueTree (text);
    EXPECT_TRUE (back.isEquivalentTo (tree)) << xmlOf (back);
    EXPECT_EQ (juce::JSON::toString (C::convertBase64ToDynamicObject (text), true),
               juce::JSON::toString (C::convertValueTreeToDynamicObject (tree), true));
    // Here b is a number from JSON and a string from XML. JUCE compares the two as equal.
    EXPECT_TRUE (C::convertBase64ToValueTree (C::convertDynamicObjectToBase64 (parse (R"({"a": {"b": 1}})"), "Data"))
                     .isEquivalentTo (juce::ValueTree::fromXml (R"(<Data><a b="1"/></Data>)")));

    // The text is JUCE's "size.text" base64 of a zlib stream that zlib itself inflates.
    juce::MemoryBlock compressed;
    ASSERT_TRUE (compressed.fromBase64Encoding (text));
    // The number before the dot is the decoded byte count, not the length of the text.
    EXPECT_TRUE (text.startsWith (juce::String ((int) compressed.getSize()) + "."));

    juce::MemoryOutputStream raw;
    tree.writeToStream (raw);

#if OVRA_TEST_HAVE_ZLIB
    // The spare 64 bytes let a slightly too long result reach the size check below instead of
    // failing inside uncompress.
    std::vector<Bytef> inflated (raw.getDataSize() + 64);
    // Goes in as the buffer's capacity and comes back as the inflated size.
    uLongf size = (uLongf) inflated.size();
    ASSERT_EQ (uncompress (inflated.data(), &size, static_cast<const Bytef*> (compressed.getData()), (uLong) compressed.getSize()), Z_OK);
    ASSERT_EQ ((size_t) size, raw.getDataSize());
    EXPECT_EQ (std::memcmp (inflated.data(), raw.getData(), size), 0);
#else
    // A build without zlib fails here, so the format check can't be skipped unnoticed.
    ADD_FAILURE() << "zlib was not found when the tests were built (zlib1g-dev, scripts/setup)";
#endif

    // Malformed texts, such as a count without a dot, a dot without a count or a character outside
    // the alphabet, must give an invalid tree.
    for (auto* bad : { "", "no count here", "12", ".AAAA", "5.#" })
        EXPECT_FALSE (C::convertBase64ToValueTree (bad).isValid()) << bad;

    // The object route answers bad text with an empty object, not a void value.
    EXPECT_EQ (juce::JSON::toString (C::convertBase64ToDynamicObject ("nonsense"), true), "{}");
}

TEST (ValueTreeConverters, VisitorWalksDepthFirstAndStopsAtTheFirstFalse)
{
    auto tree = juce::ValueTree::fromXml (R"(<A><B><C/></B><D/><E/></A>)");

    struct Case { const char* refuse; bool result; const char* visited; };

    const Case cases[] = {
        { "", true, "ABCDE" },
        { "B", false, "AB" },   // B's children are not visited, and the walk ends
        { "C", false, "ABC" },
        { "A", false, "A" },
    };

    for (auto& c : cases)
    {
        juce::String visited;
        const bool r = C::forEach (tree, [&] (juce::ValueTree& v)
        {
            // Recorded before the answer is given, so the refused node is in the list too.
            // Refusing C gives "ABC": A and B were accepted, and D and E are never reached.
            visited << v.getType().toString();
            return v.getType().toString() != c.refuse;
        });

        EXPECT_EQ (r, c.result) << c.refuse;
        EXPECT_EQ (visited, c.visited) << c.refuse;
    }
}
} // namespace ValueTreeConvertersTest
