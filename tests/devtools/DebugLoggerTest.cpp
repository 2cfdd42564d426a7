// The debug logger: the exact markdown of each record, the file a real main controller writes
// while its audio callbacks run, the error cap and the files of successive starts, producers on
// the audio thread that never allocate or wait, and the one-second audio dump.
#include "devtools/DebugLogger.h"
#include "frontend/files/FrontendHandler.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "vq_core/events/OvraEventBuffer.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
// linux/fs.h defines BLOCK_SIZE, a name headers of later files in the same compile batch use.
#undef BLOCK_SIZE
#undef BLOCK_SIZE_BITS
#include <sys/mount.h>
#undef BLOCK_SIZE // sys/mount.h names one; later sources of a batch use the word themselves
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

using namespace ovra;
using namespace ovra::test;

namespace
{
// Record lines end in CR LF, but the file's headings also contain bare LF pairs, so the expected
// strings spell out their line ends instead of normalising them.
const juce::String crlf ("\r\n");

// The seconds come as text, so a timestamp of 1.5 has to be printed as exactly "1.50". The two
// spaces before the line end are a markdown line break and part of the compared text.
juce::String timeLine (const char* seconds, int callbackIndex)
{
    return "- Time: **" + juce::String (seconds) + "**   / CallbackIndex: **" + juce::String (callbackIndex) + "**  " + crlf;
}

// A controller prepared for 44100 Hz and blocks of 512 samples. Its one block runs before a test
// starts the logger, so the first block after a start still gets callback index 1 in the records.
struct Prepared
{
    Prepared()
    {
        mc.prepareToPlay (44100.0, 512);
        audio.block (512);
    }

    DebugLogger& logger() { return getDebugLogger (mc); }

    // The controller has to be declared before the audio thread that is built on it; it is then
    // also destroyed after that thread.
    AudioTestController mc;
    HostAudioThread audio { mc };
};

/** A folder no new file can be made in for its lifetime, also for root (immutable), else by its
    mode. */
struct ScopedUnwritableFolder
{
    // Root passes mode bits by, so it needs the immutable flag; for other users mode 0500 takes
    // away the right to add entries. The outcome goes into locked, which a test has to check,
    // since not every file system or sandbox allows the flag.
    explicit ScopedUnwritableFolder (const juce::File& f) : folder (f)
    {
        if (::geteuid() == 0)
            locked = setImmutable (true);
        else
            locked = ::chmod (folder.getFullPathName().toRawUTF8(), 0500) == 0;
    }

    // The lock is undone by the same branch that set it. The mode becomes 0700 whatever it was
    // before, so the folder should be one the test owns.
    ~ScopedUnwritableFolder()
    {
        if (::geteuid() == 0)
            setImmutable (false);
        else
            ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    }

    bool setImmutable (bool on)
    {
        // The flags are changed through a descriptor of the folder itself. Opening it for reading
        // is enough for that, and O_DIRECTORY makes the open fail if the path is something other
        // than a folder.
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        // The present flags are read first and only the immutable bit is changed, so the folder's
        // other attributes survive. If the read fails, ok is false and the short circuit below
        // keeps the made-up flags from being written.
        bool ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close (fd);
        return ok;
    }

    juce::File folder;
    bool locked = false;
};

// Notes the notifications as words in the order they arrive, so that one comparison of the joined
// list checks their order and their number together.
struct Heard : DebugLogger::Listener
{
    void loggingStarted() override { events.add ("started"); }
    void loggingStopped() override { events.add ("stopped"); }
    void errorsDetected() override { events.add ("errors"); }
    void audioDumpChanged (bool recording) override { events.add (recording ? "dump on" : "dump off"); }
    juce::StringArray events;
};
} // namespace

