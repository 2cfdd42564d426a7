/*
 * Builds small archives, mostly from real 16-bit recordings, extracts them into temporary folders
 * and compares the outcome with what went in. source() prepares the recordings and their FLAC
 * bytes once per process, entry() turns one of them into an archive entry, and writeArchive or a
 * hand-driven ArchiveStreamWriter puts the parts on disk. extract() then runs a ZorvArchiver over
 * the first part, while a RecordingListener may collect its messages. The results are judged by
 * three means: expectMonolith() for decoded samples, fileNames() for what lies in a folder, and
 * the collected messages. Tests that use src must run REQUIRE_SOURCE first, because the recordings
 * are incomplete when preparing them failed.
 */
#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "codec/zorv/ZorvArchiver.h"
#include "tests/support/TestPaths.h"
#include "tools/samplefixtures/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace ZorvArchiverTest
{
using ovra::fixtures::ArchiveEntry;
using ovra::fixtures::ArchiveStreamWriter;
using ovra::fixtures::Recording;
using zorv::ZorvArchiver;

/** A worker thread that is never started: extraction runs on the test's thread and polls it. */
struct PolledThread : juce::Thread
{
    PolledThread() : juce::Thread ("Archive test") {}
    void run() override {}
};

// Keeps messages in order of arrival, one list per kind, so that tests can compare whole
// sequences. Nothing here takes a lock, so it relies on the callbacks arriving one at a time, even
// when extraction uses several workers.
struct RecordingListener : ZorvArchiver::Listener
{
    void onStatusMessage (const juce::String& m) override
    {
        statuses.add (m);
        // An empty std::function throws when called, hence the test. The hook runs inside the
        // archiver's own callback, after the message is recorded, so a test can act in the middle
        // of an extraction.
        if (onStatus)
            onStatus (m);
    }
    void onVerboseMessage (const juce::String& m) override { verboseLines.add (m); }
    void onCriticalError (const juce::String& m) override { errors.add (m); }

    juce::StringArray statuses, verboseLines, errors;
    // Optional hook; the failure test uses it to ask the thread to exit at the moment decoding is
    // announced.
    std::function<void (const juce::String&)> onStatus;
};

/** Recordings of fluid-soundfont-gm with their FLAC bytes (made by Debian's flac), once per run. */
struct Source
{
    // Both vectors share their index: flac[i] is the encoding of recordings[i]. The tests take
    // index 3 as the stereo recording and 0 to 2 as the others.
    std::vector<Recording> recordings;
    std::vector<juce::MemoryBlock> flac;
    // Not empty when preparation stopped early. The vectors may then be empty or of different
    // lengths and must not be indexed.
    juce::String error;
};

const Source& source()
{
    // A function-local static is initialised on first use, once, even with concurrent callers. A
    // failure is therefore kept too: after one failed attempt, later tests in the same process see
    // the same error without trying again.
    static const Source s = []
    {
        Source r;
        ovra::fixtures::SoundFontSamples soundFont;

        if (! soundFont.open (ovra::fixtures::SoundFontSamples::getDefaultFile()))
        {
            r.error = "no SoundFont (scripts/setup installs fluid-soundfont-gm): " + soundFont.getError();
            return r;
        }

        r.recordings = ovra::fixtures::pickRecordings (soundFont, 3, 1, r.error, 6000, 60000);
        // Holds the encoder's working files and goes away with the lambda; only the FLAC bytes in
        // memory outlive it.
        ovra::test::ScopedTempDir work;

        for (const auto& rec : r.recordings)
        {
            r.flac.push_back (ovra::fixtures::encodeFlac (rec, work.dir, r.error));
            // Stops at the first failure so that a later success cannot cover it. flac is then
            // shorter than recordings, which REQUIRE_SOURCE turns into a test failure by looking
            // at the error first.
            if (r.error.isNotEmpty())
                break;
        }
        return r;
    }();
    return s;
}

// A macro rather than a function because ASSERT_* returns from the function it stands in: here
// that ends the test itself. It also declares src in the current scope, so it can appear only once
// per scope and only where the function returns void. The count of 4 is the 3 + 1 recordings asked
// for in source(), and the tests index up to 3.
#define REQUIRE_SOURCE()                                              \
    const auto& src = source();                                       \
    ASSERT_TRUE (src.error.isEmpty()) << src.error.toStdString();     \
    ASSERT_EQ (src.recordings.size(), 4u)

// Copies the FLAC bytes, so a test may alter the entry without touching the shared source. splits
// are byte offsets into those bytes at which the entry goes on in the next part: one offset in a
// single-entry archive gives two parts, two offsets give three. The entry's time keeps its default
// unless the test sets it.
ArchiveEntry entry (const Source& s, size_t index, const juce::String& name, std::vector<size_t> splits = {})
{
    ArchiveEntry e;
    e.name = name;
    e.flac = s.flac[index];
    e.splitAt = std::move (splits);
    return e;
}

struct Result
{
    bool ok = false;
    // The start value of -1 lies outside the range of a fraction, so a value that was never
    // reported can be told from a reported 0.
    double progress = -1.0, partProgress = -1.0, totalProgress = -1.0;
};

// Runs one extraction to its end on the calling thread. Pass a thread only to signal an exit from
// outside; otherwise a private one is used. The options hold pointers into r, so r has to live
// until extractArchive() returns.
Result extract (const juce::File& part1, const juce::File& target, int mode, ZorvArchiver::Listener* listener, juce::Thread* thread = nullptr,
                int numThreads = 0)
{
    // Declared before the archiver, which is given a reference to it: locals are destroyed in
    // reverse order, so the thread outlives the archiver.
    PolledThread own;
    ZorvArchiver archiver (thread != nullptr ? *thread : own, listener);
    Result r;
    ZorvArchiver::ExtractOptions o;
    o.overwriteMode = mode;
    o.archiveFile = part1;
    o.targetDirectory = target;
    o.progress = &r.progress;
    o.partProgress = &r.partProgress;
    o.totalProgress = &r.totalProgress;
    o.numThreads = numThreads;
    r.ok = archiver.extractArchive (o);
    return r;
}

/** Checks that the monolith decodes to exactly the recording's 16-bit values. */
void expectMonolith (const juce::File& file, const Recording& rec)
{
    SCOPED_TRACE (file.getFileName().toStdString());
    zorv::OvraLosslessAudioFormat format;
    // The true hands the stream over for deletion if no reader can be made, so the failing path
    // does not leak it; on success the reader owns it.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    // The ASSERTs in this helper return from the helper, not from the calling test, which goes on
    // with its next check. The SCOPED_TRACE above names the file in such failures.
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->numChannels, (unsigned int) rec.audio.getNumChannels());
    // The stream header records 48000, 88200 and 96000; any other rate reads as 44100.
    const double rate = rec.sampleRate == 48000.0 || rec.sampleRate == 88200.0 || rec.sampleRate == 96000.0 ? rec.sampleRate : 44100.0;
    ASSERT_EQ (reader->sampleRate, rate);
    const int n = rec.audio.getNumSamples();
    // The decoded stream may be longer than the recording. Only the first n samples are compared,
    // so extra samples at the end are accepted and missing ones are not.
    ASSERT_GE (reader->lengthInSamples, n);

    juce::AudioBuffer<float> decoded ((int) reader->numChannels, n);
    reader->read (&decoded, 0, n, 0, true, true);

    // Counted instead of checked one by one, so a wrong file gives one failure with a number and
    // not one per sample. Each float is scaled by 32767 and rounded to the nearest integer before
    // the comparison: 0.5 becomes 16383.5 and so 16384. The comparison yields 0 or 1, which is
    // what gets added.
    int mismatches = 0;
    for (int c = 0; c < decoded.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            mismatches += (int) std::lround (decoded.getSample (c, i) * 32767.0f) != rec.value (c, i);
    EXPECT_EQ (mismatches, 0);
}

// Lists folders as well as files, at any depth, as paths relative to the folder. An entry
// "Sub/C.pfv1" therefore shows up as two names, "Sub" and "Sub/C.pfv1", and expected lists must
// hold both.
juce::StringArray fileNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        names.add (f.getRelativePathFrom (folder));
    // Directory order differs between file systems, so the names are sorted. The false makes case
    // count: capitals come before small letters, which puts "Sub" ahead of "header.dat" in the
    // expected lists.
    names.sort (false);
    return names;
}

