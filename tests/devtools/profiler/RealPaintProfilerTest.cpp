// The paint profiler without a window: tab columns and report lines as exact texts, entries keyed
// by the name object rather than its text, timers that record nothing without a run, the whole
// report of known entries, and report files that take the first free name and never replace one.
#include "devtools/profiler/RealPaintProfiler.h"

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace RealPaintProfilerTest
{
using namespace juce::RealPaintProfiler;
using ovra::test::ScopedHome;

/** Ends a run the test left going, so that no test sees another's manager. */
struct NoRunAfterwards
{
    NoRunAfterwards() { Manager::deleteInstance(); }
    ~NoRunAfterwards() { Manager::deleteInstance(); }
};

/** Takes the console lines written while it lives. */
struct CapturedConsole : juce::Logger
{
    CapturedConsole() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturedConsole() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& m) override { lines.add (m); }

    juce::Logger* previous;
    juce::StringArray lines;
};

Entry entry (const juce::String& id, double total, double child, int count)
{
    Entry e;
    e.id = id;
    e.totalTime = total;
    e.childTime = child;
    e.count = count;
    return e;
}

TEST (PaintProfiler, TabColumnsOfTextsAndThePaddingToAColumn)
{
    struct Case { const char* text; int column; int padTo; const char* padded; };
    const Case cases[] = {
        { "", 0, 5, "\t\t\t\t\t" },
        { "abc", 0, 1, "abc\t" },
        { "abcd", 1, 5, "abcd\t\t\t\t" },            // four characters fill a column
        { "\t", 1, 2, "\t\t" },
        { "ab\t", 1, 1, "ab\t" },                    // a tab after two characters ends the column
        { "abcd\t", 2, 3, "abcd\t\t" },              // ... and after four starts the next one's end
        { "\t\t\tx", 3, 3, "\t\t\tx" },              // at the column already: nothing added
        { "abcdefghijklmnopqrst", 5, 5, "abcdefghijklmnopqrst" },
        { "abcdefghijklmnopqrstuvwx", 6, 5, "abcdefghijklmnopqrstuvwx" }, // beyond: nothing added
        { "a\tb\tc", 2, 4, "a\tb\tc\t\t" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getColumn (c.text), c.column) << juce::String (c.text).replace ("\t", "\\t");
        juce::String padded (c.text);
        padToColumn (padded, c.padTo);
        EXPECT_EQ (padded, juce::String (c.padded)) << juce::String (c.text).replace ("\t", "\\t") << " to " << c.padTo;
    }
}

