/*
 * Sums painting times per name object and turns them into a text report on disk. A timer reads the
 * clock when made, at the two child marks and when destroyed, then hands its total and child time
 * to the manager. The manager adds them to its entries, and its destructor ends the run by
 * formatting two tables and writing them to a new file. Whether the singleton exists decides if
 * anything is recorded, so the timers look it up without creating it.
 */
#include "devtools/profiler/RealPaintProfiler.h"

#include "vq_core/util/OutsideText.h"

#include <algorithm>
#include <cerrno>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <unistd.h>
#endif

namespace juce::RealPaintProfiler
{
namespace
{
constexpr int tableWidth = 79;

String tableTitle (const String& title)
{
    return title.paddedRight ('=', tableWidth);
}

// The tabs put the titles at tab columns 5, 9, 12, 14 and 17, the numbers getReportLine pads to,
// so both must change together. "ID" ends at position 2 and five tabs lead to position 20, which
// is column 5.
const char* const columnHeader = "ID\t\t\t\t\tTotal Time\t\tTotal %\t\tCount\tExclusive\tExclusive %\t";

/** A share of the run in percent; a run of no measurable length gives 0 rather than a
    non-number. */
double percentOf (double ms, double testDurationMs)
{
    return testDurationMs > 0.0 ? ms / testDurationMs * 100.0 : 0.0;
}

void appendTable (String& text, const String& title, const Array<Entry>& sorted, double testDurationMs)
{
    text << tableTitle (title) << "\n\n";
    text << columnHeader << "\n";
    text << String::repeatedString ("-", tableWidth) << "\n";

    for (const auto& e : sorted)
        text << e.getReportLine (testDurationMs);
}

/** Puts the written temporary file at the target unless something (a file, a folder, a link,
    even a dangling one) is there already: the name is taken in one step, so nothing that
    appeared after the choice is ever replaced. */
enum class Placed
{
    done,
    taken,
    failed
};

// With a hard link the system itself refuses an existing name (EEXIST). The temporary file keeps
// its own name too, and deleting that later leaves the content under the target.
Placed placeWithoutReplacing (const File& written, const File& target)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    if (::link (written.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return Placed::done;

    if (errno == EEXIST)
        return Placed::taken;

    // A file system without hard links: the name is checked, then the file moved there.
#endif
    // A dangling link does not count as existing, so links are asked for separately.
    if (target.exists() || target.isSymbolicLink())
        return Placed::taken;

    return written.copyFileTo (target) ? Placed::done : Placed::failed;
}
} // namespace

// ------------------------------------------------------------------------------------ columns

int getColumn (const String& text)
{
    int position = 0;

    // "ab\tc" passes the positions 1, 2, 4 and 5, which gives column 5 / 4 = 1.
    ovra::OutsideText::forEachCharacter (text, [&position] (juce::juce_wchar c)
                                         { position = c == '\t' ? (position / 4 + 1) * 4 : position + 1; });

    return position / 4;
}

void padToColumn (String& text, int column)
{
    const int reached = getColumn (text);

    // The first tab completes a partly filled column, so the difference is the number of tabs: 10
    // characters reach column 2, and three tabs lead over 12 and 16 to 20, column 5.
    if (reached < column)
        text << String::repeatedString ("\t", column - reached);
}

String Entry::getReportLine (double testDurationMs) const
{
    // For 10 ms in total, 4 ms of them in children, and a run of 200 ms, the line shows 5.0% and
    // an exclusive 6.00ms with 3.0%.
    const double exclusive = getExclusiveTime();

    String line (id);
    padToColumn (line, 5);
    line << String (totalTime, 2) << "ms";
    padToColumn (line, 9);
    line << String (percentOf (totalTime, testDurationMs), 1) << "%";
    padToColumn (line, 12);
    line << String (count);
    padToColumn (line, 14);
    line << String (exclusive, 2) << "ms";
    padToColumn (line, 17);
    line << String (percentOf (exclusive, testDurationMs), 1) << "%";
    line << "\n";
    return line;
}

// ------------------------------------------------------------------------------------ manager

JUCE_IMPLEMENT_SINGLETON (Manager)

Manager::Manager() : startTime (Time::getMillisecondCounterHiRes()) {}

Manager::~Manager()
{
    // From here on the timers record nothing: the run is over.
    clearSingletonInstance();

    // Taken before the report is built, so that sorting and writing do not lengthen the run.
    const double duration = Time::getMillisecondCounterHiRes() - startTime;
    writeReportFile (getReportFolder(), createReport (duration, Time::getCurrentTime().toString (true, true, true)));
}

bool Manager::startIfRequested()
{
    const auto value = SystemStats::getEnvironmentVariable (environmentSwitch, {}).trim();

    // An unset variable reads as empty and starts nothing. A run that is already going still makes
    // the result true.
    if (value.isNotEmpty() && value != "0")
        getInstance();

    return getInstanceWithoutCreating() != nullptr;
}

void Manager::addMeasurement (const String& id, double totalMs, double childMs)
{
    // Copies of a JUCE String share their storage, so the address identifies the name object. The
    // entry's own copy keeps that storage alive, so no other name can turn up at the same address
    // during the run.
    const auto* storage = id.getCharPointer().getAddress();

    for (auto& e : entries)
    {
        if (e.id.getCharPointer().getAddress() == storage)
        {
            e.count += 1;
            e.totalTime += totalMs;
            e.childTime += childMs;
            return;
        }
    }

    Entry e;
    e.id = id; // shares the storage, which the lookup compares
    e.totalTime = totalMs;
    e.childTime = childMs;
    e.count = 1;
    entries.add (e);
}

String Manager::createReport (double testDurationMs, const String& timeText) const
{
    String text;
    text << "Profile results\n";
    text << "---------------\n";
    text << "\n";
    text << timeText << "\n";
    text << "Duration of test: " << String (testDurationMs * 0.001, 2) << " seconds\n";
    text << "\n";

    // Sorting a copy leaves the entries in the order of their first measurement.
    auto sorted = entries;
    std::stable_sort (sorted.begin(), sorted.end(), [] (const Entry& a, const Entry& b) { return a.totalTime > b.totalTime; });
    appendTable (text, "## Sorted by total runtime ", sorted, testDurationMs);

    text << "\n\n";

    // Starts from the order by total time, and the stable sort keeps that order among equal
    // exclusive times.
    std::stable_sort (sorted.begin(), sorted.end(),
                      [] (const Entry& a, const Entry& b) { return a.getExclusiveTime() > b.getExclusiveTime(); });
    appendTable (text, "## Sorted by exclusive runtime ", sorted, testDurationMs);
    return text;
}

File Manager::getReportFolder()
{
    return File::getSpecialLocation (File::userDesktopDirectory).getChildFile ("PaintProfiles");
}

File Manager::writeReportFile (const File& folder, const String& text)
{
    auto fail = [&folder] (const String& why)
    {
        Logger::writeToLog ("Paint profile not written into " + folder.getFullPathName() + ": " + why);
        return File();
    };

    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return fail ("the folder cannot be made");

    if (! folder.isDirectory())
        return fail ("it is no folder");

    // Written beside the reports and then given its name, so that a half-written report never
    // carries one.
    TemporaryFile temporary (folder.getChildFile ("Profile.log"), TemporaryFile::useHiddenFile);

    {
        // The stream lives in this inner block only, so the file is closed before it is linked or
        // copied to its final name.
        FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return fail (out.getStatus().getErrorMessage());

        if (! out.writeText (text.replace ("\n", "\r\n"), false, false, nullptr))
            return fail ("writing failed");

        // Buffered bytes may reach the disk only here, so the status is asked after the flush to
        // catch a late write error.
        out.flush();

        if (out.getStatus().failed())
            return fail (out.getStatus().getErrorMessage());
    }

    // Only a taken name leads on to the next number; any other failure ends the search at once.
    for (int n = 1; n < 100000; ++n)
    {
        const auto target = folder.getChildFile (n == 1 ? String ("Profile.log") : "Profile" + String (n) + ".log");

        switch (placeWithoutReplacing (temporary.getFile(), target))
        {
            case Placed::done:
                Logger::writeToLog ("Paint profile written to " + target.getFullPathName());
                return target;
            case Placed::taken: continue;
            case Placed::failed: return fail ("it could not be placed at " + target.getFileName());
        }
    }

    return fail ("no free name");
}

// -------------------------------------------------------------------------------------- timer

ScopedPaintTimer::ScopedPaintTimer (const String& name) : id (name)
{
    // The clock is read even without a manager, so a run that begins during this painting still
    // gets its full length.
    if (id.isNotEmpty())
        start = Time::getMillisecondCounterHiRes();
}

void ScopedPaintTimer::markChildren (bool childrenStart)
{
    if (Manager::getInstanceWithoutCreating() == nullptr)
        return;

    (childrenStart ? childStart : childEnd) = Time::getMillisecondCounterHiRes();
}

ScopedPaintTimer::~ScopedPaintTimer()
{
    if (id.isEmpty())
        return;

    if (auto* manager = Manager::getInstanceWithoutCreating())
    {
        // Started at 100, marked at 103 and 108 and destroyed at 110, a timer reports 10 ms in
        // total and 5 ms for the children.
        const double total = Time::getMillisecondCounterHiRes() - start;

        // A run that began between the two marks saw only one of them: no child span then.
        const double children = (childStart > 0.0 && childEnd >= childStart) ? childEnd - childStart : 0.0;
        manager->addMeasurement (id, total, children);
    }
}
} // namespace juce::RealPaintProfiler