// The bit-flip test addresses bytes by their distance from the opening brace: the first quote at
// +1 and the colon after "Name" at +7. Changing how this text begins moves those targets.
const juce::String metadata = R"({"Name":"Fixture","Version":"1.0.0","Company":"Test","BitDepth":16})";

//==============================================================================
TEST (ZorvArchiver, ExtractsAThreePartArchiveToExactMonoliths)
{
    REQUIRE_SOURCE();
    ovra::test::ScopedTempDir tmp;
    const auto archiveFolder = tmp.dir.getChildFile ("archive");
    archiveFolder.createDirectory();

    // Halfway through the FLAC bytes, so that both parts hold a real share of the entry.
    const auto half = [&] (size_t i) { return src.flac[i].getSize() / 2; };
    // With these two splits, part 1 holds Harp.pfv1 and the first half of Harp.pfv2, part 2 the
    // rest of it and the first half of Stereo, and part 3 the remainder and Harp.pfv3. Recordings
    // 3 and 2 are in swapped order, so the checks below pair files with recordings by name, not by
    // position.
    const std::vector<ArchiveEntry> entries { entry (src, 0, "Harp.pfv1"),
                                              entry (src, 1, "Harp.pfv2", { half (1) }), // crosses into part 2
                                              entry (src, 3, "Sub/Stereo.pfv1", { half (3) }), // into part 3
                                              entry (src, 2, "Harp.pfv3") };
    const juce::String headerText = "<ExpansionInfo Name=\"Fixture\"/>";
    juce::MemoryBlock header (headerText.toRawUTF8(), headerText.getNumBytesAsUTF8());
    const auto parts = ovra::fixtures::writeArchive (archiveFolder, "Harp_Samples", metadata, entries, &header);
    ASSERT_EQ (parts.size(), 3);

    const auto target = tmp.dir.getChildFile ("target/nested"); // created with its parent
    RecordingListener listener;
    const auto r = extract (parts[0], target, ZorvArchiver::OverwriteIfNewer, &listener);

    ASSERT_TRUE (r.ok) << listener.errors.joinIntoString ("\n").toStdString();
    EXPECT_TRUE (listener.errors.isEmpty());
    EXPECT_EQ (fileNames (target), juce::StringArray ({ "Harp.pfv1", "Harp.pfv2", "Harp.pfv3", "Sub", "Sub/Stereo.pfv1", "header.dat" }));

    expectMonolith (target.getChildFile ("Harp.pfv1"), src.recordings[0]);
    expectMonolith (target.getChildFile ("Harp.pfv2"), src.recordings[1]);
    expectMonolith (target.getChildFile ("Sub/Stereo.pfv1"), src.recordings[3]);
    expectMonolith (target.getChildFile ("Harp.pfv3"), src.recordings[2]);
    EXPECT_EQ (target.getChildFile ("header.dat").loadFileAsString(), headerText);

    // Three messages per entry in archive order, twelve in all. The comparison is of the whole
    // list, so an added, missing or reordered status message fails, and the header file must not
    // cause one.
    juce::StringArray expectedStatus;
    for (const auto& e : entries)
        expectedStatus.addArray ({ "Extracting " + e.name, "Creating temp file", "Decompressing " + e.name });
    EXPECT_EQ (listener.statuses, expectedStatus);

    // The first six lines come before any entry and are checked by position. Later lines are only
    // looked for, so their place in the list is left open here.
    const auto& v = listener.verboseLines;
    EXPECT_EQ (v[0], "    R BeginMetadata");
    EXPECT_EQ (v[1], "    R EndMetadata");
    EXPECT_EQ (v[2], metadata);
    EXPECT_EQ (v[3], "    R Undefined"); // BeginHeaderFile has no printed name
    EXPECT_EQ (v[4], "    Read Header file");
    EXPECT_EQ (v[5], juce::String (headerText.getNumBytesAsUTF8()) + " bytes");
    for (const auto* line : { "  Reading Monolith Harp.pfv2", "  Overwriting File ", "New Part Harp_Samples.zt2", "New Part Harp_Samples.zt3",
                              "    R SplitMonolith", "    R ResumeMonolith", "    Channels: 2", "    R EndOfArchive" })
        EXPECT_TRUE (v.contains (line)) << line;
    EXPECT_TRUE (v.contains ("    Samplerate: " + juce::String (src.recordings[0].sampleRate, 1)));
    EXPECT_TRUE (v.contains ("    Length: " + juce::String (src.recordings[0].audio.getNumSamples())));

    // The last entry starts in part 3 of 3; decoding ends on the last chunk's start (0 for short files).
    EXPECT_GT (r.totalProgress, 2.0 / 3.0);
    EXPECT_LT (r.totalProgress, 1.0);
    // The total is (finished parts + progress in the current part) / number of parts. In part 3 of
    // 3 with a part progress of 0.6 that is 0.6 / 3 + 2 / 3, about 0.867.
    EXPECT_NEAR (r.totalProgress, r.partProgress / 3.0 + 2.0 / 3.0, 1e-12);
    EXPECT_EQ (r.progress, 0.0);

    // Without a listener: the same files (codec streams carry random check words, so their
    // samples are compared); a second run replaces header.dat instead of adding to it.
    const auto quiet = tmp.dir.getChildFile ("quiet");
    ASSERT_TRUE (extract (parts[0], quiet, ZorvArchiver::ForceOverwrite, nullptr).ok);
    ASSERT_TRUE (extract (parts[0], quiet, ZorvArchiver::ForceOverwrite, nullptr).ok);
    EXPECT_EQ (fileNames (quiet), fileNames (target));
    expectMonolith (quiet.getChildFile ("Harp.pfv2"), src.recordings[1]);
    expectMonolith (quiet.getChildFile ("Sub/Stereo.pfv1"), src.recordings[3]);
    EXPECT_EQ (quiet.getChildFile ("header.dat").loadFileAsString(), headerText);
}

