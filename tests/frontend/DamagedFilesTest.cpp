// Damaged files of a few hundred bytes (tests/support/DamagedFixtures.h) through every reader they
// reach: the image pool's loader, the pool data reader and writer, the plug-in's start-up restore
// of its pools from the application-data folder, the sample archiver and the sample installer.
// Each is refused with its reason, nothing crashes, and no older file is lost. Also a disk that
// fills up during an extraction: the message names the folder, and the old files stay.
#include "codec/zorv/ZorvArchiver.h"
#include "tests/support/DebugLogRecords.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/files/FrontendHandler.h"
#include "frontend/samples/SampleDataImporter.h"
#include "tests/pools/PoolTestHelpers.h"
#include "tests/support/DamagedFixtures.h"
#include "tests/support/MessageLoop.h"
#include "tools/testhost/PluginHost.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

namespace DamagedFilesTest
{
using namespace ovra;
namespace damaged = ovra::test::damaged;

// One damaged image and the wording its refusal must carry. The first letter of the name also
// selects the sound counterpart in the writer test ('j' gives the JPEG, anything else the PNG), so
// a new JPEG case has to start with 'j'.
struct ImageCase
{
    const char* name;
    juce::MemoryBlock bytes;
    const char* reason;
};

// The bytes are built anew on each call. The reasons are matched as the text right after " was
// refused: ", so they may be a prefix of the real message but not a fragment from its middle.
std::vector<ImageCase> imageCases()
{
    return { { "png-cut-by-40.png", damaged::pngCutBy40(), "the PNG data is damaged" },
             { "png-without-end.png", damaged::pngWithoutEnd(), "the PNG data is damaged" },
             { "jpeg-cut-at-200.jpg", damaged::jpegCutAt200(), "the JPEG data is damaged" } };
}

// Takes the pending texts out of the debug log and keeps those that report a refusal. What was
// read is gone afterwards, so a caller in a loop can expect exactly one line per load.
juce::StringArray refusals (MainController& mc)
{
    juce::StringArray lines;
    for (const auto& m : ovra::test::takeLoggedTexts (getDebugLogger (mc)))
        if (m.contains (" was refused: "))
            lines.add (m);
    return lines;
}

TEST (DamagedFiles, FixturesAreSmall)
{
    // The bound keeps the fixtures small: a case of 1200 bytes or more fails here under its own
    // name.
    for (const auto& c : imageCases())
        EXPECT_LT (c.bytes.getSize(), 1200u) << c.name;

    EXPECT_LT (damaged::poolDataWithLyingAudioHeader ("{PROJECT_FOLDER}a.wav").getSize(), 1500u);
}

// Loads each damaged file straight from disk through an image pool. A refused image must not give
// a null handle: the caller gets a placeholder it can draw, and the log gets the path and the
// reason.
TEST (DamagedFiles, DamagedImagesBecomeTheMissingImageInThePoolWithAReason)
{
    test::TestMainController mc;
    test::ScopedTempDir tmp;
    test::FolderFileHandler handler (tmp.dir);
    ImagePool pool (&mc, &handler);
    // Without the shared cache the result depends on this pool's own load alone.
    pool.setUseSharedCache (false);

    for (const auto& c : imageCases())
    {
        SCOPED_TRACE (c.name);
        const auto file = tmp.dir.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        // Drops what was logged before the load, so the single refusal counted below belongs to
        // this file.
        ovra::test::takeLoggedTexts (getDebugLogger (mc));

        const auto handle = pool.loadFromReference (PoolReference (&mc, file.getFullPathName(), PoolFileHandler::Images), 1);
        ASSERT_NE (handle.getData(), nullptr);
        // The sound fixtures are 100 pixels wide, so a width of 256 can't come from a file that
        // was decoded after all.
        EXPECT_EQ (handle.getData()->getWidth(), 256) << "the \"Missing\" placeholder";
        EXPECT_EQ (handle.getData()->getHeight(), 128);

        const auto lines = refusals (mc);
        ASSERT_EQ (lines.size(), 1);
        // The line starts with the full path, then " was refused: ", then the reason; more text
        // may follow it.
        EXPECT_TRUE (lines[0].startsWith (file.getFullPathName() + " was refused: " + c.reason)) << lines[0];
    }
}

// Loads a sound image, damages its file, writes the pool and restores it into a second pool. The
// image must survive, which it can only do if the writer doesn't copy the file's present bytes.
TEST (DamagedFiles, ThePoolDataWriterStoresAnImageWhoseFileWasDamagedAsItsPngReEncoding)
{
    test::TestMainController mc;
    test::ScopedTempDir tmp;
    test::FolderFileHandler handler (tmp.dir);

    for (const auto& c : imageCases())
    {
        SCOPED_TRACE (c.name);
        const auto file = tmp.dir.getChildFile (c.name);
        // "jpeg-cut-at-200.jpg" starts with 'j' and gets the sound JPEG; both "png-..." names get
        // the sound PNG.
        const auto good = c.name[0] == 'j' ? damaged::validJpeg() : damaged::validPng();
        ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize()));

