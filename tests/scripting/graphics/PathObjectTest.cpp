// The script Path object through the interpreter: building, loading JUCE's binary path stream
// from byte arrays, bounds, the winding rule across clear, and hostile values.
#include "tests/scripting/graphics/GraphicsTestHelpers.h"

#include <cmath>
#include <limits>

namespace PathObjectTest
{
using namespace ovra;
using namespace ovra::test;

/** The script array text of a path stream: command bytes and little-endian floats. */
struct StreamText
{
    // Returns the object itself, so a whole stream is written as one chain in the order the loader
    // reads it.
    StreamText& command (char c)
    {
        bytes.add ((juce::uint8) c);
        return *this;
    }

    // Writes the lowest byte first by shifting, which is independent of the host's byte order:
    // 1.0f has the bits 0x3f800000 and becomes 0, 0, 128, 63.
    StreamText& floats (std::initializer_list<float> values)
    {
        for (auto f : values)
        {
            juce::uint32 bits;
            // Copying the bits keeps the exact pattern, NaN included; a cast to an integer would
            // convert the value instead.
            std::memcpy (&bits, &f, 4);
            for (int i = 0; i < 4; ++i)
                bytes.add ((juce::uint8) ((bits >> (8 * i)) & 0xff));
        }
        return *this;
    }

    // Bytes appear as decimal numbers without a space after the bracket, so a stream starting with
    // 'm' begins with "[109,". The wrapping case below replaces exactly that prefix.
    juce::String text() const
    {
        juce::StringArray s;
        for (auto b : bytes)
            s.add (juce::String ((int) b));
        return "[" + s.joinIntoString (", ") + "]";
    }

    juce::Array<juce::uint8> bytes;
};

// Gives one token per element. Curves show just their end point, so a wrong control point does not
// show up in comparisons made with this text.
juce::String elements (const juce::Path& p)
{
    juce::StringArray s;
    for (juce::Path::Iterator i (p); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: s.add ("m" + juce::String (i.x1) + "," + juce::String (i.y1)); break;
            case juce::Path::Iterator::lineTo: s.add ("l" + juce::String (i.x1) + "," + juce::String (i.y1)); break;
            case juce::Path::Iterator::quadraticTo: s.add ("q" + juce::String (i.x2) + "," + juce::String (i.y2)); break;
            case juce::Path::Iterator::cubicTo: s.add ("b" + juce::String (i.x3) + "," + juce::String (i.y3)); break;
            case juce::Path::Iterator::closePath: s.add ("c"); break;
        }
    }
    return s.joinIntoString (" ");
}

// The steps share one path object and build on each other: a load is checked against what the step
// before it left behind.
TEST (PathObject, LoadsEveryCommandOfThePathStreamAndIgnoresWhatIsNoByteArray)
{
    GraphicsTree t;
    auto& path = t.path();
    EXPECT_EQ (path.getObjectName().toString(), "Path");
    EXPECT_EQ (path.getMethodNames().size(), 8);
    EXPECT_TRUE (path.getPath().isEmpty());
    // A new path starts with the non-zero rule, so the even-odd rule seen after loading must come
    // from the stream.
    EXPECT_TRUE (path.getPath().isUsingNonZeroWinding());

    StreamText s;
    // In JUCE's format 'n' selects non-zero winding and 'z' even-odd. With both present the later
    // one decides, hence the false below. The line to 99,99 stands behind 'e' and must not appear.
    s.command ('n').command ('m').floats ({ 1, 2 }).command ('l').floats ({ 3, 4 }).command ('q').floats ({ 5, 6, 7, 8 })
        .command ('b').floats ({ 9, 10, 11, 12, 13, 14 }).command ('c').command ('?').command ('z').command ('e')
        .command ('l').floats ({ 99, 99 });

    ASSERT_TRUE (t.run ("path.loadFromData(" + s.text() + ");").wasOk());
    EXPECT_EQ (elements (path.getPath()), "m1,2 l3,4 q7,8 b13,14 c") << "an unknown byte is skipped, e ends the path";
    EXPECT_FALSE (path.getPath().isUsingNonZeroWinding());

    // A number or a text changes nothing; values beyond a byte wrap (256 + 109 is 'm').
    ASSERT_TRUE (t.run ("path.loadFromData(5); path.loadFromData(\"abc\");").wasOk());
    EXPECT_EQ (elements (path.getPath()), "m1,2 l3,4 q7,8 b13,14 c");

    StreamText wrapped;
    wrapped.command ('m').floats ({ 4, 5 });
    auto text = wrapped.text().replace ("[109,", "[365,");
    ASSERT_TRUE (t.run ("path.loadFromData(" + text + ");").wasOk());
    // The earlier elements are gone: loading replaces the path and does not append to it.
    EXPECT_EQ (elements (path.getPath()), "m4,5");

    // clear keeps the winding rule the data set; an empty array clears.
    ASSERT_TRUE (t.run ("path.clear();").wasOk());
    EXPECT_TRUE (path.getPath().isEmpty());
    EXPECT_FALSE (path.getPath().isUsingNonZeroWinding());
    EXPECT_EQ (path.getPath().getBounds(), juce::Rectangle<float>());

    // The line makes the path non-empty first; otherwise the empty array would have nothing to
    // clear.
    ASSERT_TRUE (t.run ("path.lineTo(1, 1); path.loadFromData([]);").wasOk());
    EXPECT_TRUE (path.getPath().isEmpty());
    // Covers the whole test: neither the number, the text nor the wrapped value reported anything.
    EXPECT_TRUE (t.takeConsoleMessages().isEmpty());
}