TEST (DebugLogger, EachRecordWritesItsExactMarkdown)
{
    Prepared p;
    auto* gone = new SineSynth (&p.mc, "Gone", 1, true);

    // All failures share time 1.5, callback 3 and one location, so the expected texts differ only
    // by type, value, id and processor.
    auto failure = [] (int type, double value, const juce::String& id = {})
    {
        DebugLogger::Failure f;
        f.failureType = type;
        f.value = value;
        f.id = id;
        f.timestamp = 1.5;
        f.callbackIndex = 3;
        f.location = DebugLogger::SampleRendering;
        return f;
    };

    auto withSynth = failure (7, 40.0, "buf");
    withSynth.processor = p.mc.synth;
    auto withGone = failure (7, 0.0, "buf");
    withGone.processor = gone;
    // The processor dies after the record took its reference and before the record is printed. Its
    // name must then drop out of the location, leaving `buf::SampleRendering` where the living
    // synth gives `Sine::buf::SampleRendering`.
    delete gone;

    // The callback index is left at its default, which is why the expected time lines of the
    // setting changes show 0.
    auto setting = [] (int kind, double oldValue, double newValue)
    {
        DebugLogger::AudioSettingChange a;
        a.kind = kind;
        a.oldValue = oldValue;
        a.newValue = newValue;
        a.timestamp = 0.25;
        return a;
    };

    auto event = [] (OvraEvent e)
    {
        DebugLogger::Event r;
        r.event = e;
        r.callbackIndex = 1;
        return r;
    };

    // Note 61 is printed as C#3, so the log counts octaves with note 60 as C3. The controller
    // event below keeps its number 7 as it is, because only notes are turned into names.
    OvraEvent noteOn (OvraEvent::Type::NoteOn, 61, 100, 1);
    noteOn.setEventId (5);
    noteOn.setTimestamp (7);
    OvraEvent controller (OvraEvent::Type::Controller, 7, 64, 2);

    DebugLogger::PerformanceWarning warning;
    warning.location = DebugLogger::MainRenderCallback;
    // The limit is a fraction while average and peak are already percentages: 0.15 is printed as
    // 15.0%, but 12.5 as 12.50% and 88.75 as 88.8%. Giving the limit in percent would print it a
    // hundred times too large.
    warning.limit = 0.15f;
    warning.average = 12.5f;
    warning.peak = 88.75f;
    warning.voiceAmount = 3;
    warning.callbackIndex = 9;

    DebugLogger::StringMessage text;
    text.text = "hello";
    text.callbackIndex = 2;

    DebugLogger::ParameterChange change;
    change.id = "Knob";
    change.value = 0.5;
    change.callbackIndex = 4;

    // The rows point at records through their common base, so the records are named variables that
    // outlive the table. Index -1 prints a heading without a number, while 4 gives "#4: " before
    // the type's name.
    struct Row { const DebugLogger::Message* record; int index; juce::String expected; };
    // Type 0 prints "All OK" and ignores its value of 5. A value of exactly 0 leaves out the
    // AdditionalInfo line, as fZero shows next to f33.
    const auto f0 = failure (0, 5.0), f33 = failure (7, 33.25), fZero = failure (5, 0.0);
    // Kinds 1 and 3 print the old and new values, with -1 standing for no earlier setting. Kind 2
    // prints only its heading and time line, so its values 1 and 2 must not appear.
    const auto s1 = setting (1, -1.0, 44100.0), s3 = setting (3, -1.0, 512.0), s2 = setting (2, 1.0, 2.0);
    const auto eOn = event (noteOn), eCc = event (controller);

    const Row rows[] = {
        { &f0, -1, "All OK" },
        { &f33, -1, "### ClickLeft" + crlf + timeLine ("1.50", 3) + "- Location: `SampleRendering`  " + crlf
                        + "- AdditionalInfo: **33.250**  " + crlf + crlf },
        { &f33, 4, "### #4: ClickLeft" + crlf + timeLine ("1.50", 3) + "- Location: `SampleRendering`  " + crlf
                       + "- AdditionalInfo: **33.250**  " + crlf + crlf },
        { &fZero, -1, "### BurstLeft" + crlf + timeLine ("1.50", 3) + "- Location: `SampleRendering`  " + crlf + crlf },
        { &withSynth, -1, "### ClickLeft" + crlf + timeLine ("1.50", 3) + "- Location: `Sine::buf::SampleRendering`  " + crlf
                              + "- AdditionalInfo: **40.000**  " + crlf + crlf },
        { &withGone, -1, "### ClickLeft" + crlf + timeLine ("1.50", 3) + "- Location: `buf::SampleRendering`  " + crlf + crlf },
        { &s1, -1, "### SampleRateChange" + crlf + timeLine ("0.25", 0) + "- Old: **-1**  " + crlf + "- New: **44100**  " + crlf + crlf },
        { &s3, -1, "### BufferSizeChange" + crlf + timeLine ("0.25", 0) + "- Old: **-1**  " + crlf + "- New: **512**  " + crlf + crlf },
        { &s2, -1, "### Assertion" + crlf + timeLine ("0.25", 0) },
        { &eOn, -1, "**NoteOn** CI: `1` ID: `5` TS: `7` V1: `C#3`, V2: `100`, Ch: `1`  " },
        { &eCc, -1, "**Controller** CI: `1` ID: `0` TS: `0` V1: `7`, V2: `64`, Ch: `2`  " },
        { &warning, -1, "### PerformanceWarning" + crlf + timeLine ("0.00", 9) + "- Location: `MainRenderCallback`  " + crlf
                            + "- Voice Amount: **3**  " + crlf + "- Limit: `15.0%` Avg: `12.50%`, Peak: `88.8%`  " },
        { &text, -1, "hello(CI: `2`)  " },
        { &change, -1, "**Parameter Change** ID: `Knob` value: `0.5`  CI: `4`  " },
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.record->toString (row.index), row.expected);

    EXPECT_TRUE (failure (11, 0.0).hasStackTrace());
    EXPECT_FALSE (failure (2, 0.0).hasStackTrace());
    // Numbers outside the known names, here 99 and -1, must give a fallback text, since both
    // lookups take a plain int.
    EXPECT_EQ (DebugLogger::getFailureTypeName (99), "Unknown failure");
    EXPECT_EQ (DebugLogger::getFailureTypeName (14), "SoftBypassFailure");
    EXPECT_EQ (DebugLogger::getLocationName (-1), "Unknown Location");
    EXPECT_EQ (DebugLogger::getLocationName (37), "SamplePreloadThread");

    // Copies keep every field, a parameter change's value by its own copy.
    auto copy = withSynth;
    EXPECT_EQ (copy.toString (-1), withSynth.toString (-1));
    auto changed = change;
    EXPECT_EQ (changed.value, juce::var (0.5));
}