        // Declared outside the block below so that it outlives the first pool: the second pool
        // then has only these bytes to restore from.
        juce::MemoryBlock written;
        {
            ImagePool pool (&mc, &handler);
            pool.setUseSharedCache (false);
            const auto handle = pool.loadFromReference (PoolReference (&mc, file.getFullPathName(), PoolFileHandler::Images), 1);
            // A width of 100 proves that the sound file was loaded; the placeholder would be 256
            // wide.
            ASSERT_EQ (handle.getData()->getWidth(), 100);

            // The file beside the entry is damaged after it loaded.
            ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
            // The false makes the stream replace the block's content instead of appending to it.
            ASSERT_TRUE (pool.getDataProvider()->writePoolData (new juce::MemoryOutputStream (written, false), nullptr).wasOk());
        }

        ImagePool restored (&mc, &handler);
        restored.setUseSharedCache (false);
        // The true gives the stream its own copy of the bytes, so it doesn't depend on the block.
        ASSERT_TRUE (restored.getDataProvider()->restorePool (new juce::MemoryInputStream (written, true)).wasOk());
        const auto handle = restored.loadFromReference (PoolReference (&mc, file.getFullPathName(), PoolFileHandler::Images), 0);
        ASSERT_NE (handle.getData(), nullptr);
        // Still 100 wide, though the file on disk is damaged by now: the pixels came from the pool
        // data.
        EXPECT_EQ (handle.getData()->getWidth(), 100);
        // Nothing was taken from the log earlier in this round, so this covers the first load, the
        // write, the restore and the second load.
        EXPECT_TRUE (refusals (mc).isEmpty());
    }
}

