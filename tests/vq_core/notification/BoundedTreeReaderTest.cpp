/*
 * Feeds BoundedTreeReader with JUCE's binary tree format, its compressed and text-encoded forms,
 * and XML, both well-formed and hostile. Good input must give an equal tree; refused input must
 * give an invalid tree and a failed result, mostly with a message that names the reason. In the
 * binary form a node is its type as a zero-terminated string, a property count, the properties, a
 * child count and the children. streamOf gets such bytes from JUCE's own writer, while bytesOf and
 * the byte arrays set single fields by hand, for streams which that writer would not produce.
 */
#include "vq_core/notification/text/BoundedTreeReader.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ovra;
using Limits = BoundedTreeReader::Limits;

namespace
{
juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

// The callback writes the fields one by one, so counts and sizes can contradict the data that
// follows them.
juce::MemoryBlock bytesOf (std::function<void (juce::MemoryOutputStream&)> write)
{
    juce::MemoryOutputStream out;
    write (out);
    return out.getMemoryBlock();
}

// One tree with each kind of value the tests rely on, nested and empty arrays and a void included.
// Each call builds a new, equal tree.
juce::ValueTree richTree()
{
    juce::ValueTree root ("Processor");
    root.setProperty ("Type", "SynthChain", nullptr);
    root.setProperty ("Gain", 0.5, nullptr);
    root.setProperty ("Flag", true, nullptr);
    // The cast comes before the shift, so 2^40 is computed in 64 bits; it does not fit an int.
    root.setProperty ("Big", (juce::int64) 1 << 40, nullptr);
    root.setProperty ("Int", 7, nullptr);
    root.setProperty ("List", juce::Array<juce::var> { 1, "two", 3.0, juce::Array<juce::var> { false }, juce::Array<juce::var>() }, nullptr);
    root.setProperty ("Blob", juce::MemoryBlock ("\x01\x02\x03", 3), nullptr);
    root.setProperty ("Nothing", juce::var(), nullptr);
    // The name holds characters of two, three and four UTF-8 bytes, which must pass the check for
    // valid UTF-8.
    root.setProperty (juce::Identifier (juce::String::fromUTF8 ("St\xc3\xa4rke \xe2\x86\x92 \xf0\x9f\x8e\xb9")), 1, nullptr);
    juce::ValueTree children ("ChildProcessors");
    children.appendChild (juce::ValueTree ("Processor"), nullptr);
    root.appendChild (children, nullptr);
    root.appendChild (juce::ValueTree ("EditorStates"), nullptr);
    return root;
}

// Writes a chain of nodes without recursion. The children are the last field of a node, so nothing
// follows them and no level needs closing: nested (2) is 'a' 0 0 1 1 'a' 0 0 0, where 1 1 is the
// child count 1 (one byte long, value 1).
juce::MemoryBlock nested (int levels)
{
    return bytesOf ([&] (auto& out) {
        for (int i = 0; i < levels; ++i)
        {
            out.writeString ("a");
            out.writeCompressedInt (0);
            out.writeCompressedInt (i + 1 < levels ? 1 : 0);
        }
    });
}
} // namespace

TEST (BoundedTreeReader, ReadsWhatTheWriterWritesAndNoPrefixHarms)
{
    const auto bytes = streamOf (richTree());
    // Starts as a failure, so wasOk below proves that the reader has set it.
    auto result = juce::Result::fail ("");
    EXPECT_TRUE (BoundedTreeReader::readBinary (bytes.getData(), bytes.getSize(), result).isEquivalentTo (richTree()));
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();

    // A prefix that stops between two fields reads as JUCE reads it (the rest as nothing); one
    // that cuts a value or a count short is refused.
    int refused = 0;
    // Takes every length from 0 up to one byte short of the whole. Whichever way a cut is read,
    // the tree and the result must agree.
    for (size_t n = 0; n < bytes.getSize(); ++n)
    {
        const auto tree = BoundedTreeReader::readBinary (bytes.getData(), n, result);
        ASSERT_EQ (tree.isValid(), result.wasOk()) << n;
        refused += result.failed() ? 1 : 0;
    }
    // Guards against a reader that accepts nearly every cut: more than half of them have to be
    // refused.
    EXPECT_GT (refused, (int) bytes.getSize() / 2);

    // Text read as a tree is a tree whose type is the text, as JUCE's reader makes of it.
    EXPECT_EQ (BoundedTreeReader::readBinary ("plain", 5, result).getType().toString(), "plain");

    // Nesting up to the limit reads.
    const auto deepest = nested (Limits::maxDepth);
    EXPECT_TRUE (BoundedTreeReader::readBinary (deepest.getData(), deepest.getSize(), result).isValid());
}