TEST (DebugLogger, ARealMainControllerWritesTheHeaderTheSettingsAndTheBlocksRecords)
{
    // Declared first and so destroyed last: the controller and its logger are gone before the home
    // that holds their log file.
    const ScopedHome home;
    Prepared p;
    auto& logger = p.logger();

    logger.startLogging();
    const auto file = logger.getCurrentLogFile();
    EXPECT_EQ (file, home.appData().getChildFile ("Logs/Debuglog.txt"));

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 16);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 32);
    midi.addEvent (juce::MidiMessage::aftertouchChange (1, 61, 5), 40);
    p.audio.block (512, midi);

    // One loud sample among silence counts as a click and three in a row as a burst. The third
    // array is 32.0 throughout and must pass, so a level of exactly 32 is still accepted.
    std::vector<float> click (64, 0.0f), burst (64, 0.0f), edge (64, 32.0f);
    click[10] = 40.0f;
    burst[1] = 50.0f;
    burst[2] = -60.0f;
    burst[3] = 33.0f;
    EXPECT_FALSE (logger.checkSampleData (nullptr, DebugLogger::SampleRendering, false, click.data(), 64));
    EXPECT_FALSE (logger.checkSampleData (nullptr, DebugLogger::SampleRendering, false, burst.data(), 64));
    EXPECT_TRUE (logger.checkSampleData (nullptr, DebugLogger::SampleRendering, true, edge.data(), 64));
    logger.logMessage ("a text");

    logger.flush();
    const auto text = file.loadFileAsString();

    EXPECT_TRUE (text.startsWith ("# Debug Log file\n\n\r\nProduct: **Quenthal - Orvenilde3**  \r\nVersion: **3.0.0**  \r\nTime created: **"))
        << text;
    EXPECT_TRUE (text.contains ("\r\n\r\n## System specification\n\nDevice: **Linux (Desktop)**  \r\nUser name: **"));
    EXPECT_TRUE (text.contains ("CPU cores: **" + juce::String (juce::SystemStats::getNumCpus()) + "**  \r\n"));
    EXPECT_TRUE (text.contains ("OS: **" + juce::SystemStats::getOperatingSystemName() + " 64bit**  \r\n"));
    EXPECT_FALSE (text.contains ("Plugin Format"));
    EXPECT_TRUE (text.contains ("Process bit architecture: **64 bit**  \r\nSandboxed: ** No**  \r\n\r\n"));

    // The first callback after the start: both settings from -1. The events in the block's
    // order, aftertouch left out; the failures; the text; each group in the file's order.
    const auto events = text.indexOf ("**NoteOn** CI: `1` ID: ");
    // Both searches stop before the event id, a number this test does not choose.
    const auto controller = text.indexOf ("**Controller** CI: `1` ID: ");
    const auto clickAt = text.indexOf ("### ClickLeft\r\n");
    const auto burstAt = text.indexOf ("### BurstLeft\r\n");
    const auto textAt = text.indexOf ("a text(CI: `1`)  \r\n");
    const auto rate = text.indexOf ("### SampleRateChange\r\n");
    const auto size = text.indexOf ("### BufferSizeChange\r\n");

    // A missing text gives index -1. As the chain starts above 0 and has to rise at each step, a
    // record that is absent fails the check just like one in the wrong place.
    EXPECT_TRUE (events > 0 && events < controller && controller < clickAt && clickAt < burstAt && burstAt < textAt
                 && textAt < rate && rate < size)
        << text;
    EXPECT_TRUE (text.contains ("V1: `C#3`, V2: `100`"));
    EXPECT_FALSE (text.contains ("Aftertouch"));
    EXPECT_TRUE (text.contains ("- Old: **-1**  \r\n- New: **44100**  \r\n"));
    EXPECT_TRUE (text.contains ("- Old: **-1**  \r\n- New: **512**  \r\n"));
    EXPECT_TRUE (text.fromFirstOccurrenceOf ("### ClickLeft", false, false).contains ("- AdditionalInfo: **40.000**"));
    // The burst holds 50, -60 and 33, and the log names the value farthest from zero with its
    // sign: -60.000. The search ends at the following text so that a number from a later record
    // cannot satisfy it.
    EXPECT_TRUE (text.fromFirstOccurrenceOf ("### BurstLeft", false, false).upToFirstOccurrenceOf ("a text", false, false)
                     .contains ("- AdditionalInfo: **-60.000**"));
    // Only the click and the burst count as errors. Events, texts and the two setting changes are
    // written but leave the count at 2.
    EXPECT_EQ (logger.getErrorCount(), 2);
    EXPECT_EQ (logger.getLastErrorType(), "BurstLeft");
    EXPECT_EQ (logger.getErrorStatusText(), "# Errors: 2, Last Error Type: BurstLeft");

    // An unchanged rate and size log nothing more.
    p.audio.block (512);
    logger.flush();
    // Equal first and last positions mean the heading stands in the file once, so the second block
    // at the same rate and size added no record.
    EXPECT_EQ (file.loadFileAsString().indexOf ("### SampleRateChange"), file.loadFileAsString().lastIndexOf ("### SampleRateChange"));
    logger.stopLogging();
}