TEST (ZorvArchiver, EntriesMadeOnWorkersComeOutAsIfMadeOneAfterTheOther)
{
    // Later entries are read while earlier ones are still decoded: whatever the worker count, the
    // messages come in archive order, the first failing entry's error is the one reported (not a
    // read error met further on), nothing after it is moved into place, and a name that appears
    // twice sees the first one on disk.
    REQUIRE_SOURCE();
    ovra::test::ScopedTempDir tmp;

    juce::MemoryBlock damaged (src.flac[1]);
    // Overwrites the start, where a FLAC stream carries its "fLaC" marker, and leaves the size
    // alone. The archive around the entry stays readable, so the failure comes from decoding and
    // not from reading.
    std::memset (damaged.getData(), 0x55, juce::jmin ((size_t) 64, damaged.getSize()));

    // One archive and what must come of it. An empty error stands for success, so the same field
    // decides the expected return value, the number of errors and their text.
    struct Case
    {
        const char* label;
        std::vector<ArchiveEntry> entries;
        bool lastPartMissing;
        juce::String error;
        juce::StringArray files;
    };

    const auto half = [&] (size_t i) { return src.flac[i].getSize() / 2; };
    auto damagedEntry = entry (src, 1, "B.pfv1");
    damagedEntry.flac = damaged;

    // In the second case D is split and its second part deleted, so reading fails at D while B
    // already fails to decode; B's error has to win and C must not appear although its data is
    // intact. In the third case both entries named A.pfv1 carry the same default time, and under
    // OverwriteIfNewer the second must not replace the first.
    const std::vector<Case> cases {
        { "whole", { entry (src, 0, "A.pfv1"), entry (src, 1, "B.pfv1", { half (1) }), entry (src, 3, "Sub/C.pfv1"), entry (src, 2, "D.pfv1") }, false, {},
          { "A.pfv1", "B.pfv1", "D.pfv1", "Sub", "Sub/C.pfv1" } },
        { "damaged, then a missing part", { entry (src, 0, "A.pfv1"), damagedEntry, entry (src, 2, "C.pfv1"), entry (src, 3, "D.pfv1", { half (3) }) }, true,
          "Unreadable FLAC data in B.pfv1", { "A.pfv1" } },
        { "a name twice", { entry (src, 0, "A.pfv1"), entry (src, 2, "A.pfv1"), entry (src, 1, "B.pfv1") }, false, {}, { "A.pfv1", "B.pfv1" } },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto folder = tmp.dir.getChildFile ("case" + juce::String (index++));
        folder.createDirectory();
        const auto parts = ovra::fixtures::writeArchive (folder, "Workers", metadata, c.entries);
        if (c.lastPartMissing)
        {
            ASSERT_TRUE (parts.getLast().deleteFile());
        }

        // Holds the messages of the single-worker run, which are the reference for the other runs
        // of the same case.
        RecordingListener first;

        // 1 has to come first, because its run fills the reference that 2 and 4 are compared with.
        for (int threads : { 1, 2, 4 })
        {
            SCOPED_TRACE (threads);
            // A folder of its own for each worker count: with OverwriteIfNewer, files left by an
            // earlier run would be skipped and change both messages and results.
            const auto target = folder.getChildFile ("target" + juce::String (threads));
            RecordingListener listener;
            const auto r = extract (parts[0], target, ZorvArchiver::OverwriteIfNewer, &listener, nullptr, threads);

            EXPECT_EQ (r.ok, c.error.isEmpty());
            EXPECT_EQ (fileNames (target), c.files) << "no temporary file stays, nothing after a failure";

            if (c.error.isEmpty())
            {
                EXPECT_TRUE (listener.errors.isEmpty()) << listener.errors.joinIntoString ("\n");
            }
            else
            {
                ASSERT_EQ (listener.errors.size(), 1);
                EXPECT_TRUE (listener.errors[0].startsWith (c.error)) << listener.errors[0];
            }

            expectMonolith (target.getChildFile ("A.pfv1"), src.recordings[0]); // the first of a name twice stays

            if (threads == 1)
            {
                first = listener;
                continue;
            }

            EXPECT_EQ (listener.statuses, first.statuses);
            EXPECT_EQ (listener.verboseLines, first.verboseLines);
            EXPECT_EQ (listener.errors, first.errors);
        }
    }
}