// Puts damaged image and audio pool files where the plug-in restores its pools from, constructs
// the processor, then loads each entry. Start-up has to survive the files, and the refusal has to
// appear when the entry is loaded.
TEST (DamagedFiles, ThePluginStartsWithDamagedPoolDataInItsApplicationDataFolder)
{
    // Declared first so that it is destroyed last, after the processor that uses the folder.
    test::ScopedHome home;
    ASSERT_TRUE (home.appData().createDirectory());

    // Each string serves three times: as the entry's name in the pool data, as the reference it is
    // loaded by, and as the start of its refusal line.
    std::vector<std::pair<juce::String, juce::MemoryBlock>> images;
    for (const auto& c : imageCases())
        images.emplace_back (juce::String ("{PROJECT_FOLDER}") + c.name, c.bytes);

    const auto imageData = damaged::poolData (images);
    const auto audioData = damaged::poolDataWithLyingAudioHeader ("{PROJECT_FOLDER}lying.wav");
    ASSERT_TRUE (home.appData().getChildFile ("ImageResources.dat").replaceWithData (imageData.getData(), imageData.getSize()));
    ASSERT_TRUE (home.appData().getChildFile ("AudioResources.dat").replaceWithData (audioData.getData(), audioData.getSize()));

    // Both resource files must be in place before this line, because the pools are restored at
    // start-up. The two streams hold pool data made from empty lists.
    FrontendProcessor p ({}, nullptr, nullptr, new juce::MemoryInputStream (createSampleMapPoolData ({}), true),
                         new juce::MemoryInputStream (createSampleMapPoolData ({}), true), nullptr);
    auto& pools = *p.getFrontendHandler().getPoolCollection();
    // Start-up messages are dropped, so the counts below see only refusals made by the loads.
    ovra::test::takeLoggedTexts (getDebugLogger (p));

    for (const auto& [reference, bytes] : images)
    {
        SCOPED_TRACE (reference);
        const auto handle = pools.getImagePool().loadFromReference (PoolReference (&p, reference, PoolFileHandler::Images), 1);
        ASSERT_NE (handle.getData(), nullptr);
        EXPECT_EQ (handle.getData()->getWidth(), 256);
        const auto lines = refusals (p);
        ASSERT_EQ (lines.size(), 1);
        // The pair carries no reason, so the check stops at "the ", which the PNG and JPEG reasons
        // share.
        EXPECT_TRUE (lines[0].startsWith (reference + " was refused: the ")) << lines[0];
    }

    // 300 frames whose header claims 100,000,000: refused before a buffer is made.
    const auto audio = pools.getAudioSampleBufferPool().loadFromReference (PoolReference (&p, "{PROJECT_FOLDER}lying.wav", 0), 1);
    // Refused audio gives a buffer without samples, not a null pointer, so callers must be ready
    // for a length of 0.
    ASSERT_NE (audio.getData(), nullptr);
    EXPECT_EQ (audio.getData()->getNumSamples(), 0);
    const auto lines = refusals (p);
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].contains ("the FLAC header states 100000000 frames")) << lines[0];
}

// The same damage met by the built plug-in inside a host: it has to load and still make sound on
// both channels, not merely avoid a crash.
TEST (DamagedFiles, TheVst3StartsWithDamagedImagesInItsApplicationDataFolderAndPlays)
{
    test::ScopedHome home;
    const auto images = home.appData().getChildFile ("Images");
    ASSERT_TRUE (images.createDirectory());

    std::vector<std::pair<juce::String, juce::MemoryBlock>> items;
    for (const auto& c : imageCases())
    {
        // Each damaged image lies in the folder as a loose file and also goes into the pool file
        // under the same name, so neither source offers a sound version.
        ASSERT_TRUE (images.getChildFile (c.name).replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        items.emplace_back (juce::String ("{PROJECT_FOLDER}") + c.name, c.bytes);
    }

    const auto imageData = damaged::poolData (items);
    ASSERT_TRUE (home.appData().getChildFile ("ImageResources.dat").replaceWithData (imageData.getData(), imageData.getSize()));

    juce::String error;
    // A failed load gives null and fills the error text, which the assertion prints.
    auto host = testhost::PluginHost::load (test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (host, nullptr) << error;

    juce::MidiBuffer midi;
    // The note starts at sample 2048 and ends at 2048 + 22050 = 24098, half a second later at
    // 44100 Hz; the render lasts one second.
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 2048);
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 2048 + 22050);
    const auto audio = host->render (midi, 44100, { 512 });

    // Measures samples 4096 to 12287. That window begins 2048 samples after the note-on and ends
    // well before the note-off at 24098, so silence there means that the note didn't play.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_GT (audio.getRMSLevel (ch, 4096, 8192), 0.01f) << "channel " << ch;
}

// ------------------------------------------------------------------------------------ archives

struct ArchiveCase
{
    // Names the case in the trace of a failed check.
    const char* label;
    damaged::ArchiveKind kind;
    juce::String reason; // part of the error; "<part2>" stands for the missing part's full path
};