TEST (BoundedTreeReader, RefusesHostileStreamsWithAReason)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason;
    };

    // Type "a", no properties, then a child count of four bytes, 0x7fffffff, with nothing behind
    // it. The count has to be refused before anything is reserved or looped over for it.
    const unsigned char manyChildren[] = { 'a', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f };
    const unsigned char manyProperties[] = { 'a', 0, 4, 0xff, 0xff, 0xff, 0x7f };
    // Property "d" claims a value of 0x40000000 bytes (1 GB), but only the type byte 8, three data
    // bytes and the child count follow.
    const unsigned char hugeBinary[] = { 'a', 0, 1, 1, 'd', 0, 4, 0x00, 0x00, 0x00, 0x40, 8, 1, 2, 3, 0 };
    // The value size is 2: the type byte 1 for an int and a single data byte, where an int takes 1
    // + 4 = 5.
    const unsigned char shortInt[] = { 'a', 0, 1, 1, 'i', 0, 1, 2, 1, 0, 0, 0, 0, 0 };
    const unsigned char emptyName[] = { 'a', 0, 1, 1, 0, 0, 0 };
    // JUCE decodes names as UTF-8: these come back as other names (0xC0 0x80 as a NUL), so the
    // tree would not write back as it read.
    const unsigned char brokenType[] = { 0xc0, 0x80, 'a', 0, 0, 0 };
    const unsigned char brokenProperty[] = { 'a', 0, 1, 1, 0xa0, 0xa0, 0, 0, 0 };
    // The child's type ends after two bytes of a three-byte character.
    const unsigned char brokenChildType[] = { 'a', 0, 0, 1, 1, 'b', 0xe2, 0x82, 0, 0, 0 };

    const Case cases[] = {
        { "50,000 nested nodes", nested (50000), "nests deeper than 256 levels" },
        { "one level too deep", nested (Limits::maxDepth + 1), "nests deeper" },
        { "2^31 - 1 children", { manyChildren, sizeof (manyChildren) }, "child count" },
        { "2^31 - 1 properties in 7 bytes", { manyProperties, sizeof (manyProperties) }, "property count" },
        { "a 1 GB binary", { hugeBinary, sizeof (hugeBinary) }, "claims more bytes" },
        { "an int of 2 bytes", { shortInt, sizeof (shortInt) }, "wrong size" },
        { "an empty property name", { emptyName, sizeof (emptyName) }, "name is empty" },
        { "a type of broken UTF-8", { brokenType, sizeof (brokenType) }, "not valid UTF-8" },
        { "a property name of stray continuation bytes", { brokenProperty, sizeof (brokenProperty) }, "not valid UTF-8" },
        { "a child's type cut inside a character", { brokenChildType, sizeof (brokenChildType) }, "not valid UTF-8" },
        { "1,000 nested arrays", bytesOf ([] (auto& out) {
              // Built from the inside out: each pass wraps the value in an array of one element
              // (type byte 7, count 1) and puts its size in front. The first pass turns the void
              // into 1 4 7 1 1 0, which is size 4, type 7, count 1, void.
              juce::MemoryBlock value ("\0", 1); // void
              for (int i = 0; i < 1000; ++i)
              {
                  juce::MemoryOutputStream array;
                  array.writeByte (7);
                  array.writeCompressedInt (1);
                  array << value;
                  juce::MemoryOutputStream sized;
                  sized.writeCompressedInt ((int) array.getDataSize());
                  sized << array.getMemoryBlock();
                  value = sized.getMemoryBlock();
              }
              out.writeString ("a");
              out.writeCompressedInt (1);
              out.writeString ("list");
              out << value;
              out.writeCompressedInt (0);
          }),
          "nests deeper" },
        { "an array larger than its value", bytesOf ([] (auto& out) {
              out.writeString ("a");
              out.writeCompressedInt (1);
              out.writeString ("list");
              // The array claims 4 bytes. Its type byte and count use 3 of them, which leaves 1
              // for an element that claims 5 bytes of its own.
              out.writeCompressedInt (4);
              out.writeByte (7);
              out.writeCompressedInt (1);
              out.writeCompressedInt (5);
              out.writeByte (1);
              out.writeInt (1);
              out.writeCompressedInt (0);
          }),
          "claims more bytes" },
        { "1,025 properties on one node", bytesOf ([] (auto& out) {
              out.writeString ("a");
              // One more than the limit. The names all differ and the values are void, so only the
              // number of properties can be the reason.
              out.writeCompressedInt (1025);
              for (int i = 0; i < 1025; ++i)
              {
                  out.writeString ("p" + juce::String (i));
                  out.writeCompressedInt (0);
              }
              out.writeCompressedInt (0);
          }),
          "more than 1024 properties" },
        { "10,000 distinct names", bytesOf ([] (auto& out) {
              // Depth and node count stay within bounds here; only the names are too many. Names
              // become Identifiers, whose texts JUCE keeps in a pool shared by the whole process.
              out.writeString ("a");
              out.writeCompressedInt (0);
              out.writeCompressedInt (10000);
              for (int i = 0; i < 10000; ++i)
              {
                  out.writeString ("n" + juce::String (i));
                  out.writeCompressedInt (0);
                  out.writeCompressedInt (0);
              }
          }),
          "different names" },
        { "1,000,001 nodes", bytesOf ([] (auto& out) {
              // The root and 1,000,000 children make one node too many. All are called "a", so the
              // limit on different names does not apply first. A child takes 4 bytes, about 4 MB
              // in all.
              out.writeString ("a");
              out.writeCompressedInt (0);
              out.writeCompressedInt (1000000);
              for (int i = 0; i < 1000000; ++i)
              {
                  out.writeString ("a");
                  out.writeCompressedInt (0);
                  out.writeCompressedInt (0);
              }
          }),
          "more than 1000000" },
        { "nothing", {}, "no data" },
    };

    for (const auto& c : cases)
    {
        // Starts as ok with an empty message, so a reader that refused without giving a reason
        // would fail the check below.
        auto result = juce::Result::ok();
        const auto tree = BoundedTreeReader::readBinary (c.bytes.getData(), c.bytes.getSize(), result);
        EXPECT_FALSE (tree.isValid()) << c.name;
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << c.name << ": " << result.getErrorMessage();
    }
}