TEST (ZorvArchiver, SmallArchivesAndPartNaming)
{
    REQUIRE_SOURCE();
    ovra::test::ScopedTempDir tmp;

    // Metadata and EndOfArchive only: success, nothing written.
    const auto empty = tmp.dir.getChildFile ("Empty.zt1");
    ArchiveStreamWriter().flag (ZorvArchiver::BeginMetadata).text (metadata).flag (ZorvArchiver::EndMetadata).flag (ZorvArchiver::EndOfArchive).writeTo (empty);
    EXPECT_TRUE (extract (empty, tmp.dir.getChildFile ("empty"), ZorvArchiver::ForceOverwrite, nullptr).ok);
    EXPECT_TRUE (fileNames (tmp.dir.getChildFile ("empty")).isEmpty());

    // Data ended by a flag other than EndMonolith is extracted all the same.
    const auto odd = tmp.dir.getChildFile ("Odd.zt1");
    const auto& flac = src.flac[0];
    ArchiveStreamWriter()
        .flag (ZorvArchiver::BeginMetadata).text (metadata).flag (ZorvArchiver::EndMetadata)
        .flag (ZorvArchiver::BeginName).text ("x.pfv1").flag (ZorvArchiver::EndName)
        .flag (ZorvArchiver::BeginTime).text ("2020-01-01T00:00:00Z").flag (ZorvArchiver::EndTime)
        .flag (ZorvArchiver::BeginMonolithLength).size ((juce::int64) flac.getSize()).flag (ZorvArchiver::EndMonolithLength)
        .flag (ZorvArchiver::BeginMonolith).bytes (flac.getData(), flac.getSize())
        .flag (ZorvArchiver::EndTime).flag (ZorvArchiver::EndOfArchive)
        .writeTo (odd);
    ASSERT_TRUE (extract (odd, tmp.dir.getChildFile ("odd"), ZorvArchiver::ForceOverwrite, nullptr).ok);
    expectMonolith (tmp.dir.getChildFile ("odd/x.pfv1"), src.recordings[0]);

    // Part files and the part count of the progress values.
    const auto harpFolder = tmp.dir.getChildFile ("harp");
    harpFolder.createDirectory();
    // Has no entries, so it is a single part; the empty .zt2 and .zt3 files made next to it are
    // there only for the naming and counting checks.
    const auto parts = ovra::fixtures::writeArchive (harpFolder, "Harp_Samples", metadata, {});
    harpFolder.getChildFile ("Harp_Samples.zt2").create();
    harpFolder.getChildFile ("Harp_Samples.zt3").create();
    PolledThread thread;
    RecordingListener listener;
    ZorvArchiver archiver (thread, &listener);
    // The part's name is derived from the first part's by its number. Each call also reports a
    // "New Part" line, which is why exactly two lines are expected after these two calls.
    EXPECT_EQ (archiver.getPartFile (parts[0], 2), harpFolder.getChildFile ("Harp_Samples.zt2"));
    EXPECT_EQ (archiver.getPartFile (parts[0], 3), harpFolder.getChildFile ("Harp_Samples.zt3"));
    EXPECT_EQ (listener.verboseLines, juce::StringArray ({ "New Part Harp_Samples.zt2", "New Part Harp_Samples.zt3" }));
    EXPECT_EQ (ZorvArchiver::countParts (parts[0]), 3);
    // A neighbour with the same stem and the extension .txt is counted as well, which takes the
    // count from 3 to 4.
    harpFolder.getChildFile ("Harp_Samples.txt").create();
    EXPECT_EQ (ZorvArchiver::countParts (parts[0]), 4);

    EXPECT_EQ (ZorvArchiver::getFlagName (ZorvArchiver::EndOfArchive), "EndOfArchive");
    // The function takes a plain int, so numbers without a named flag, negative ones included,
    // must still give a printable text.
    for (int undefined : { -1, 13, 14, 15 })
        EXPECT_EQ (ZorvArchiver::getFlagName (undefined), "Undefined");
}