// The three kinds fail in different ways: data that can't be decoded, data that decodes but ends
// too early (600 frames where 100600 are claimed), and a part that isn't there at all.
std::vector<ArchiveCase> archiveCases()
{
    return { { "flipped FLAC bytes", damaged::ArchiveKind::flippedFlacBytes, "Unreadable FLAC data in Strings.pfv1: the FLAC data is damaged" },
             { "lying frame count", damaged::ArchiveKind::lyingFrameCount, "Unreadable FLAC data in Strings.pfv1: the FLAC data holds 600 of the 100600 frames" },
             { "missing middle part", damaged::ArchiveKind::missingMiddlePart, "the archive part <part2> is missing" } };
}

// Fills in the path that is known only once the archive is written: for a part one called A.zt1 it
// is A.zt2 in the same folder. Reasons without the placeholder come back unchanged.
juce::String expectedReason (const ArchiveCase& c, const juce::File& part1)
{
    return c.reason.replace ("<part2>", part1.getSiblingFile (part1.getFileNameWithoutExtension() + ".zt2").getFullPathName());
}

// The archiver's constructor wants a thread. This one is never started: the extraction runs on the
// test's own thread, inside the call.
struct IdleThread : juce::Thread
{
    IdleThread() : juce::Thread ("Damaged archive") {}
    void run() override {}
};

// Collects critical errors in the order they arrive and ignores status and verbose messages, so a
// count of 1 means one error and not one message of any kind.
struct Errors : zorv::ZorvArchiver::Listener
{
    void onStatusMessage (const juce::String&) override {}
    void onVerboseMessage (const juce::String&) override {}
    void onCriticalError (const juce::String& m) override { errors.add (m); }
    juce::StringArray errors;
};

/** Extracts the archive of part1 into target, overwriting what is there; the errors it reported
    (and in *succeeded whether it read the archive to its end). */
juce::StringArray extract (const juce::File& part1, const juce::File& target, bool* succeeded = nullptr)
{
    // The thread and the listener are declared before the archiver, which was given both, so they
    // are destroyed after it.
    IdleThread thread;
    Errors listener;
    zorv::ZorvArchiver archiver (thread, &listener);
    zorv::ZorvArchiver::ExtractOptions o;
    // The targets already hold an older monolith, so the extraction has to be allowed to replace
    // it; otherwise its survival would prove nothing.
    o.overwriteMode = zorv::ZorvArchiver::ForceOverwrite;
    o.archiveFile = part1;
    o.targetDirectory = target;
    const bool ok = archiver.extractArchive (o);

    if (succeeded != nullptr)
        *succeeded = ok;

    return listener.errors;
}

// For each kind of damage the extraction must fail with one error that gives the reason, and the
// monolith already in the target must keep its content.
TEST (DamagedFiles, TheArchiverRefusesDamagedArchivesAndKeepsTheOldMonolith)
{
    for (const auto& c : archiveCases())
    {
        SCOPED_TRACE (c.label);
        test::ScopedTempDir tmp;
        const auto parts = damaged::writeDamagedArchive (c.kind, tmp.dir.getChildFile ("Download"), "Orvenilde3_Samples", "Strings.pfv1");
        const auto target = tmp.dir.getChildFile ("Target");
        ASSERT_TRUE (target.createDirectory());
        ASSERT_TRUE (target.getChildFile ("Strings.pfv1").replaceWithText ("old monolith"));

        // Starts as true, so the false expected below must come from the extraction.
        bool succeeded = true;
        const auto errors = extract (parts[0], target, &succeeded);
        EXPECT_FALSE (succeeded);
        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].contains (expectedReason (c, parts[0]))) << errors[0];
        EXPECT_EQ (target.getChildFile ("Strings.pfv1").loadFileAsString(), "old monolith");
        // The one entry left is the old monolith.
        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file stays";
    }
}