TEST (BoundedTreeReader, CompressedTextRoundTripsAndBombsAreRefused)
{
    const auto tree = richTree();
    juce::MemoryOutputStream compressed;
    {
        // The inner scope matters: the compressor writes its last bytes when it is destroyed, so
        // compressed is complete only after the closing brace.
        juce::GZIPCompressorOutputStream zip (compressed, 9);
        tree.writeToStream (zip);
    }
    // JUCE's own text form, which is the byte count in decimal, a dot and then the encoded data.
    const auto text = compressed.getMemoryBlock().toBase64Encoding();

    auto result = juce::Result::fail ("");
    EXPECT_TRUE (BoundedTreeReader::readCompressedText (text, result).isEquivalentTo (tree));
    EXPECT_TRUE (result.wasOk());

    // 65 MB of zeros inflate beyond the limit.
    juce::MemoryOutputStream bomb;
    {
        // 65 blocks of 1 MiB exceed the limit by one block, while the compressed data stays small.
        // The limit must therefore be applied to the inflated size.
        juce::GZIPCompressorOutputStream zip (bomb, 9);
        juce::MemoryBlock zeros (1024 * 1024, true);
        for (int i = 0; i < 65; ++i)
            zip.write (zeros.getData(), zeros.getSize());
    }
    EXPECT_FALSE (BoundedTreeReader::readCompressed (bomb.getData(), bomb.getDataSize(), result).isValid());
    EXPECT_TRUE (result.getErrorMessage().contains ("64 MB")) << result.getErrorMessage();

    // The number before the dot is a claim about the size: "12." has no data behind it, and
    // "2000000000.abcd" asks for 2 GB with four characters.
    for (auto bad : { "", "12.", "2000000000.abcd", "not base64 at all" })
    {
        EXPECT_FALSE (BoundedTreeReader::readCompressedText (bad, result).isValid()) << bad;
        EXPECT_TRUE (result.failed());
    }
}

TEST (BoundedTreeReader, XmlPresetsReadAndHostileXmlIsRefused)
{
    // The angle brackets in the comment and in the CDATA section are not elements and must not
    // count as nesting. The line also covers a single-quoted attribute, a self-closing element and
    // an entity.
    const juce::String preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- a comment <with> brackets -->\r\n"
                                "<Preset Version=\"3.0.0\" Tags='a/b'><Content><Control type=\"ScriptSlider\" id=\"Knob &gt; 1\" value=\"0.5\"/>"
                                "<![CDATA[<not an element>]]></Content></Preset>";
    auto result = juce::Result::fail ("");
    const auto tree = BoundedTreeReader::readXml (preset, result);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (tree.getType().toString(), "Preset");
    // The first child of the first child is the Control element, and &gt; in its id has been
    // decoded.
    EXPECT_EQ (tree.getChild (0).getChild (0)["id"].toString(), "Knob > 1");

    // None of the 50,000 elements is closed, yet the message must name the depth, so the limit has
    // to take effect before the end of the text is reached. The other text has 1,025 attributes of
    // different names, one over the limit.
    juce::String deep, manyAttributes = "<a";
    for (int i = 0; i < 50000; ++i)
        deep << "<a>";
    for (int i = 0; i < 1025; ++i)
        manyAttributes << " p" << i << "=\"1\"";
    manyAttributes << "/>";

    struct Case
    {
        juce::String text;
        const char* reason;
    };

    // The last three cases are a quote that never ends, a value without quotes and a comment that
    // never ends.
    for (const auto& c : { Case { deep, "deeper than 256" }, Case { manyAttributes, "more than 1024 attributes" },
                           Case { "<a b=\"1>", "not closed" }, Case { "<a b=1/>", "not quoted" }, Case { "<!-- open", "comment" } })
    {
        // Only the first 40 characters are printed on a failure, since the nested text is 150,000
        // characters long.
        EXPECT_FALSE (BoundedTreeReader::readXml (c.text, result).isValid()) << c.text.substring (0, 40);
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
    }

    EXPECT_FALSE (BoundedTreeReader::readXml ("plain text", result).isValid());
    EXPECT_TRUE (result.getErrorMessage().contains ("not XML")) << result.getErrorMessage();
}