TEST (ZorvArchiver, OverwriteModes)
{
    REQUIRE_SOURCE();
    ovra::test::ScopedTempDir tmp;
    // The same instant as the ISO text in the table below; change one and the "equal" case is no
    // longer equal. It falls on a whole second, as do the offsets of one minute, so a time stamp
    // kept in seconds still holds it exactly.
    const auto stored = juce::Time::fromISO8601 ("2021-06-01T12:00:00.000Z");

    enum class Existing { none, older, equal, newer };
    struct Case
    {
        const char* label;
        int mode;
        Existing existing;
        const char* timeText;
        // Whether x.pfv1 must hold the archived recording afterwards; if false, the old text must
        // still be there. A missing file is written in both modes tried, even with an unreadable
        // time, while an existing one is replaced under OverwriteIfNewer only when the stored time
        // is later than its own.
        bool written;
    };

    const Case cases[] = {
        { "if newer, older file", ZorvArchiver::OverwriteIfNewer, Existing::older, "2021-06-01T12:00:00.000Z", true },
        { "if newer, equal time", ZorvArchiver::OverwriteIfNewer, Existing::equal, "2021-06-01T12:00:00.000Z", false },
        { "if newer, newer file", ZorvArchiver::OverwriteIfNewer, Existing::newer, "2021-06-01T12:00:00.000Z", false },
        { "if newer, unparsable time", ZorvArchiver::OverwriteIfNewer, Existing::older, "yesterday", false },
        { "if newer, missing", ZorvArchiver::OverwriteIfNewer, Existing::none, "yesterday", true },
        { "leave, existing", ZorvArchiver::LeaveExisting, Existing::older, "2021-06-01T12:00:00.000Z", false },
        { "leave, missing", ZorvArchiver::LeaveExisting, Existing::none, "2021-06-01T12:00:00.000Z", true },
        { "force, newer file", ZorvArchiver::ForceOverwrite, Existing::newer, "2021-06-01T12:00:00.000Z", true },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto folder = tmp.dir.getChildFile ("case" + juce::String (index++));
        const auto target = folder.getChildFile ("target");
        // Creates the case's folder along with it, and the archive is written there next.
        target.createDirectory();

        // An entry split over three parts, so that skipping walks the part files, then one more.
        auto first = entry (src, 0, "x.pfv1", { src.flac[0].getSize() / 3, 2 * src.flac[0].getSize() / 3 });
        first.time = c.timeText;
        const auto parts = ovra::fixtures::writeArchive (folder, "A", metadata, { first, entry (src, 1, "y.pfv1") });
        ASSERT_EQ (parts.size(), 3);

        const auto existing = target.getChildFile ("x.pfv1");
        if (c.existing != Existing::none)
        {
            // The text is written before the time is set, since writing would move the
            // modification time to now and undo the chosen one.
            existing.replaceWithText ("older");
            // In milliseconds: older gives 11:59:00, newer 12:01:00 and equal 12:00:00 on the
            // stored day.
            const auto offset = c.existing == Existing::older ? -60000 : c.existing == Existing::newer ? 60000 : 0;
            existing.setLastModificationTime (juce::Time (stored.toMilliseconds() + offset));
        }

        RecordingListener listener;
        ASSERT_TRUE (extract (parts[0], target, c.mode, &listener).ok) << listener.errors.joinIntoString ("\n").toStdString();

        if (c.written)
            expectMonolith (existing, src.recordings[0]);
        else
        {
            EXPECT_EQ (existing.loadFileAsString(), "older");
            EXPECT_TRUE (listener.verboseLines.contains ("  Skipping File "));
            // A skipped entry still has to be read past: its data ends in part 3, and the next
            // entry begins there.
            EXPECT_TRUE (listener.verboseLines.contains ("New Part A.zt3"));
            if (c.existing == Existing::equal)
            {
                // Skipping must leave the time stamp alone too, not just the content.
                EXPECT_EQ (existing.getLastModificationTime(), stored);
            }
        }
        // Decodes only if extraction picked up again at the right byte after the entry that was
        // written or skipped.
        expectMonolith (target.getChildFile ("y.pfv1"), src.recordings[1]);
        EXPECT_EQ (fileNames (target), juce::StringArray ({ "x.pfv1", "y.pfv1" }));
    }
}