TEST (PaintProfiler, ReportLinesHaveTwoDecimalTimesAndOneDecimalSharesInTheirColumns)
{
    struct Case { Entry e; double duration; const char* line; };
    const Case cases[] = {
        { entry ("Knob", 12.5, 2.25, 3), 400.0, "Knob\t\t\t\t12.50ms\t\t\t3.1%\t\t3\t\t10.25ms\t\t2.6%\n" },
        // A name past the first columns pushes the rest along: no tab where a column is reached.
        { entry ("AVeryLongComponentNameX", 100.0, 99.5, 12), 400.0,
          "AVeryLongComponentNameX100.00ms\t\t25.0%\t\t12\t\t0.50ms\t\t0.1%\n" },
        // A run of no measurable length: shares of 0 rather than non-numbers.
        { entry ("Zero", 1.0, 0.0, 1), 0.0, "Zero\t\t\t\t1.00ms\t\t\t0.0%\t\t1\t\t1.00ms\t\t0.0%\n" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.e.getReportLine (c.duration).replace ("\t", "\\t"), juce::String (c.line).replace ("\t", "\\t"));
}

TEST (PaintProfiler, TimersCountByTheNameObjectAndRecordNothingWithoutARunOrAName)
{
    const ScopedHome home; // the runs' reports go into this home
    const NoRunAfterwards clean;

    const juce::String row ("Row");
    const juce::String otherRow ("Row"); // equal text, made apart

    {
        ScopedPaintTimer t (row);
        t.markChildren (true);
        t.markChildren (false);
    }
    EXPECT_EQ (Manager::getInstanceWithoutCreating(), nullptr) << "a timer never starts a run";

    auto* manager = Manager::getInstance();
    EXPECT_TRUE (manager->getEntries().isEmpty()) << "a painting before the run is not counted";

    auto paint = [] (const juce::String& name, bool withChildren)
    {
        ScopedPaintTimer t (name);
        if (withChildren)
        {
            t.markChildren (true);
            juce::Thread::sleep (2);
            t.markChildren (false);
        }
    };

    paint (row, true);
    paint (juce::String (row), true); // a copy shares the storage
    paint (otherRow, false);
    paint ({}, true);
    paint (row, true);

    const auto& entries = manager->getEntries();
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[0].id, "Row");
    EXPECT_EQ (entries[0].count, 3);
    EXPECT_GE (entries[0].childTime, 3 * 2.0);
    EXPECT_GE (entries[0].totalTime, entries[0].childTime);
    EXPECT_EQ (entries[1].count, 1);
    EXPECT_EQ (entries[1].childTime, 0.0) << "no marks, no child span";

    // The one mark a run that began between them sees is no span either.
    Manager::deleteInstance();
    {
        ScopedPaintTimer t (row);
        t.markChildren (true);
        Manager::getInstance();
        t.markChildren (false);
    }
    ASSERT_EQ (Manager::getInstance()->getEntries().size(), 1);
    EXPECT_EQ (Manager::getInstance()->getEntries()[0].childTime, 0.0);
}

TEST (PaintProfiler, TheReportListsTheEntriesByTotalThenByExclusiveTime)
{
    const ScopedHome home;
    const NoRunAfterwards clean;
    auto* manager = Manager::getInstance();

    const juce::String a ("Parent"), b ("Painter"), c ("Small");
    manager->addMeasurement (a, 10.0, 9.0);
    manager->addMeasurement (b, 10.0, 0.0);
    manager->addMeasurement (c, 5.0, 1.0);
    manager->addMeasurement (a, 20.0, 16.0); // Parent: 30 in all, 25 of it children

    const juce::String expected =
        "Profile results\n"
        "---------------\n"
        "\n"
        "19 Dec 2026 10:11:12pm\n"
        "Duration of test: 1.23 seconds\n"
        "\n"
        "## Sorted by total runtime ====================================================\n"
        "\n"
        "ID\t\t\t\t\tTotal Time\t\tTotal %\t\tCount\tExclusive\tExclusive %\t\n"
        "-------------------------------------------------------------------------------\n"
        "Parent\t\t\t\t30.00ms\t\t\t2.4%\t\t2\t\t5.00ms\t\t0.4%\n"
        "Painter\t\t\t\t10.00ms\t\t\t0.8%\t\t1\t\t10.00ms\t\t0.8%\n"
        "Small\t\t\t\t5.00ms\t\t\t0.4%\t\t1\t\t4.00ms\t\t0.3%\n"
        "\n"
        "\n"
        "## Sorted by exclusive runtime ================================================\n"
        "\n"
        "ID\t\t\t\t\tTotal Time\t\tTotal %\t\tCount\tExclusive\tExclusive %\t\n"
        "-------------------------------------------------------------------------------\n"
        "Painter\t\t\t\t10.00ms\t\t\t0.8%\t\t1\t\t10.00ms\t\t0.8%\n"
        "Parent\t\t\t\t30.00ms\t\t\t2.4%\t\t2\t\t5.00ms\t\t0.4%\n"
        "Small\t\t\t\t5.00ms\t\t\t0.4%\t\t1\t\t4.00ms\t\t0.3%\n";

    EXPECT_EQ (manager->createReport (1234.0, "19 Dec 2026 10:11:12pm").replace ("\t", "\\t"), expected.replace ("\t", "\\t"));
}