TEST (DebugLogger, TheCapStopsFailuresButNotTextsAndEachStartHasAFileOfItsOwn)
{
    const ScopedHome home;
    Prepared p;
    auto& logger = p.logger();
    Heard heard;
    logger.addListener (&heard);

    logger.startLogging();
    const auto first = logger.getCurrentLogFile();

    // Exactly as many failures as the cap allows. They are only queued here; the flush writes
    // them, counts them and then ends the logging of failures.
    for (int i = 0; i < 200; ++i)
        logger.checkAssertion (nullptr, DebugLogger::MainRenderCallback, false, 1.0);

    logger.flush();
    EXPECT_EQ (logger.getErrorCount(), 200);
    // The two states part at the cap: isLogging turns false because no more failures are taken,
    // while isEnabled stays true because the file is still open to texts.
    EXPECT_FALSE (logger.isLogging());
    EXPECT_TRUE (logger.isEnabled());

    logger.checkAssertion (nullptr, DebugLogger::MainRenderCallback, false, 2.0);
    logger.logMessage ("still written");
    logger.flush();
    auto text = first.loadFileAsString();
    // Counts headings by length: removing them shortens the text by 13 characters for each one, so
    // 200 of them make 2600. The failure with value 2.0, sent past the cap, would make it 2613.
    EXPECT_EQ (text.length() - text.replace ("### Assertion", "").length(), 200 * juce::String ("### Assertion").length());
    EXPECT_TRUE (text.contains ("still written(CI: `0`)  "));
    EXPECT_EQ (logger.getErrorCount(), 200);

    // A flush with nothing queued leaves the file as it is.
    const auto before = first.loadFileAsString();
    logger.flush();
    EXPECT_EQ (first.loadFileAsString(), before);

    // Past the cap a toggle starts a new log rather than stopping.
    logger.toggleLogging();
    const auto second = logger.getCurrentLogFile();
    EXPECT_EQ (second.getFileName(), "Debuglog (2).txt");
    EXPECT_TRUE (logger.isLogging());
    EXPECT_EQ (logger.getErrorCount(), 0);

    // Stopped, what was queued waits for the next start's file.
    logger.logMessage ("left over");
    logger.checkAssertion (nullptr, DebugLogger::MainRenderCallback, false, 3.0);
    logger.stopLogging();
    logger.startLogging();
    const auto third = logger.getCurrentLogFile();
    EXPECT_EQ (third.getFileName(), "Debuglog (3).txt");
    logger.flush();
    EXPECT_FALSE (second.loadFileAsString().contains ("left over"));
    EXPECT_TRUE (third.loadFileAsString().contains ("left over"));
    EXPECT_TRUE (third.loadFileAsString().contains ("- AdditionalInfo: **3.000**"));
    EXPECT_EQ (first.loadFileAsString(), before);
    logger.stopLogging();

    // Failures are announced once per flush, so 200 of them give a single "errors". The flush past
    // the cap adds none, and the toggle gives "started" without a "stopped" before it, because the
    // capped log was never stopped.
    EXPECT_EQ (heard.events.joinIntoString (" "), "started errors started stopped started errors stopped");
    logger.removeListener (&heard);
}

