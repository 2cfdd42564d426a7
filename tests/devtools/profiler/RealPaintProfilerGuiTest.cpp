// The paint profiler on a real (virtual) window of nested measured components whose paintings
// sleep known times: what the run sums, and the report it writes when it ends.
#include "devtools/profiler/RealPaintProfiler.h"

#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <map>

namespace RealPaintProfilerGuiTest
{
using namespace juce::RealPaintProfiler;
using ovra::test::ScopedHome;
using ovra::test::ScopedWindow;

/** A component whose own painting takes at least a known time. */
struct Sleeper : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkgrey);
        if (sleepMs > 0)
            juce::Thread::sleep (sleepMs);
    }

    int sleepMs = 0;
};

using Measured = Profiled<Sleeper>;

/** One line of a table, read back from the report's text. */
struct Row
{
    juce::String id;
    double total = 0.0, exclusive = 0.0;
    int count = 0;
};

std::vector<Row> readTable (const juce::StringArray& lines, int headerLine)
{
    std::vector<Row> rows;

    for (int i = headerLine + 2; i < lines.size() && lines[i].isNotEmpty(); ++i)
    {
        juce::StringArray fields;
        fields.addTokens (lines[i], "\t", {});
        fields.removeEmptyStrings();

        if (fields.size() != 6)
        {
            ADD_FAILURE() << "not six fields: " << lines[i].replace ("\t", "\\t");
            continue;
        }

        rows.push_back ({ fields[0], fields[1].upToFirstOccurrenceOf ("ms", false, false).getDoubleValue(),
                          fields[4].upToFirstOccurrenceOf ("ms", false, false).getDoubleValue(), fields[3].getIntValue() });
    }

    return rows;
}

TEST (PaintProfiler, AWindowOfNestedComponentsGivesBothTablesOfItsPaintings)
{
    const ScopedHome home;
    Manager::deleteInstance();
    Manager::getInstance();

    // Outer paints nothing slow; Inner sleeps 40 ms and holds Leaf (10 ms, no children);
    // the unnamed one is painted but never measured.
    Measured outer, inner, leaf, unnamed;
    outer.setName ("Outer");
    inner.setName ("Inner");
    leaf.setName ("Leaf");
    inner.sleepMs = 40;
    leaf.sleepMs = 10;
    unnamed.sleepMs = 5;
    outer.addAndMakeVisible (inner);
    outer.addAndMakeVisible (unnamed);
    inner.addAndMakeVisible (leaf);
    inner.setBounds (10, 10, 200, 100);
    leaf.setBounds (10, 10, 50, 50);
    unnamed.setBounds (10, 120, 50, 30);

    std::map<juce::String, Entry> entries;

    auto readEntries = [&entries]
    {
        entries.clear();
        for (const auto& e : Manager::getInstance()->getEntries())
            entries[e.id] = e;
        return entries.count ("Leaf") == 1;
    };

    {
        ScopedWindow window (outer, 300, 200);
        ASSERT_TRUE (ovra::test::pumpUntil (readEntries)) << "the window was never painted";
    }

    readEntries();
    ASSERT_EQ (entries.size(), 3u) << "the unnamed component is not measured";
    const auto& o = entries["Outer"];
    const auto& i = entries["Inner"];
    const auto& l = entries["Leaf"];

    // Each painting took at least what it slept; a parent's children are inside its own span.
    EXPECT_GE (i.getExclusiveTime(), 40.0 * i.count);
    EXPECT_GE (i.totalTime, 40.0 * i.count + 10.0 * l.count);
    EXPECT_GE (l.totalTime, 10.0 * l.count);
    EXPECT_GE (o.childTime, i.totalTime + 5.0);
    EXPECT_GE (o.totalTime, o.childTime);
    EXPECT_GE (i.childTime, l.totalTime);
    // The childless leaf records the gap between its two marks: tiny, and zero when the two reads
    // of the clock, with nothing between them, fall on the same tick.
    EXPECT_GE (l.childTime, 0.0);
    EXPECT_LT (l.childTime, l.totalTime);

    Manager::deleteInstance();

    const auto report = Manager::getReportFolder().getChildFile ("Profile.log");
    ASSERT_TRUE (report.existsAsFile());
    const auto lines = juce::StringArray::fromLines (report.loadFileAsString());

    ASSERT_GE (lines.size(), 22); // six lines of heading, two tables of seven, two empty lines between
    EXPECT_EQ (lines[0], "Profile results");
    EXPECT_EQ (lines[1], "---------------");
    EXPECT_EQ (lines[2], "");
    EXPECT_TRUE (lines[3].isNotEmpty());
    EXPECT_TRUE (lines[4].startsWith ("Duration of test: ") && lines[4].endsWith (" seconds")
                 && lines[4].fromFirstOccurrenceOf (".", false, false).length() == juce::String ("00 seconds").length())
        << lines[4];
    EXPECT_GE (lines[4].fromFirstOccurrenceOf (": ", false, false).getDoubleValue(), (o.totalTime - 5.0) * 0.001);
    EXPECT_EQ (lines[5], "");
    EXPECT_EQ (lines[6], "## Sorted by total runtime ====================================================");
    EXPECT_EQ (lines[7], "");

    const juce::String header ("ID\t\t\t\t\tTotal Time\t\tTotal %\t\tCount\tExclusive\tExclusive %\t");
    const juce::String dashes = juce::String::repeatedString ("-", 79);
    EXPECT_EQ (lines[8], header);
    EXPECT_EQ (lines[9], dashes);
    const auto byTotal = readTable (lines, 8);
    ASSERT_EQ (byTotal.size(), 3u);

    // Three lines, two empty ones, the title and an empty line.
    const int second = 8 + 2 + 3 + 3;
    EXPECT_EQ (lines[second - 3], "");
    EXPECT_EQ (lines[second - 2], "");
    EXPECT_EQ (lines[second - 1], "## Sorted by exclusive runtime ================================================");
    EXPECT_EQ (lines[second], "");
    EXPECT_EQ (lines[second + 1], header);
    EXPECT_EQ (lines[second + 2], dashes);
    const auto byExclusive = readTable (lines, second + 1);
    ASSERT_EQ (byExclusive.size(), 3u);

    // The total table: the parent that holds everything first, then in falling totals.
    EXPECT_EQ (byTotal[0].id, "Outer");
    EXPECT_EQ (byTotal[1].id, "Inner");
    EXPECT_EQ (byTotal[2].id, "Leaf");
    EXPECT_EQ (byTotal[0].count, o.count);
    EXPECT_NEAR (byTotal[1].total, i.totalTime, 0.005);

    // The exclusive table: the same entries, falling by exclusive time; the outer parent, whose
    // children took nearly all of its time, is no longer first.
    for (size_t n = 1; n < 3; ++n)
        EXPECT_GE (byExclusive[n - 1].exclusive, byExclusive[n].exclusive);

    EXPECT_EQ (byExclusive[0].id, "Inner");
    juce::StringArray ids;
    for (const auto& r : byExclusive)
        ids.add (r.id);
    ids.sort (false);
    EXPECT_EQ (ids.joinIntoString (" "), "Inner Leaf Outer");
}
} // namespace RealPaintProfilerGuiTest