// Extracts two entries, of which the second can't be created. The folders made for it must go,
// while the first entry and its folder remain.
TEST (DamagedFiles, AFailedExtractionRemovesTheFoldersItMade)
{
    test::ScopedTempDir tmp;
    const auto flac = damaged::flacSine (600);
    // 3000 times "d/" makes 6000 characters, more than the 4096 Linux allows for a path. Each
    // folder name is a single letter, so it is the length of the whole path that fails and not
    // that of one name.
    juce::String deep;
    for (int i = 0; i < 3000; ++i)
        deep << "d/";

    // The first entry lands in a new folder and stays; the second is too deep for the file system.
    fixtures::ArchiveEntry first, second;
    first.name = "kept/Strings.pfv1";
    first.flac = flac;
    second.name = deep + "x.pfv1";
    second.flac = flac;
    // The order matters: "kept" must be extracted before the failing entry to show that the
    // clean-up leaves it alone.
    const auto parts = fixtures::writeArchive (tmp.dir, "Deep", damaged::archiveMetadata, { first, second });
    const auto target = tmp.dir.getChildFile ("Target");

    bool succeeded = true;
    const auto errors = extract (parts[0], target, &succeeded);
    EXPECT_FALSE (succeeded);
    ASSERT_EQ (errors.size(), 1);
    // The message holds the whole deep path, so only its first 200 characters are printed on
    // failure.
    EXPECT_TRUE (errors[0].startsWith ("File write error: the folder " + target.getFullPathName() + "/d/d/")) << errors[0].substring (0, 200);
    EXPECT_FALSE (target.getChildFile ("d").exists()) << "the empty folders it made are gone";
    EXPECT_TRUE (target.getChildFile ("kept/Strings.pfv1").existsAsFile()) << "what was extracted before stays";
}

/** Answers the installer's windows and choosers. */
struct Seam : ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int) override
    {
        // The lock lets a message come from another thread than the one that collects them.
        const std::lock_guard<std::mutex> l (lock);
        messages.add (title + ": " + text);
    }
    // Yes to any question, an empty name, and the same file or folder for any chooser, whatever
    // its title.
    bool askYesNo (const juce::String&, const juce::String&, int) override { return true; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
    juce::File chooseFile (const juce::String&, const juce::File&, const juce::String&, bool) override { return file; }
    juce::File chooseFolder (const juce::String&, const juce::File&, const juce::String&) override { return folder; }

    // Hands over the messages so far and leaves the list empty, so the next call returns only
    // newer ones.
    juce::StringArray taken()
    {
        const std::lock_guard<std::mutex> l (lock);
        return std::exchange (messages, {});
    }

    juce::File file, folder;
    std::mutex lock;
    juce::StringArray messages;
};

/** Runs the installer on the archive of part1 into target, answering its windows (delete the
    archive, overwrite); the messages it showed. */
juce::StringArray install (test::TestMainController& mc, const juce::File& part1, const juce::File& target)
{
    // The declaration order is needed: the importer goes first, then the handler is uninstalled,
    // and only then does the object it refers to disappear.
    Seam seam;
    const ModalDialogs::ScopedHandler scoped (seam);
    // Set before the importer exists, so that a chooser opened at any point from its construction
    // on gets the right answer.
    seam.file = part1;
    seam.folder = target;
    SampleDataImporter importer (mc);
    // Drops anything shown during construction; the result holds only messages from here on.
    seam.taken();
    // With deletion of the archive chosen, a part one that is still there afterwards shows that a
    // failed installation skips the deletion.
    importer.setDeleteArchiveIndex (1);
    importer.setOverwriteIndex (2);
    // Starts from "not found", so a later true could only have been set by the installation.
    mc.getSampleManager().getFileHandler().setSamplesFound (false);

    bool finished = false;
    // Set before the task starts, so that a quick finish isn't missed. It writes to a local
    // variable, which is why the function waits below before it returns.
    importer.onFinished = [&finished] { finished = true; };

    // A fatal assertion can't be used in a function that returns a value. The empty list then
    // fails the caller's check for exactly one message.
    if (! importer.startTask())
    {
        ADD_FAILURE() << "the installer did not start";
        return {};
    }

    // The message loop has to run while the task works. On a timeout the check fails without
    // leaving the function, so the messages shown so far are still returned.
    EXPECT_TRUE (test::pumpUntil ([&] { return finished; }, 60000));
    return seam.taken();
}