TEST (PaintProfiler, EachRunTakesTheFirstFreeNameAndNeverReplacesAFile)
{
    const ScopedHome home;
    const NoRunAfterwards clean;
    const auto folder = Manager::getReportFolder();
    EXPECT_EQ (folder, home.temp.dir.getChildFile ("Desktop/PaintProfiles"));

    const juce::String name ("Knob");
    Manager::getInstance()->addMeasurement (name, 2.0, 1.0);
    Manager::deleteInstance();

    const auto first = folder.getChildFile ("Profile.log");
    ASSERT_TRUE (first.existsAsFile());
    juce::MemoryBlock bytes;
    first.loadFileAsData (bytes);
    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (bytes.getData())), bytes.getSize());
    EXPECT_TRUE (text.startsWith ("Profile results\r\n---------------\r\n\r\n")) << "no byte-order mark, CR LF";
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line feed has its CR";
    EXPECT_TRUE (text.contains ("\r\nKnob\t\t\t\t2.00ms\t\t\t"));

    Manager::getInstance();
    Manager::deleteInstance();
    const auto second = folder.getChildFile ("Profile2.log");
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_FALSE (second.loadFileAsString().contains ("Knob"));
    EXPECT_TRUE (first.loadFileAsString().contains ("Knob")) << "the first report stays";

    // Names taken by a dangling link, a folder and a file are all passed over, and the link's
    // target is not made.
    const auto nowhere = home.temp.dir.getChildFile ("nowhere.log");
    ASSERT_EQ (::symlink (nowhere.getFullPathName().toRawUTF8(), folder.getChildFile ("Profile3.log").getFullPathName().toRawUTF8()), 0);
    folder.getChildFile ("Profile4.log").createDirectory();
    folder.getChildFile ("Profile5.log").replaceWithText ("mine");
    Manager::getInstance();
    Manager::deleteInstance();
    EXPECT_TRUE (folder.getChildFile ("Profile6.log").existsAsFile());
    EXPECT_FALSE (nowhere.exists());
    EXPECT_EQ (folder.getChildFile ("Profile5.log").loadFileAsString(), "mine");

    // No temporary file is left behind.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*temp*").size(), 0);
}

TEST (PaintProfiler, AReportThatCannotBeWrittenSaysWhyOnTheConsole)
{
    const ScopedHome home;
    const NoRunAfterwards clean;
    const auto folder = Manager::getReportFolder();
    folder.getParentDirectory().createDirectory();
    folder.replaceWithText ("a file where the folder belongs");

    CapturedConsole console;
    Manager::getInstance();
    Manager::deleteInstance();

    EXPECT_EQ (folder.loadFileAsString(), "a file where the folder belongs");
    ASSERT_EQ (console.lines.size(), 1);
    EXPECT_TRUE (console.lines[0].startsWith ("Paint profile not written into " + folder.getFullPathName())) << console.lines[0];
}

TEST (PaintProfiler, TheEnvironmentSwitchStartsARun)
{
    const ScopedHome home; // the run's report goes into this home
    const NoRunAfterwards clean;
    const auto* name = Manager::environmentSwitch;
    const auto old = juce::SystemStats::getEnvironmentVariable (name, {});

    for (const char* off : { "", "0", "  " })
    {
        ::setenv (name, off, 1);
        EXPECT_FALSE (Manager::startIfRequested()) << "'" << off << "'";
    }

    ::setenv (name, "1", 1);
    EXPECT_TRUE (Manager::startIfRequested());
    auto* run = Manager::getInstanceWithoutCreating();
    EXPECT_TRUE (Manager::startIfRequested());
    EXPECT_EQ (Manager::getInstanceWithoutCreating(), run) << "a second editor keeps the run going";

    if (old.isEmpty())
        ::unsetenv (name);
    else
        ::setenv (name, old.toRawUTF8(), 1);
}
} // namespace RealPaintProfilerTest