TEST (DebugLogger, AudioThreadProducersNeitherAllocateNorWaitWhileAFlushIsHeld)
{
    const ScopedHome home;
    Prepared p;
    auto& logger = p.logger();
    logger.startLogging();

    OvraEventBuffer events;
    events.addEvent (OvraEvent (OvraEvent::Type::NoteOn, 60, 100, 1));
    std::vector<float> loud (64, 40.0f);
    const juce::CriticalSection held;

    // Warm: one record of each kind, then the queues and the thread's own slots exist.
    auto produce = [&]
    {
        logger.checkAudioSettings (44100.0, 64);
        logger.logEvents (events);
        logger.checkSampleData (p.mc.synth, DebugLogger::SynthRendering, false, loud.data(), 64);
        logger.checkAssertion (p.mc.synth, DebugLogger::SynthRendering, false, 1.0);
        logger.logPerformanceWarning (DebugLogger::SynthRendering, 90.0f, 50.0f, 0.7f, p.mc.synth);
        logger.checkPriorityInversion (held);
    };
    produce();
    // Kept out of produce because building a juce::String from text allocates, which would spoil
    // the count below.
    logger.logMessage ("queued before the flush");

    // A listener that does not return holds the flush on another thread, after its write.
    struct Holding : DebugLogger::Listener
    {
        void errorsDetected() override
        {
            // The signal comes before the wait, so the test knows the flush has reached this
            // listener. The wait has a time limit, so a test that fails early cannot hold the
            // flushing thread for good.
            entered.signal();
            release.wait (10000);
        }
        juce::WaitableEvent entered, release;
    } holding;
    logger.addListener (&holding);

    std::atomic<bool> flushed { false };
    std::thread flusher ([&] { logger.flush(); flushed = true; });

    // Counting may begin only when the flush is known to be held. The failures queued by the
    // warm-up call are what make it call the listener at all.
    ASSERT_TRUE (holding.entered.wait (10000));

    int allocations = 0;
    {
        const ScopedAllocationCount count;
        for (int i = 0; i < 30; ++i)
            produce();
        // Read inside the counting scope but checked after it, because a failing check builds
        // strings and would allocate itself.
        allocations = allocationCount.load();
    }
    EXPECT_EQ (allocations, 0);
    // Still false, so the flush was held during all 30 rounds and the producers ran beside it. Had
    // the listener's wait run out, the zero above would prove less.
    EXPECT_FALSE (flushed.load());

    // The release has to come before the join, or the join would last until the listener's ten
    // seconds are over.
    holding.release.signal();
    flusher.join();
    logger.removeListener (&holding);
    const auto file = logger.getCurrentLogFile();
    EXPECT_TRUE (file.loadFileAsString().contains ("queued before the flush"));

    // Three producers and flushes at once, the lock the producers probe held by this thread.
    const juce::ScopedLock holdIt (held);
    std::atomic<bool> stop { false };
    std::vector<std::thread> producers;
    // This thread owns the probed lock until the test ends. A producer that waited for it instead
    // of only trying it would never see stop, and the join below would hang.
    for (int t = 0; t < 3; ++t)
        producers.emplace_back ([&] { while (! stop) produce(); });
    for (int i = 0; i < 20; ++i)
    {
        logger.flush();
        juce::Thread::sleep (2);
    }
    stop = true;
    for (auto& t : producers)
        t.join();
    // Takes what the producers queued after the last flush of the loop; they have ended by now, so
    // nothing more can arrive.
    logger.flush();
    // The earlier calls found the lock free, so this record can come only from the three threads
    // that met it while it was held.
    EXPECT_TRUE (file.loadFileAsString().contains ("### PriorityInversion"));
    logger.stopLogging();
}

/** A small tmpfs mounted over a folder for its lifetime (the tests run as root); isMounted is
    false where the sandbox refuses the mount. */
struct ScopedTmpfs
{
    ScopedTmpfs (const juce::File& f, const char* options, unsigned long flags = 0) : folder (f)
    {
        // A mount needs an existing folder to lie over, and at this point the log folder may not
        // have been made yet.
        folder.createDirectory();
        mounted = ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", flags, options) == 0;
    }