// The same damage as in the archiver test, now through the installer: one message with the reason,
// part one kept, the old monolith unchanged and the samples not marked as found.
TEST (DamagedFiles, TheInstallerShowsTheReasonKeepsPartOneAndMarksNothingFound)
{
    for (const auto& c : archiveCases())
    {
        SCOPED_TRACE (c.label);
        // Declared before the controller so that the redirected folder is there for its whole
        // life.
        test::ScopedDataHome home;
        test::TestMainController mc;

        const auto parts = damaged::writeDamagedArchive (c.kind, home.temp.dir.getChildFile ("Download"), "Orvenilde3_Samples", "Strings.pfv1");
        const auto target = home.temp.dir.getChildFile ("Target");
        ASSERT_TRUE (target.createDirectory());
        ASSERT_TRUE (target.getChildFile ("Strings.pfv1").replaceWithText ("old monolith"));

        const auto messages = install (mc, parts[0], target);
        ASSERT_EQ (messages.size(), 1);
        EXPECT_TRUE (messages[0].startsWith ("Error during sample installation: ")) << messages[0];
        EXPECT_TRUE (messages[0].contains (expectedReason (c, parts[0]))) << messages[0];
        EXPECT_TRUE (parts[0].existsAsFile()) << "part 1 stays";
        EXPECT_FALSE (mc.getSampleManager().getFileHandler().areSamplesFound());
        EXPECT_EQ (target.getChildFile ("Strings.pfv1").loadFileAsString(), "old monolith");
    }
}

// ------------------------------------------------------------------------------------ full disks

/** A disk with room for a few bytes: they reach the real file; every later write fails as a full
    disk's write does (on /dev/full, unbuffered, so the system's own "No space left on device"),
    and syncing what was written succeeds. */
struct FillingDisk : juce::FileOutputStream
{
    // The base class writes to /dev/full with a buffer size of 0, so a write reaches the system at
    // once and its error is set as this stream's own status. The target file is opened by the
    // inner stream.
    FillingDisk (const juce::File& f, size_t roomInBytes) : juce::FileOutputStream (juce::File ("/dev/full"), 0), real (f), room (roomInBytes) {}

    bool write (const void* data, size_t numBytes) override
    {
        // With room for 100 bytes, a write of 70 fits and leaves 30. A following write of 50 puts
        // 30 bytes into the real file and sends the other 20 to /dev/full, which fails. From then
        // on the room is 0.
        const auto fits = juce::jmin (numBytes, room);
        room -= fits;

        // A failure of the real file ends the write here, before /dev/full could supply a
        // misleading reason.
        if (fits > 0 && ! real.write (data, fits))
            return false;

        // When everything fitted the base class isn't called, so its status stays good until the
        // room is used up.
        return fits == numBytes || juce::FileOutputStream::write (static_cast<const char*> (data) + fits, numBytes - fits);
    }

    // Flushing the base instead would leave the bytes that fitted in the inner stream's buffer.
    void flush() override { real.flush(); }

    juce::FileOutputStream real;
    size_t room;
};

// Says at which file the disk fills up, and what the message and the target folder must look like
// afterwards.
struct FullDiskCase
{
    const char* label;
    const char* fileStart; // the temporary file the disk fills up under
    // How many bytes of that file still fit; with 0 the first byte fails.
    size_t room;
    const char* named;     // the file the message names beside the folder
    const char* header;    // header.dat afterwards: the archive's header comes before its monoliths
};

// The first two cases run out of space after the new header is in place, so it stays. In the third
// the header itself can't be written, and the old one must survive. The monolith case is reported
// under its final name, not that of the temporary file.
std::vector<FullDiskCase> fullDiskCases()
{
    return { { "the FLAC data", "TmpFlac", 100, "TmpFlac.flac", "new header" },
             { "the monolith", "TmpMonolith", 64, "Strings.pfv1", "new header" },
             { "the header file", "TmpHeader", 0, "header.dat", "old header" } };
}