TEST (ZorvArchiver, BadInputFailsCleanlyAndKeepsOlderFiles)
{
    REQUIRE_SOURCE();
    ovra::test::ScopedTempDir tmp;
    const auto& flac = src.flac[0];

    // The small builders return the writer they were given, so that a case can nest them and add
    // its own flags at the end.
    const auto begin = [] (ArchiveStreamWriter& w) -> ArchiveStreamWriter&
    { return w.flag (ZorvArchiver::BeginMetadata).text (metadata).flag (ZorvArchiver::EndMetadata); };
    // Stops right after BeginMonolith and takes the size as a free value, so that a case can
    // announce one length and deliver another, or break off inside the data.
    const auto entryHead = [] (ArchiveStreamWriter& w, const juce::String& name, juce::int64 size) -> ArchiveStreamWriter&
    {
        return w.flag (ZorvArchiver::BeginName).text (name).flag (ZorvArchiver::EndName)
                .flag (ZorvArchiver::BeginTime).text ("2020-01-01T00:00:00Z").flag (ZorvArchiver::EndTime)
                .flag (ZorvArchiver::BeginMonolithLength).size (size).flag (ZorvArchiver::EndMonolithLength).flag (ZorvArchiver::BeginMonolith);
    };
    const auto wholeEntry = [&] (ArchiveStreamWriter& w, const juce::String& name, const juce::MemoryBlock& data) -> ArchiveStreamWriter&
    { return entryHead (w, name, (juce::int64) data.getSize()).bytes (data.getData(), data.getSize()).flag (ZorvArchiver::EndMonolith); };

    juce::MemoryBlock damaged (flac);
    std::memset (damaged.getData(), 0x55, juce::jmin ((size_t) 64, damaged.getSize())); // no "fLaC" stream any more

    struct Case
    {
        const char* label;
        std::function<void (ArchiveStreamWriter&)> build;
        // Text that the single reported error must contain. Empty means that extraction fails
        // without any error message, as it does when the thread is asked to exit.
        juce::String error;
        bool exitWhileDecoding = false;
    };

    // The first five names point out of the target or use a form that could on some platform, and
    // the error must quote the name. In the cut cases the archive ends before EndOfArchive, so
    // extraction fails even where the last entry was complete. "missing part" announces a
    // continuation for which no A.zt2 exists.
    const std::vector<Case> cases {
        { "parent", [&] (auto& w) { wholeEntry (begin (w), "../x.pfv1", flac).flag (ZorvArchiver::EndOfArchive); }, "../x.pfv1" },
        { "absolute", [&] (auto& w) { wholeEntry (begin (w), "/tmp/x.pfv1", flac).flag (ZorvArchiver::EndOfArchive); }, "/tmp/x.pfv1" },
        { "backslash", [&] (auto& w) { wholeEntry (begin (w), "a\\b.pfv1", flac).flag (ZorvArchiver::EndOfArchive); }, "a\\b.pfv1" },
        { "drive", [&] (auto& w) { wholeEntry (begin (w), "C:x.pfv1", flac).flag (ZorvArchiver::EndOfArchive); }, "C:x.pfv1" },
        { "home", [&] (auto& w) { wholeEntry (begin (w), "~/x.pfv1", flac).flag (ZorvArchiver::EndOfArchive); }, "~/x.pfv1" },
        { "cut inside data", [&] (auto& w) { entryHead (begin (w), "x.pfv1", (juce::int64) flac.getSize()).bytes (flac.getData(), flac.getSize() / 2); }, "Read error" },
        { "cut between entries", [&] (auto& w) { wholeEntry (begin (w), "y.pfv1", flac); }, "Read error" },
        { "cut after the data", [&] (auto& w) { entryHead (begin (w), "x.pfv1", (juce::int64) flac.getSize()).bytes (flac.getData(), flac.getSize()); }, "Read error" },
        { "negative size", [&] (auto& w) { entryHead (begin (w), "x.pfv1", -5).bytes (flac.getData(), flac.getSize()).flag (ZorvArchiver::EndMonolith).flag (ZorvArchiver::EndOfArchive); }, "Read error" },
        { "missing part", [&] (auto& w) { entryHead (begin (w), "x.pfv1", 100).bytes (flac.getData(), 100).flag (ZorvArchiver::SplitMonolith); }, "Read error" },
        { "cut metadata", [&] (auto& w) { w.flag (ZorvArchiver::BeginMetadata).text ("{}"); }, "Read error" },
        { "damaged FLAC", [&] (auto& w) { wholeEntry (begin (w), "x.pfv1", damaged).flag (ZorvArchiver::EndOfArchive); }, "Unreadable FLAC data in x.pfv1" },
        { "exit while decoding", [&] (auto& w) { wholeEntry (begin (w), "x.pfv1", flac).flag (ZorvArchiver::EndOfArchive); }, {}, true },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto folder = tmp.dir.getChildFile ("case" + juce::String (index++));
        const auto target = folder.getChildFile ("target");
        target.createDirectory();
        // The file is as old as a time stamp of 0 makes it, and the run uses ForceOverwrite, so no
        // overwrite rule protects it. It survives only because a failing entry is never moved into
        // place.
        const auto older = target.getChildFile ("x.pfv1");
        older.replaceWithText ("older");
        older.setLastModificationTime (juce::Time (0));

        ArchiveStreamWriter w;
        c.build (w);
        const auto part1 = folder.getChildFile ("A.zt1");
        w.writeTo (part1);

        // The path is shared with the rest of the machine, so a file that was there before the run
        // must not count against it.
        const bool outsideExisted = juce::File ("/tmp/x.pfv1").exists();
        PolledThread thread;
        RecordingListener listener;
        // The signal is given from within the status callback, after the entry is announced and
        // before its output is finished. It must reach the same thread object that extract() gets,
        // since that is the one polled.
        if (c.exitWhileDecoding)
            listener.onStatus = [&] (const juce::String& m) { if (m.startsWith ("Decompressing")) thread.signalThreadShouldExit(); };

        EXPECT_FALSE (extract (part1, target, ZorvArchiver::ForceOverwrite, &listener, &thread).ok);

        if (c.error.isEmpty())
        {
            EXPECT_TRUE (listener.errors.isEmpty());
        }
        else
        {
            ASSERT_EQ (listener.errors.size(), 1);
            EXPECT_TRUE (listener.errors[0].contains (c.error)) << listener.errors[0];
        }

        EXPECT_EQ (older.loadFileAsString(), "older");
        auto names = fileNames (target);
        names.removeString ("y.pfv1"); // a complete entry before the cut stays
        EXPECT_EQ (names, juce::StringArray ({ "x.pfv1" }));
        // Looks one level above the target, so a temporary file or an entry that got out would
        // show up next to the archive.
        auto all = fileNames (folder);
        all.removeString ("target/x.pfv1");
        all.removeString ("target/y.pfv1");
        EXPECT_EQ (all, juce::StringArray ({ "A.zt1", "target" }));
        // This is where "../x.pfv1" would land, seen from the target folder.
        EXPECT_FALSE (folder.getChildFile ("x.pfv1").exists());
        if (! outsideExisted)
        {
            EXPECT_FALSE (juce::File ("/tmp/x.pfv1").exists());
        }
    }
}

/** Truncated and bit-flipped archives: never a crash, never a file outside the target folder,
    never a temporary file left behind. Run under the address sanitizer too. */