    ~ScopedTmpfs()
    {
        // A detaching unmount takes the file system out of the tree at once, even while a file in
        // it is still open, so the cleanup does not fail as busy.
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    juce::File folder;
    bool mounted = false;
};

/** Runs a flush on a thread of its own; false when it did not return within ten seconds (a FIFO
    in the file's place is then opened for reading, which lets a blocked open go on). */
bool flushReturns (DebugLogger& logger, const juce::File& maybeFifo)
{
    juce::WaitableEvent done;
    std::thread t ([&] { logger.flush(); done.signal(); });
    const bool returned = done.wait (10000);

    if (! returned)
    {
        // Without O_NONBLOCK this open would itself wait for a writer. The descriptor stays open
        // during the second wait, so the freed flush keeps its reader until it has finished.
        const int fd = ::open (maybeFifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        done.wait (10000);
        if (fd >= 0)
            ::close (fd);
    }

    // The thread uses done and logger by reference, so it must have ended before this function
    // returns, also when the flush was late.
    t.join();
    return returned;
}

int countOccurrences (const juce::String& text, const juce::String& what)
{
    // By byte offsets: juce::String's indexOf from an index walks from the start each time.
    const auto haystack = text.toStdString();
    const auto needle = what.toStdString();
    int n = 0;

    // The search goes on behind the match just found, so overlapping matches count once. The
    // searched text must not be empty, as the position would then never move.
    for (auto i = haystack.find (needle); i != std::string::npos; i = haystack.find (needle, i + needle.size()))
        ++n;

    return n;
}

TEST (DebugLogger, OnlyARegularFileInsideARealLogFolderIsWrittenWithoutBlockingAndAProblemIsStated)
{
    struct Case
    {
        const char* what;
        bool afterStart; // arranged once the log has begun, else before the start
        std::function<bool (const juce::File& logs, const juce::File& outside, DebugLogger& logger)> arrange;
        const char* problem; // part of the stated problem; "" when the log goes on
    };

    const auto fifo = [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0644) == 0; };
    // A symbolic link can be made to a target that does not exist, which is how the cases below
    // get their dangling links.
    const auto link = [] (const juce::File& target, const juce::File& at)
    { return ::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0; };

    const Case cases[] = {
        { "the file replaced by a FIFO after the start", true,
          [&] (const juce::File&, const juce::File&, DebugLogger& l) { return l.getCurrentLogFile().deleteFile() && fifo (l.getCurrentLogFile()); },
          "no regular file" },
        { "the file replaced by a link that leads out and nowhere", true,
          [&] (const juce::File&, const juce::File& out, DebugLogger& l)
          { return l.getCurrentLogFile().deleteFile() && link (out.getChildFile ("stolen.txt"), l.getCurrentLogFile()); },
          "link" },
        { "a dangling link at Debuglog.txt before the start: the next name is taken", false,
          [&] (const juce::File& logs, const juce::File& out, DebugLogger&)
          { return logs.createDirectory() && link (out.getChildFile ("stolen.txt"), logs.getChildFile ("Debuglog.txt")); },
          "" },
        { "the Logs folder a link that leads out", false,
          [&] (const juce::File& logs, const juce::File& out, DebugLogger&) { return link (out, logs); }, "link" },
        { "the Logs folder a FIFO", false, [&] (const juce::File& logs, const juce::File&, DebugLogger&) { return fifo (logs); },
          "no regular file or folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new home for each case, so that a link or FIFO left by one cannot change the file
        // names or problems of the next.
        const ScopedHome home;
        const auto logs = FrontendHandler::getAppDataDirectory().getChildFile ("Logs");
        const auto outside = home.temp.dir.getChildFile ("outside");
        ASSERT_TRUE (outside.createDirectory());

        Prepared p;
        auto& logger = p.logger();

        if (! c.afterStart)
        {
            ASSERT_TRUE (c.arrange (logs, outside, logger));
        }

        logger.startLogging();
        logger.logMessage ("first");

        if (c.afterStart)
        {
            // The first text is flushed into the regular file before it is replaced, so the change
            // happens between two flushes of a log that was already being written.
            ASSERT_TRUE (flushReturns (logger, logger.getCurrentLogFile()));
            ASSERT_TRUE (c.arrange (logs, outside, logger));
        }

        logger.logMessage ("second");
        logger.checkAssertion (p.mc.synth, DebugLogger::SynthRendering, false, 1.0);
        ASSERT_TRUE (flushReturns (logger, logger.getCurrentLogFile())) << "the flush blocked";

        // A followed link would show up here: the file links would create stolen.txt in this
        // folder, and the linked log folder would put the log file itself into it.
        EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "a byte left the folder";

        if (juce::String (c.problem).isEmpty())
        {
            EXPECT_EQ (logger.getWriteProblem(), "");
            // The dangling link occupies the name Debuglog.txt although its target does not exist,
            // so the log has to move on to number 2 rather than write through the link.
            EXPECT_EQ (logger.getCurrentLogFile().getFileName(), "Debuglog (2).txt");
            EXPECT_TRUE (logger.getCurrentLogFile().loadFileAsString().contains ("second"));
        }
        else
        {
            EXPECT_TRUE (logger.getWriteProblem().contains (c.problem)) << logger.getWriteProblem();
        }

        logger.stopLogging();
    }
}

TEST (DebugLogger, AReadOnlyOrFullLogFolderKeepsWholeRecordsAndSaysWhy)
{
    // read-only: a read-only tmpfs over the folder (the tests run as root, whom a folder's mode
    // does not stop); without mounts, the folder made immutable
    {
        const ScopedHome home;
        const auto logs = FrontendHandler::getAppDataDirectory().getChildFile ("Logs");
        ScopedTmpfs readOnly (logs, "size=64k", MS_RDONLY);
        std::unique_ptr<ScopedUnwritableFolder> immutable;

        if (! readOnly.mounted)
            immutable = std::make_unique<ScopedUnwritableFolder> (logs);

        // The order matters: with the mount in place no immutable folder was made, and the pointer
        // on the right is null.
        ASSERT_TRUE (readOnly.mounted || immutable->locked);

        Prepared p;
        auto& logger = p.logger();
        logger.startLogging();
        // The problem is already stated after the start, before any flush, so the panel or a
        // caller need not wait for the first lost record.
        EXPECT_TRUE (logger.getWriteProblem().contains ("no permission")) << logger.getWriteProblem();
        logger.logMessage ("lost");
        ASSERT_TRUE (flushReturns (logger, logger.getCurrentLogFile()));
        EXPECT_TRUE (logger.getWriteProblem().isNotEmpty());
        logger.stopLogging();
    }

    // full: 10,000 texts into a 64 KiB tmpfs (without mounts, a 64 KiB limit on file sizes, which
    // fails the write the same way half-way)
    {
        const ScopedHome home;
        const auto logs = FrontendHandler::getAppDataDirectory().getChildFile ("Logs");
        ScopedTmpfs small (logs, "size=64k");
        std::unique_ptr<ScopedFileSizeLimit> limit;

        if (! small.mounted)
            limit = std::make_unique<ScopedFileSizeLimit> (64 * 1024);

        Prepared p;
        auto& logger = p.logger();
        logger.startLogging();
        // The header has to fit, so that the problem found below comes from the flush of the texts
        // and not from the start.
        ASSERT_EQ (logger.getWriteProblem(), "");

        // A text record takes at least 55 bytes here, so 10,000 of them need over 550,000 bytes
        // where 65,536 are available. The write is bound to fail part of the way through.
        for (int i = 0; i < 10000; ++i)
            logger.logMessage ("text number " + juce::String (i) + " of a batch that does not fit");

        ASSERT_TRUE (flushReturns (logger, logger.getCurrentLogFile()));
        const auto problem = logger.getWriteProblem();
        // The two ways to run out of room give different system errors, a full device or a file
        // past its limit, so the expected words depend on which one was set up.
        EXPECT_TRUE (problem.contains (small.mounted ? "the disk is full" : "File too large")) << problem;

        // the file ends with a whole record
        const auto text = logger.getCurrentLogFile().loadFileAsString();
        EXPECT_GT (text.length(), 1000);
        // Text records end in these characters. A write cut off in the middle of one would leave a
        // different ending, so the partial record has to be removed again.
        EXPECT_TRUE (text.endsWith ("`)  \r\n")) << text.getLastCharacters (80);
        EXPECT_LT (countOccurrences (text, "of a batch that does not fit"), 10000);
        logger.stopLogging();
    }
}

TEST (DebugLogger, TenThousandRecordsOfOneBlockAreWrittenOrCountedAndTheQueueGrowsForTheNext)
{
    const ScopedHome home;
    Prepared p;
    auto& logger = p.logger();

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        logger.startLogging();

        // one block's worth, on the audio thread
        p.audio.call ([&]
        {
            // The error cap does not shorten this: it takes effect at a flush, and failures queued
            // before the same flush are all written. That is why the second round can expect all
            // 10,000.
            for (int i = 0; i < 10000; ++i)
                logger.checkAssertion (p.mc.synth, DebugLogger::SynthRendering, false, (double) i);
        });

        logger.flush();
        const auto text = logger.getCurrentLogFile().loadFileAsString();
        const int written = countOccurrences (text, "### Assertion");
        int dropped = 0;

        // A dropped line begins with its number, which getIntValue reads. The numbers are added up
        // because the log may state its losses in more than one line.
        for (const auto& line : juce::StringArray::fromLines (text))
            if (line.endsWith (" records dropped"))
                dropped += line.getIntValue();

        EXPECT_EQ (written + dropped, 10000);

        // The first round has to overflow, otherwise the full count of the second would say
        // nothing about the queue having grown.
        if (round == 0)
        {
            EXPECT_GT (dropped, 0);
        }
        else
        {
            EXPECT_EQ (written, 10000); // the room grew after the first overflow
        }

        logger.stopLogging();
    }
}

TEST (DebugLogger, ANewAudioThreadsFirstRecordsAllocateNothing)
{
    const ScopedHome home;
    Prepared p;
    auto& logger = p.logger();
    logger.startLogging();

    OvraEventBuffer events;
    events.addEvent (OvraEvent (OvraEvent::Type::NoteOn, 60, 100, 1));
    std::vector<float> loud (64, 40.0f);

    // Threads that never logged before, each with its first records of every kind, without a
    // processor and with one made just before on the message thread that nothing has referred
    // to yet (a record holds its processor by weak reference, whose link must not be made on the
    // audio thread).
    for (int t = 0; t < 4; ++t)
    {
        // Starts at -1 so that only a thread that really reached its reading can give the expected
        // 0.
        int allocations = -1;
        SineSynth processor (&p.mc, "Fresh" + juce::String (t), 1, true);

        std::thread fresh ([&]
        {
            const ScopedAllocationCount count;
            // Rate and size differ from thread to thread, 48000 and 64, then 48001 and 65, so the
            // settings have changed at each call and there is something to record.
            logger.checkAudioSettings (48000.0 + t, 64 + t);
            logger.logEvents (events);

            for (SuspendableProcessor* s : { (SuspendableProcessor*) nullptr, (SuspendableProcessor*) &processor })
            {
                logger.checkSampleData (s, DebugLogger::SynthRendering, false, loud.data(), 64);
                logger.checkAssertion (s, DebugLogger::SynthRendering, false, 1.0);
                logger.logPerformanceWarning (DebugLogger::SynthRendering, 90.0f, 50.0f, 0.7f, s);
            }

            allocations = allocationCount.load();
        });

        fresh.join();
        EXPECT_EQ (allocations, 0) << "thread " << t;
        logger.flush(); // while the processor lives, so that its records name it
    }

    const auto written = logger.getCurrentLogFile().loadFileAsString();
    // Four threads with one assertion without a processor and one with it make 8, so the zero
    // allocations were not reached by dropping records.
    EXPECT_EQ (countOccurrences (written, "### Assertion"), 8);

    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE (written.contains ("Fresh" + juce::String (t))) << t;
    logger.stopLogging();
}

TEST (DebugLogger, AOneSecondDumpWritesWhatWasRenderedAndKeepsAnOlderDumpWhenItCannotWrite)
{
    const ScopedHome home;
    juce::Array<juce::File> revealed;
    DebugLogger::setFileRevealer ([&] (const juce::File& f) { revealed.add (f); });

    AudioTestController mc (true, false, 8);
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread audio (mc);
    audio.block (512);
    auto& logger = getDebugLogger (mc);
    Heard heard;
    logger.addListener (&heard);

    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
    // The note starts one block before the dump is requested, so the recorded second holds a
    // sounding voice from its first sample.
    audio.block (512, on);

    logger.requestAudioDump();
    EXPECT_TRUE (logger.isRecordingAudioDump());

    juce::AudioBuffer<float> rendered (2, 44100);
    int done = 0;
    while (done < 44100)
    {
        auto& out = audio.block (512);
        // 86 blocks of 512 give 44032 samples, so the 87th adds only the 68 that are left of the
        // second. Copying it whole would run past the end of the buffer.
        const int n = juce::jmin (512, 44100 - done);
        for (int c = 0; c < 2; ++c)
            rendered.copyFrom (c, done, out, c, 0, n);
        done += n;
    }

    // The end of the recording is awaited by running the message loop, since the dump is not
    // finished by the audio blocks alone.
    ASSERT_TRUE (pumpUntil ([&] { return ! logger.isRecordingAudioDump(); }));
    const auto dump = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("OVRA_One_Second_Dump.wav");
    ASSERT_TRUE (dump.existsAsFile());
    EXPECT_EQ (revealed.size(), 1);
    EXPECT_EQ (heard.events.joinIntoString (" "), "dump on dump off");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (dump), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    ASSERT_EQ (reader->lengthInSamples, 44100);
    juce::AudioBuffer<float> written (2, 44100);
    reader->read (&written, 0, 44100, 0, true, true);
    reader.reset();

    float largestDifference = 0.0f, peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 44100; ++i)
        {
            largestDifference = juce::jmax (largestDifference, std::abs (written.getSample (c, i) - rendered.getSample (c, i)));
            peak = juce::jmax (peak, std::abs (rendered.getSample (c, i)));
        }
    // Two silent signals would also match, so the comparison counts only if something was audible.
    EXPECT_GT (peak, 0.1f) << "the sine should sound";
    // One step of a 24-bit sample is about 1.2e-7, so this allows roughly eight steps for rounding
    // and nothing audible.
    EXPECT_LT (largestDifference, 1.0e-6f);