/** Every extraction in its lifetime writes the files whose names start as the case says to a disk
    that fills up. */
struct ScopedFullDisk
{
    // The case is copied into the function, so the opener doesn't depend on the caller's object.
    explicit ScopedFullDisk (const FullDiskCase& c)
        : opener ([c] (const juce::File& f, size_t) -> std::unique_ptr<juce::FileOutputStream> {
              if (f.getFileName().startsWith (c.fileStart))
                  return std::make_unique<FillingDisk> (f, c.room);
              // Null leaves the file to the archiver's ordinary opening, so only the chosen file
              // runs out of space.
              return nullptr;
          })
    {
    }

    zorv::ZorvArchiver::ScopedOutputOpener opener;
};

/** A sound archive with a header file, and a target folder that holds an older monolith and
    header. */
juce::Array<juce::File> writeArchiveOverOldFiles (const juce::File& folder, const juce::File& target)
{
    // The monolith and the header are named exactly like the old files in the target, so a
    // successful extraction has to replace both.
    fixtures::ArchiveEntry e;
    e.name = "Strings.pfv1";
    e.flac = damaged::flacSine (600);
    // The 10 bytes leave out the terminating zero, so the extracted file reads back as exactly
    // "new header".
    const juce::MemoryBlock header ("new header", 10);
    folder.createDirectory();
    target.createDirectory();
    target.getChildFile ("Strings.pfv1").replaceWithText ("old monolith");
    target.getChildFile ("header.dat").replaceWithText ("old header");
    return fixtures::writeArchive (folder, "Orvenilde3_Samples", damaged::archiveMetadata, { e }, &header);
}

// The whole text is fixed here because both tests compare for equality: the system's reason, then
// the folder, then the file in brackets, such as "(header.dat)".
juce::String fullDiskMessage (const FullDiskCase& c, const juce::File& target)
{
    return "File write error: No space left on device in the folder " + target.getFullPathName() + " (" + c.named + ")";
}

TEST (DamagedFiles, AFullDiskNamesTheFolderAndKeepsTheOldFiles)
{
    {
        // Without a full disk the archive installs (the cases below fail only for the disk).
        test::ScopedTempDir tmp;
        const auto target = tmp.dir.getChildFile ("Target");
        const auto parts = writeArchiveOverOldFiles (tmp.dir.getChildFile ("Download"), target);
        // Starts as false, the opposite of the failing cases, so the success has to be reported by
        // the extraction.
        bool succeeded = false;
        const auto errors = extract (parts[0], target, &succeeded);
        ASSERT_TRUE (succeeded) << errors.joinIntoString ("\n");
        EXPECT_EQ (target.getChildFile ("header.dat").loadFileAsString(), "new header");
        // The old text is 12 bytes long, so a size above 100 means that the monolith was replaced.
        EXPECT_GT (target.getChildFile ("Strings.pfv1").getSize(), 100);
    }

    for (const auto& c : fullDiskCases())
    {
        SCOPED_TRACE (c.label);
        test::ScopedTempDir tmp;
        const auto target = tmp.dir.getChildFile ("Target");
        const auto parts = writeArchiveOverOldFiles (tmp.dir.getChildFile ("Download"), target);
        // Comes after the archive is written, so that only the extraction meets the full disk; it
        // ends with this round of the loop.
        const ScopedFullDisk disk (c);

        bool succeeded = true;
        const auto errors = extract (parts[0], target, &succeeded);
        EXPECT_FALSE (succeeded);
        ASSERT_EQ (errors.size(), 1);
        EXPECT_EQ (errors[0], fullDiskMessage (c, target));
        EXPECT_EQ (target.getChildFile ("Strings.pfv1").loadFileAsString(), "old monolith");
        EXPECT_EQ (target.getChildFile ("header.dat").loadFileAsString(), c.header);
        // The two entries are the monolith and the header.
        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary file stays";
    }
}