TEST (PathObject, BuildsSanitisedPointsAndAnswersScaledBounds)
{
    GraphicsTree t;
    auto& path = t.path();

    ASSERT_TRUE (t.run ("path.startNewSubPath(10, 10); path.lineTo(20, 30);").wasOk());
    EXPECT_EQ (t.eval ("path.getBounds(2)").toString(), juce::var (juce::Array<juce::var> (20.0, 20.0, 20.0, 40.0)).toString());
    // Index 2 is the width: x runs from 10 to 20, so at scale 1 it is 10.
    EXPECT_EQ ((double) t.eval ("path.getBounds(1)")[2], 10.0);

    ASSERT_TRUE (t.run ("path.clear(); path.quadraticTo(0, 10, 10, 0); path.addArc([0, 0, 20, 20], 0, 3.14159);").wasOk());
    // The curve reaches down to y = 10 at most. The half turn starts at the top of the 20 by 20
    // box and ends at its bottom, so 20 can come from the arc alone; the tolerance allows for its
    // approximation.
    EXPECT_NEAR (path.getPath().getBounds().getBottom(), 20.0f, 0.1f);
    ASSERT_TRUE (t.run ("path.closeSubPath(); path.clear();").wasOk());
    EXPECT_EQ (t.eval ("path.getBounds(3)").toString(), juce::var (juce::Array<juce::var> (0.0, 0.0, 0.0, 0.0)).toString());

    // An arc of the empty rectangle adds nothing JUCE can draw.
    ASSERT_TRUE (t.run ("path.addArc(5, 0, 1);").wasOk());
    EXPECT_EQ (path.getPath().getBounds(), juce::Rectangle<float>());

    // lineTo(NaN, 5) goes to (0, 5) and says so.
    t.takeConsoleMessages();
    path.lineTo (std::numeric_limits<double>::quiet_NaN(), 5);
    // The leading m0,0 is JUCE's doing: lineTo on an empty path first starts a sub-path at the
    // origin. It also shows that the empty arc had left no element.
    EXPECT_EQ (elements (path.getPath()), "m0,0 l0,5");
    const auto messages = t.takeConsoleMessages();
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].contains ("Path.lineTo")) << messages[0];
}

TEST (PathObject, HostileValuesLeaveThePathAsItWasWithAConsoleMessage)
{
    GraphicsTree t;
    auto& path = t.path();
    ASSERT_TRUE (t.run ("path.startNewSubPath(1, 1); path.lineTo(2, 2);").wasOk());
    // Two elements make both a lost and an added element visible in the comparison.
    const auto before = elements (path.getPath());
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

    StreamText nanStream, farStream;
    nanStream.command ('m').floats ({ std::numeric_limits<float>::quiet_NaN(), 1 });
    // The move is valid and the line after it is not. A loader that applied commands as it read
    // them would leave "m0,0", so this case demands that a stream is taken whole or not at all.
    farStream.command ('m').floats ({ 0, 0 }).command ('l').floats ({ 1e30f, 1 });

    // The name is what the console message must contain after "Path.". Most cases call the C++
    // object directly; the two streams go through the interpreter.
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "lineTo", [&] { path.lineTo (1e30, 0); } },
        { "startNewSubPath", [&] { path.startNewSubPath (0, -1e9); } },
        { "quadraticTo", [&] { path.quadraticTo (nan, 0, 1, 1); } },
        { "quadraticTo", [&] { path.quadraticTo (0, 0, inf, 1); } },
        { "addArc", [&] { path.addArc (juce::Array<juce::var> (0, 0, 10, 10), 0, 1e30); } },
        { "addArc", [&] { path.addArc (juce::Array<juce::var> (0, 0, 10, 10), 0, 5000); } },
        { "addArc", [&] { path.addArc (juce::Array<juce::var> (0, 0, -10, 10), 0, 1); } },
        { "loadFromData", [&] { t.run ("path.loadFromData(" + nanStream.text() + ");"); } },
        { "loadFromData", [&] { t.run ("path.loadFromData(" + farStream.text() + ");"); } },
    };

    // Drops what the setup may have logged, so that the first message found in the loop belongs to
    // its case.
    t.takeConsoleMessages();

    for (const auto& [method, call] : cases)
    {
        // The path is not rebuilt between cases; a case that changes it also makes the following
        // comparisons fail.
        call();
        EXPECT_EQ (elements (path.getPath()), before) << method;
        const auto messages = t.takeConsoleMessages();
        ASSERT_FALSE (messages.isEmpty()) << method;
        EXPECT_TRUE (messages[0].contains (juce::String ("Path.") + method)) << messages[0];
    }

    EXPECT_EQ (path.getBounds (nan).toString(), juce::var (juce::Array<juce::var> (0.0, 0.0, 0.0, 0.0)).toString());
    // A NaN scale is reported once, and this also empties the console again.
    EXPECT_EQ (t.takeConsoleMessages().size(), 1);

    // Array elements of any kind read as bytes without harm.
    ASSERT_TRUE (t.run ("path.loadFromData([1e300, -1e300, \"x\", {}, [1], 109.7]);").wasOk());
}
} // namespace PathObjectTest