TEST (ZorvArchiver, LinksAndSpecialFilesAreNeverFollowedOrRead)
{
    REQUIRE_SOURCE();
    ovra::test::ScopedTempDir tmp;
    const auto archives = tmp.dir.getChildFile ("archives");
    const auto outside = tmp.dir.getChildFile ("outside");
    archives.createDirectory();
    outside.createDirectory();
    // The split after 200 bytes gives a second part for the cases to replace, and the name gives a
    // subfolder to replace.
    const auto parts = ovra::fixtures::writeArchive (archives, "F", metadata, { entry (src, 0, "sub/b.pfv1", { 200 }) });
    ASSERT_EQ (parts.size(), 2);
    const auto outsideFile = outside.getChildFile ("b.pfv1");

    struct Case
    {
        const char* name;
        std::function<void (const juce::File& target)> prepare;
        const char* error;
    };

    const Case cases[] = {
        { "the entry's folder is a link", [&] (const juce::File& t) { outside.createSymbolicLink (t.getChildFile ("sub"), true); },
          "Refused entry name onto a link or special file: sub/b.pfv1" },
        { "the entry's file is a link", [&] (const juce::File& t)
          {
              t.getChildFile ("sub").createDirectory();
              // The link's target does not exist at this point; writing through the link would
              // create it, which the size and count checks after the run would notice.
              outsideFile.createSymbolicLink (t.getChildFile ("sub/b.pfv1"), true);
          },
          "onto a link or special file: sub/b.pfv1" },
        { "the entry's file is a FIFO", [&] (const juce::File& t)
          {
              t.getChildFile ("sub").createDirectory();
              // Opening a FIFO blocks until the other end is opened, so code that simply opened it
              // would hang the test. The ASSERT returns from this lambda only; the run after it
              // still takes place.
              ASSERT_EQ (mkfifo (t.getChildFile ("sub/b.pfv1").getFullPathName().toRawUTF8(), 0600), 0);
          },
          "onto a link or special file: sub/b.pfv1" },
        { "part 2 is a FIFO", [&] (const juce::File&)
          {
              // mkfifo fails if the name is taken, so the real part has to go first.
              parts[1].deleteFile();
              ASSERT_EQ (mkfifo (parts[1].getFullPathName().toRawUTF8(), 0600), 0);
          },
          "F.zt2 is a link or a special file and is not read" },
        { "part 2 is a link", [&] (const juce::File&)
          {
              parts[1].deleteFile();
              // Created empty, so the link leads to a real file and is refused for being a link,
              // not for pointing nowhere.
              outsideFile.create();
              outsideFile.createSymbolicLink (parts[1], true);
          },
          "F.zt2 is a link or a special file and is not read" },
    };

    // Kept in memory because some cases delete the part on disk, and the later ones need it back.
    juce::MemoryBlock part2;
    parts[1].loadFileAsData (part2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        outside.deleteRecursively();
        outside.createDirectory();
        // The case before may have left a FIFO or a link under this name. Removing it first makes
        // the bytes go into a new plain file and not through the link.
        parts[1].deleteFile();
        parts[1].replaceWithData (part2.getData(), part2.getSize());
        const auto target = tmp.dir.getChildFile ("target");
        target.deleteRecursively();
        target.createDirectory();
        c.prepare (target);

        RecordingListener listener;
        EXPECT_FALSE (extract (parts[0], target, ZorvArchiver::ForceOverwrite, &listener).ok);
        EXPECT_TRUE (listener.errors.joinIntoString ("\n").contains (c.error)) << listener.errors.joinIntoString ("\n");
        EXPECT_LE (outsideFile.getSize(), 0) << "nothing written through the link";
        // The one child allowed is b.pfv1 itself, which the last case creates; a temporary file
        // placed beside it would raise the count.
        EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), outsideFile.existsAsFile() ? 1 : 0);
    }
}

TEST (ZorvArchiver, DamageInTheMetadataOrAnEntryNameIsRefused)
{
    REQUIRE_SOURCE();
    ovra::test::ScopedTempDir tmp;
    const auto parts = ovra::fixtures::writeArchive (tmp.dir, "F", metadata, { entry (src, 0, "a.pfv1") });
    ASSERT_EQ (parts.size(), 1);
    juce::MemoryBlock good;
    parts[0].loadFileAsData (good);
    const auto* begin = static_cast<const char*> (good.getData());
    // Gives the archive's size if the text is not found, because std::search then returns the end;
    // the ASSERT on nameAt relies on that. Names and metadata are stored as plain text, so a byte
    // search finds them.
    const auto offsetOf = [&] (const std::string& what)
    { return (size_t) (std::search (begin, begin + good.getSize(), what.begin(), what.end()) - begin); };
    const auto metadataAt = offsetOf ("{\"Name\"");
    const auto nameAt = offsetOf ("a.pfv1");
    ASSERT_LT (nameAt, good.getSize());

    struct Case
    {
        const char* name;
        size_t at;
        uint8_t mask;
        const char* error;
    };

    // Bit flips that leave the flags intact: the metadata no longer JSON, a name with a control
    // character.
    const Case cases[] = {
        { "metadata's opening brace", metadataAt, 0x01, "the metadata is no JSON object" },
        { "metadata's first quote", metadataAt + 1, 0x40, "the metadata is no JSON object" },
        { "metadata's colon", metadataAt + 7, 0x10, "the metadata is no JSON object" },
        { "name's first letter", nameAt, 0x60, "an entry name holds control characters" },
        { "name's dot", nameAt + 1, 0x20, "an entry name holds control characters" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new copy for each case, so damage does not add up and begin keeps pointing at
        // unchanged bytes.
        juce::MemoryBlock damaged (good);
        // XOR with the mask changes one character in place: '{' (0x7B) with 0x01 becomes 'z', the
        // quote (0x22) with 0x40 becomes 'b', ':' (0x3A) with 0x10 becomes '*'. In the name, 'a'
        // (0x61) with 0x60 becomes 0x01 and '.' (0x2E) with 0x20 becomes 0x0E, both control
        // characters.
        static_cast<uint8_t*> (damaged.getData())[c.at] ^= c.mask;
        parts[0].replaceWithData (damaged.getData(), damaged.getSize());

        ovra::test::ScopedTempDir out;
        RecordingListener listener;
        EXPECT_FALSE (extract (parts[0], out.dir, ZorvArchiver::ForceOverwrite, &listener).ok);
        EXPECT_TRUE (listener.errors.joinIntoString ("\n").contains (c.error)) << listener.errors.joinIntoString ("\n");
        EXPECT_TRUE (fileNames (out.dir).isEmpty()) << fileNames (out.dir).joinIntoString (" ");
    }
}

TEST (ZorvArchiver, DamagedArchivesNeverWriteOutsideTheTarget)
{
    REQUIRE_SOURCE();
    ovra::test::ScopedTempDir tmp;
    const auto good = tmp.dir.getChildFile ("good");
    good.createDirectory();
    const juce::MemoryBlock header ("head", 4);
    const auto parts = ovra::fixtures::writeArchive (good, "F", metadata, { entry (src, 0, "a.pfv1"), entry (src, 1, "b/c.pfv1", { 200 }) }, &header);
    ASSERT_EQ (parts.size(), 2);
    juce::MemoryBlock part1, part2;
    parts[0].loadFileAsData (part1);
    parts[1].loadFileAsData (part2);

    // The fixed seed gives the same damage in each run, so the round number in a failure can be
    // reproduced. All rounds draw from this one generator, so a round has to be reached through
    // the ones before it.
    juce::Random random (54);
    const auto work = tmp.dir.getChildFile ("work");

    for (int round = 0; round < 160; ++round)
    {
        juce::MemoryBlock a (part1), b (part2);
        // Every third round damages part 2, the others part 1. Together with the even and odd
        // split below, the pattern repeats after six rounds: 0 and 4 cut part 1, 1 and 3 flip bits
        // in it, 2 cuts part 2 and 5 flips bits there.
        auto& victim = round % 3 == 2 ? b : a;

        if (round % 2 == 0)
            victim.setSize ((size_t) random.nextInt ((int) victim.getSize()));
        else
            for (int flips = 1 + random.nextInt (8); --flips >= 0;)
            {
                auto* bytes = static_cast<uint8_t*> (victim.getData());
                // Mostly the flag stream at the start, where damage changes the most.
                const auto at = (size_t) random.nextInt ((int) juce::jmin ((size_t) 600, victim.getSize()));
                // Flips a single bit, 1 to 8 times per round. nextInt (n) gives 0 to n - 1, so the
                // index stays inside the block and the shift between 0 and 7; likewise a cut part
                // is always shorter than it was and may be empty.
                bytes[at] ^= (uint8_t) (1 << random.nextInt (8));
            }

        work.deleteRecursively();
        work.createDirectory();
        work.getChildFile ("F.zt1").replaceWithData (a.getData(), a.getSize());
        work.getChildFile ("F.zt2").replaceWithData (b.getData(), b.getSize());
        const auto target = work.getChildFile ("out");
        // The result is ignored on purpose: some damage leaves a readable archive, so both
        // outcomes are allowed. Only where files end up is checked.
        extract (work.getChildFile ("F.zt1"), target, ZorvArchiver::ForceOverwrite, nullptr);

        for (const auto& name : fileNames (work))
            ASSERT_TRUE (name == "F.zt1" || name == "F.zt2" || name.startsWith ("out")) << "round " << round << ": " << name;
        for (const auto& name : fileNames (target))
            ASSERT_FALSE (name.containsIgnoreCase ("Tmp")) << "round " << round << ": " << name;
    }
}
} // namespace ZorvArchiverTest