    // A desktop that takes no new file: the next dump fails and the older one stays whole.
    juce::MemoryBlock older;
    dump.loadFileAsData (older);
    const auto desktop = dump.getParentDirectory();
    {
        // Neither way of locking stops writes into a file that already exists; they only stop
        // entries being made, renamed or removed. A dump written straight over the old one would
        // therefore succeed and be caught by the comparison below.
        const ScopedUnwritableFolder locked (desktop);
        ASSERT_TRUE (locked.locked) << "no way to make the desktop unwritable here";
        logger.requestAudioDump();
        // 100 blocks are 51,200 samples, more than the 44,100 of one second, so the recording
        // fills up and the attempt to write is really made.
        for (int i = 0; i < 100; ++i)
            audio.block (512);
        ASSERT_TRUE (pumpUntil ([&] { return ! logger.isRecordingAudioDump(); }));
        juce::MemoryBlock after;
        dump.loadFileAsData (after);
        EXPECT_EQ (after, older);
        EXPECT_EQ (revealed.size(), 1);
        // Still one file, so the failed dump left no temporary file beside the older one.
        EXPECT_EQ (desktop.getNumberOfChildFiles (juce::File::findFiles), 1);
    }

    logger.removeListener (&heard);
    // The revealer holds a reference to the local array and is set for the whole program, so it
    // must be cleared before the test returns.
    DebugLogger::setFileRevealer (nullptr);
}