// Runs the full-disk cases through the installer, whose message must be the archiver's text behind
// its own prefix, with nothing added.
TEST (DamagedFiles, TheInstallerNamesTheFullFolderAndKeepsPartOne)
{
    for (const auto& c : fullDiskCases())
    {
        SCOPED_TRACE (c.label);
        test::ScopedDataHome home;
        test::TestMainController mc;

        const auto target = home.temp.dir.getChildFile ("Target");
        const auto parts = writeArchiveOverOldFiles (home.temp.dir.getChildFile ("Download"), target);
        // Lives until the end of the round, and so for the whole of the installation started
        // below.
        const ScopedFullDisk disk (c);

        const auto messages = install (mc, parts[0], target);
        ASSERT_EQ (messages.size(), 1);
        EXPECT_EQ (messages[0], "Error during sample installation: " + fullDiskMessage (c, target));
        EXPECT_TRUE (parts[0].existsAsFile()) << "part 1 stays";
        EXPECT_FALSE (mc.getSampleManager().getFileHandler().areSamplesFound());
        EXPECT_EQ (target.getChildFile ("Strings.pfv1").loadFileAsString(), "old monolith");
        EXPECT_EQ (target.getChildFile ("header.dat").loadFileAsString(), c.header);
    }
}

// ------------------------------------------------------------------------------------ corpora

/** OVRA_WRITE_FUZZ_CORPUS=1 build/tests/frontend_tests --gtest_filter='DamagedFiles.WriteFuzzCorpus'
    writes the fixtures into the fuzz corpora (tests/fuzz/corpus). */
TEST (DamagedFiles, WriteFuzzCorpus)
{
    // Skipped unless asked for, because it writes into the source tree and not into a temporary
    // folder.
    if (std::getenv ("OVRA_WRITE_FUZZ_CORPUS") == nullptr)
        GTEST_SKIP() << "set OVRA_WRITE_FUZZ_CORPUS=1 to write the corpora";

    const auto corpus = test::sourceDir().getChildFile ("tests/fuzz/corpus");
    const auto write = [&] (const juce::String& path, const juce::MemoryBlock& bytes) {
        const auto f = corpus.getChildFile (path);
        f.getParentDirectory().createDirectory();
        // The assertion leaves only this lambda: a file that can't be written fails the test, but
        // the remaining ones are still written.
        ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize())) << path;
    };

    // The sound images go in beside the damaged ones, so the corpus also has inputs that decode to
    // the end.
    write ("Image/valid.png", damaged::validPng());
    write ("Image/valid.jpg", damaged::validJpeg());
    for (const auto& c : imageCases())
        write (juce::String ("Image/") + c.name, c.bytes);

    write ("PoolData/lying-audio-header.dat", damaged::poolDataWithLyingAudioHeader ("{PROJECT_FOLDER}lying.wav"));
    std::vector<std::pair<juce::String, juce::MemoryBlock>> images;
    for (const auto& c : imageCases())
        images.emplace_back (juce::String ("{PROJECT_FOLDER}") + c.name, c.bytes);
    write ("PoolData/damaged-images.dat", damaged::poolData (images));

    test::ScopedTempDir tmp;
    // Each name is used as the folder, the archive's name and the corpus file's name.
    const std::pair<damaged::ArchiveKind, const char*> archives[] = { { damaged::ArchiveKind::flippedFlacBytes, "flipped-flac-bytes" },
                                                                      { damaged::ArchiveKind::lyingFrameCount, "lying-frame-count" },
                                                                      { damaged::ArchiveKind::missingMiddlePart, "missing-middle-part" } };
    for (const auto& [kind, name] : archives)
    {
        const auto parts = damaged::writeDamagedArchive (kind, tmp.dir.getChildFile (name), name, "Strings.pfv1");
        juce::MemoryBlock bytes;
        // Only part one is read and stored, so each archive becomes a single corpus file.
        ASSERT_TRUE (parts[0].loadFileAsData (bytes));
        write (juce::String ("ZorvArchive/") + name + ".zt1", bytes);
    }
}
} // namespace DamagedFilesTest