namespace ZorvArchiverTest
{
/** The archive fuzz target's corpus (tests/fuzz/corpus/ZorvArchive): with OVRA_WRITE_FUZZ_CORPUS=1
    this writes it; always it checks that the committed well-formed archive still extracts. */
TEST (ZorvArchiver, FuzzCorpus)
{
    const auto folder = ovra::test::sourceDir().getChildFile ("tests/fuzz/corpus/ZorvArchive");

    // Only the presence of the variable counts, not its value, so setting it to 0 writes the
    // corpus too.
    if (std::getenv ("OVRA_WRITE_FUZZ_CORPUS") != nullptr)
    {
        // Placed inside the branch because only writing needs the recordings; the check of the
        // stored archive works without the SoundFont.
        REQUIRE_SOURCE();
        ovra::test::ScopedTempDir tmp;
        const juce::MemoryBlock header ("<ExpansionInfo/>", 16);
        const auto write = [&] (const char* name, const juce::MemoryBlock& bytes)
        { ASSERT_TRUE (folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize())); };

        const auto parts = ovra::fixtures::writeArchive (tmp.dir, "A", metadata, { entry (src, 0, "a.pfv1"), entry (src, 1, "sub/b.pfv1") }, &header);
        ASSERT_EQ (parts.size(), 1);
        juce::MemoryBlock valid;
        parts[0].loadFileAsData (valid);
        folder.createDirectory();
        write ("valid-two-entries.zt1", valid);
        write ("cut-half.zt1", juce::MemoryBlock (valid.getData(), valid.getSize() / 2));

        // Combines a name that climbs out of the target, a time that is only a year and a length
        // of -1, each within well-formed flags, so that a reader gets as far as the values
        // themselves.
        ArchiveStreamWriter hostile;
        hostile.flag (ZorvArchiver::BeginMetadata).text ("{}").flag (ZorvArchiver::EndMetadata)
            .flag (ZorvArchiver::BeginName).text ("../escape.pfv1").flag (ZorvArchiver::EndName)
            .flag (ZorvArchiver::BeginTime).text ("2020").flag (ZorvArchiver::EndTime)
            .flag (ZorvArchiver::BeginMonolithLength).size (-1).flag (ZorvArchiver::EndMonolithLength)
            .flag (ZorvArchiver::BeginMonolith).flag (ZorvArchiver::EndOfArchive);
        write ("escaping-name.zt1", hostile.getData());

        ArchiveStreamWriter split;
        split.flag (ZorvArchiver::BeginMetadata).text ("{}").flag (ZorvArchiver::EndMetadata)
            .flag (ZorvArchiver::BeginHeaderFile).size (1 << 30).flag (ZorvArchiver::EndHeaderFile);
        write ("header-size-beyond-data.zt1", split.getData());
    }

    // Runs after the writing branch as well, so a newly written corpus is checked at once. Of the
    // other three files only their presence is tested here.
    ovra::test::ScopedTempDir out;
    EXPECT_TRUE (extract (folder.getChildFile ("valid-two-entries.zt1"), out.dir, ZorvArchiver::ForceOverwrite, nullptr).ok);
    EXPECT_EQ (fileNames (out.dir), juce::StringArray ({ "a.pfv1", "header.dat", "sub", "sub/b.pfv1" }));
    for (const auto* name : { "cut-half.zt1", "escaping-name.zt1", "header-size-beyond-data.zt1" })
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
}
} // namespace ZorvArchiverTest
