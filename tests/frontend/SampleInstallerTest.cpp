/*
 * Runs SampleDataImporter through whole installations of small archives written on the spot, while
 * a Seam handler answers the windows and choosers and records what was asked. The handler has to
 * be in place, with its answers set, before the importer is constructed, because the constructor
 * already asks for the archive and the destination. Tests that go on to install drop those opening
 * messages with taken(), so what they read later belongs to the installation. The helper install()
 * starts the task and pumps the message loop until onFinished fires; the tests of a repeated OK
 * and of a cancel call startTask() themselves to control when the message thread runs. Outcomes
 * are read from the recorded messages, the link file, the samples-found flag and the files left on
 * disk.
 */
#include "frontend/files/FrontendHandler.h"
#include "frontend/files/LinkFile.h"
#include "frontend/samples/SampleDataImporter.h"
#include "pools/PoolBase.h"
#include "tests/sampler/SamplerRig.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tools/samplefixtures/ArchiveFixture.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace SampleInstallerTest
{
using namespace ovra;
using ovra::fixtures::Recording;

/** Answers the installer's windows and choosers and records what they asked. */
struct Seam : ModalDialogs::Handler
{
    // One showMessage call. The type is kept because the tests tell the warnings of a refused
    // start (1) from the opening and closing messages (0).
    struct Message
    {
        juce::String title, text;
        int type;
    };

    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        // Pairs with the lock in taken(), so a message can arrive on one thread while the test
        // empties the list on another.
        const std::lock_guard<std::mutex> l (lock);
        messages.push_back ({ title, text, type });
    }
    bool askYesNo (const juce::String&, const juce::String&, int) override { return true; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::File chooseFile (const juce::String& title, const juce::File& start, const juce::String& wildcard, bool) override
    {
        // Title, start folder and wildcard are joined into one string, so a test compares a whole
        // chooser call at once.
        choosers.add (title + " | " + start.getFullPathName() + " | " + wildcard);
        return file;
    }

    juce::File chooseFolder (const juce::String& title, const juce::File& start, const juce::String& wildcard) override
    {
        choosers.add (title + " | " + start.getFullPathName() + " | " + wildcard);
        return folder;
    }

    // Hands over the messages recorded since the last call and leaves the list empty, so a size of
    // 1 after an installation means exactly one new message.
    std::vector<Message> taken()
    {
        const std::lock_guard<std::mutex> l (lock);
        return std::exchange (messages, {});
    }

    // The answers of the two choosers. A default File stands for a cancelled chooser.
    juce::File file, folder;
    juce::StringArray choosers;
    std::mutex lock;
    std::vector<Message> messages;
};

/** Sets an environment variable for one scope. */
struct ScopedEnv
{
    // A null value removes the variable for the scope instead of setting it.
    ScopedEnv (const char* n, const juce::String* value) : name (n)
    {
        // The old value is copied into a string at once: the pointer getenv returns need not
        // survive the setenv or unsetenv below.
        if (const char* old = std::getenv (n))
            previous = old;
        if (value != nullptr)
            setenv (n, value->toRawUTF8(), 1);
        else
            unsetenv (n);
    }
    ~ScopedEnv()
    {
        // No previous value means that the variable did not exist, which is not the same as an
        // empty one, so it is removed again.
        if (previous)
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }
    // The pointer is kept, not the text: the name must outlive the scope, as a string literal
    // does.
    const char* name;
    std::optional<std::string> previous;
};

// Goes into the test archives. Name and Version match what the importer shows in its prompts,
// Company and Name the folders of its default destination.
const juce::String metadata = R"({"Name":"Orvenilde3","Version":"3.0.0","Company":"Quenthal","BitDepth":16})";

/** A mono recording with its FLAC bytes, made once. */
struct Source
{
    Recording recording;
    juce::MemoryBlock flac;
    // Not empty when there is no recording; it is also handed to encodeFlac. Tests that write an
    // archive check it first, since flac may be empty otherwise.
    juce::String error;
};

// Built on the first call and shared by the later ones in the same process, so the encoding runs
// once. A failure is kept as well: each test that needs the recording then stops with the same
// text.
const Source& source()
{
    static const Source s = []
    {
        Source r;
        const auto& all = samplerFixtures::recordings (1, 20000);
        if (all.empty())
        {
            r.error = "no recordings (scripts/setup installs fluid-soundfont-gm)";
            return r;
        }
        r.recording = all.front();
        test::ScopedTempDir work;
        // The FLAC bytes are held in memory, so nothing needs the work folder after this lambda.
        r.flac = fixtures::encodeFlac (r.recording, work.dir, r.error);
        return r;
    }();
    return s;
}

/** An archive of one monolith, split over two part files. */
juce::Array<juce::File> writeTwoPartArchive (const juce::File& folder, const juce::String& entryName)
{
    fixtures::ArchiveEntry e;
    e.name = entryName;
    e.flac = source().flac;
    // Integer half of the FLAC size: 30001 bytes would be cut at 15000, which leaves 15001 for the
    // second part.
    e.splitAt = { e.flac.getSize() / 2 };
    folder.createDirectory();
    // The callers hand the first file of the result to the importer as the archive and expect it
    // to find the second by itself.
    return fixtures::writeArchive (folder, "Orvenilde3_Samples", metadata, { e });
}

/** Runs the installer's task to its end on the worker while this (message) thread keeps running
    and reads the status; false when it did not end. */
bool install (SampleDataImporter& importer, bool& finished)
{
    finished = false;
    // The callback stays set after this function returns and refers to the caller's variable, so
    // finished must still exist whenever the importer can call it.
    importer.onFinished = [&finished] { finished = true; };

    // A refused start returns at once instead of pumping for up to 120 seconds for an end that may
    // not come.
    if (! importer.startTask())
        return false;

    juce::StringArray seen;
    return test::pumpUntil ([&] {
        // Calls getStatusText() between messages, while the worker may be changing the status; the
        // texts are collected without repeats.
        seen.addIfNotAlreadyThere (importer.getStatusText());
        return finished;
    }, 120000);
}

juce::StringArray titles (const std::vector<Seam::Message>& messages)
{
    juce::StringArray t;
    for (const auto& m : messages)
        t.add (m.title);
    return t;
}

/** The recording's value at frame i as the engine plays it. */
float expectedSample (const Recording& r, int i)
{
    // The 16-bit value is scaled so that 32767 becomes about 1 (16384 gives about 0.50002). It
    // multiplies by the float reciprocal instead of dividing, because the two can round
    // differently and the caller compares for exact equality.
    return (float) r.value (0, i) * (1.0f / 32767.0f);
}

//==============================================================================
TEST (SampleInstaller, TheOpeningSequenceAsksInOrderAndSetsTheInitialStatus)
{
    struct Case
    {
        const char* name;
        bool pickArchive;
        int folder; // 0 cancel (default destination), 1 an existing folder, 2 a folder that is gone
        const char* status;
    };

    const Case cases[] = {
        { "both chosen", true, 1, "Press OK to extract the samples" },
        { "default destination", true, 0, "Press OK to extract the samples" },
        { "file chooser cancelled", false, 1, "Please choose the Sample Archive file" },
        { "destination gone", true, 2, "Please choose the target directory" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new home for each case: the constructor creates the default destination, and one left
        // over from the case before would hide that it was not created.
        test::ScopedDataHome home;
        const auto data = home.data();
        test::AudioTestController mc (false);

        Seam seam;
        const ModalDialogs::ScopedHandler scoped (seam);
        const auto archive = home.temp.dir.getChildFile ("Orvenilde3_Samples.zt1");
        // An empty file is enough here, since no case starts the task.
        ASSERT_TRUE (archive.create());
        const auto chosen = home.temp.dir.getChildFile ("Chosen");
        ASSERT_TRUE (chosen.createDirectory());
        seam.file = c.pickArchive ? archive : juce::File();
        // "Gone" is never created, so the chooser returns a path that is no folder.
        seam.folder = c.folder == 0 ? juce::File() : c.folder == 1 ? chosen : home.temp.dir.getChildFile ("Gone");

        SampleDataImporter importer (mc);

        const auto defaultDestination = data.getChildFile ("Quenthal/Orvenilde3/Samples");
        EXPECT_EQ (SampleDataImporter::getDefaultDestination(), defaultDestination);
        EXPECT_TRUE (defaultDestination.isDirectory()) << "created when missing";

        const auto messages = seam.taken();
        // Both messages come in all four cases: a cancelled file chooser does not keep the
        // importer from asking for the destination.
        ASSERT_EQ (messages.size(), 2u);
        EXPECT_EQ (messages[0].title, "LOCATE COMPRESSED FILES");
        EXPECT_EQ (messages[0].text, "SELECT THE COMPRESSED FILES OF Orvenilde3 - 3.0.0");
        EXPECT_EQ (messages[0].type, 0);
        EXPECT_EQ (messages[1].title, "LOCATE SAMPLE");
        EXPECT_EQ (messages[1].text, "DESTINATION TO INSTALL");
        EXPECT_EQ (messages[1].type, 0);

        ASSERT_EQ (seam.choosers.size(), 2);
        EXPECT_EQ (seam.choosers[0], "COMPRESSED SAMPLE LOCATION | " + home.temp.dir.getFullPathName() + " | *");
        EXPECT_EQ (seam.choosers[1], "SAMPLE LOCATION | " + defaultDestination.getFullPathName() + " | *");

        EXPECT_EQ (importer.getChosenArchive(), seam.file);
        EXPECT_EQ (importer.getArchiveFile(), seam.file);
        // A cancelled chooser leaves the default in place, whereas a chosen folder that does not
        // exist is taken as it is and reported through the status text.
        EXPECT_EQ (importer.getTargetDirectory(), c.folder == 0 ? defaultDestination : seam.folder);
        EXPECT_EQ (importer.getOverwriteIndex(), 0);
        EXPECT_EQ (importer.getDeleteArchiveIndex(), 0);
        EXPECT_EQ (importer.getStatusText(), juce::String (c.status));
    }

    // Without XDG_DATA_HOME the destination is in ~/.local/share.
    test::ScopedHome home;
    // Declared after home and so destroyed before it: the variable is put back before home's own
    // clean-up runs.
    ScopedEnv noXdg ("XDG_DATA_HOME", nullptr);
    EXPECT_EQ (SampleDataImporter::getDefaultDestination(), home.temp.dir.getChildFile (".local/share/Quenthal/Orvenilde3/Samples"));
}

// Both refusals come from startTask() itself: it returns false, shows one warning of type 1 and
// starts no worker. The archive is asked for first, so the destination can be tested only once an
// archive is set.
TEST (SampleInstaller, OkWarnsAboutAMissingArchiveOrDestinationAndStartsNothing)
{
    test::ScopedDataHome home;
    test::AudioTestController mc (false);
    Seam seam;
    const ModalDialogs::ScopedHandler scoped (seam);

    SampleDataImporter importer (mc);
    seam.taken();
    bool finished = false;
    importer.onFinished = [&finished] { finished = true; };

    // The first chooser was cancelled: no archive.
    EXPECT_FALSE (importer.startTask());
    auto messages = seam.taken();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, "LOCATE SAMPLE VAULT");
    EXPECT_EQ (messages[0].text, "LOCATE THE COMPRESSED FILE OF Orvenilde3 - 3.0.0");
    EXPECT_EQ (messages[0].type, 1);

    // A destination that is no folder.
    const auto archive = home.temp.dir.getChildFile ("Orvenilde3_Samples.zt1");
    ASSERT_TRUE (archive.create());
    importer.setArchiveFile (archive);
    importer.setTargetDirectory (home.temp.dir.getChildFile ("Nowhere"));
    EXPECT_FALSE (importer.startTask());
    messages = seam.taken();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, "CHOOSE SAMPLE LOCATION");
    EXPECT_EQ (messages[0].text, "LOCATION TO INSTALL SAMPLE");
    EXPECT_EQ (messages[0].type, 1);

    EXPECT_FALSE (importer.isTaskRunning());
    // Gives a callback queued by mistake the time to run before finished is checked.
    test::runMessageLoopFor (50);
    EXPECT_FALSE (finished);
    EXPECT_TRUE (seam.taken().empty());
    // A refused start must not have recorded a sample folder either.
    EXPECT_FALSE (LinkFile::inFolder (FrontendHandler::getAppDataDirectory()).exists());

    // Fields filled in after the choosers are enough to start (this archive is empty: it fails).
    importer.setTargetDirectory (FrontendHandler::getAppDataDirectory());
    // install() replaces the onFinished set above with its own, which sets the same variable.
    ASSERT_TRUE (install (importer, finished));
    messages = seam.taken();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, "Error during sample installation");
}

/** A sampler whose monolith was missing when it loaded its map waits for its samples; the front
    end's check names the missing monolith of the pooled map. The installer puts the archive's
    monolith in a new folder: the link names it, the check passes, the sampler plays, and with
    "Yes" only part 1 of the archive is deleted. The installation runs on the worker while the
    message thread runs and the audio thread renders. */
TEST (SampleInstaller, ASuccessfulInstallationLinksTheFolderAndTheWaitingSamplerPlays)
{
    const auto& src = source();
    ASSERT_TRUE (src.error.isEmpty()) << src.error;
    const auto& r = src.recording;

    test::SamplerRig rig ({ r }, r.sampleRate);
    ASSERT_NE (rig.sampler, nullptr);
    // The data folder lies inside the rig's temporary home, so the importer's default destination
    // is created there and not in the user's real data folder.
    const juce::String dataPath = rig.home.temp.dir.getChildFile ("data").getFullPathName();
    ScopedEnv xdg ("XDG_DATA_HOME", &dataPath);

    // The monolith is not there yet.
    for (const auto& f : rig.set.files)
        ASSERT_TRUE (f.deleteFile());

    auto& handler = rig.mc.getSampleManager().getFileHandler();
    // The stream is told to keep its own copy of the bytes, because the pool data passed to it is
    // a temporary that ends with this statement.
    ASSERT_TRUE (handler.getSampleMapPool()
                     .getDataProvider()
                     ->restorePool (new juce::MemoryInputStream (createSampleMapPoolData ({ { "Strings", rig.set.sampleMap } }), true))
                     .wasOk());
    // Before the installation the map's monolith is looked for in the rig's own sample folder;
    // afterwards the same map must resolve in the newly linked one.
    const auto missing = rig.samples.getChildFile ("Strings_Long.pfv1");
    EXPECT_EQ (FrontendHandler::findMissingSample (&rig.mc), missing.getFullPathName());
    handler.checkAllSampleReferences();
    EXPECT_FALSE (handler.areSamplesFound());
    EXPECT_EQ (rig.mc.getCurrentOverlayState(), OverlayMessageBroadcaster::SamplesMissingState);
    EXPECT_EQ (rig.mc.getCurrentOverlayMessage(), "The sample " + missing.getFullPathName() + " was not found.");

    // Both sizes are fixed before the map loads; the length played at the end is worked out from
    // them.
    rig.sampler->setAttribute (ModulatorSampler::PreloadSize, 2048.0f, juce::dontSendNotification);
    rig.sampler->setAttribute (ModulatorSampler::BufferSize, 4096.0f, juce::dontSendNotification);
    const auto xml = rig.home.temp.dir.getChildFile ("Long.xml");
    ASSERT_TRUE (xml.replaceWithText (rig.set.sampleMap.toXmlString()));
    // The load has to fail first: this is what puts the sampler on the waiting list, from which
    // the installation later has it reloaded.
    EXPECT_EQ (rig.sampler->loadSampleMap (PoolReference (&rig.mc, xml.getFullPathName(), 2)).getErrorMessage(), "Can't find monolith");
    EXPECT_EQ (rig.sampler->getNumSamplerSounds(), 0);
    EXPECT_TRUE (rig.mc.getSampleManager().isWaitingForSamples (rig.sampler));

    rig.mc.prepareToPlay (rig.sampleRate, rig.block);
    rig.audio = std::make_unique<test::HostAudioThread> (rig.mc);
    rig.audio->block (rig.block);

    const auto parts = writeTwoPartArchive (rig.home.temp.dir.getChildFile ("Download"), "Strings_Long.pfv1");
    ASSERT_EQ (parts.size(), 2);
    const auto installed = rig.home.temp.dir.getChildFile ("Installed Samples");
    ASSERT_TRUE (installed.createDirectory());

    Seam seam;
    const ModalDialogs::ScopedHandler scoped (seam);
    seam.file = parts[0];
    seam.folder = installed;
    SampleDataImporter importer (rig.mc);
    seam.taken();
    // Index 1 is the "Yes" to deleting the archive; the default, 0, keeps it.
    importer.setDeleteArchiveIndex (1);

    bool finished = false;
    ASSERT_TRUE (install (importer, finished));
    EXPECT_TRUE (importer.getResult().wasOk()) << importer.getResult().getErrorMessage();
    EXPECT_TRUE (importer.getCriticalError().isEmpty()) << importer.getCriticalError();

    const auto messages = seam.taken();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, "Samples imported");
    EXPECT_EQ (messages[0].text, "All samples were imported successfully. The instrument plays them now; no restart is needed.");
    EXPECT_EQ (messages[0].type, 0);

    EXPECT_EQ (LinkFile::read (LinkFile::inFolder (FrontendHandler::getAppDataDirectory())), installed.getFullPathName());
    EXPECT_TRUE (installed.getChildFile ("Strings_Long.pfv1").existsAsFile());
    EXPECT_TRUE (handler.areSamplesFound());
    EXPECT_FALSE (parts[0].exists());
    EXPECT_TRUE (parts[1].existsAsFile()) << "only part 1 is deleted";

    // The flag checked above was set by the installation. Looking again for the files shows that
    // the map really resolves through the new link, and not only that the flag was switched on.
    EXPECT_EQ (FrontendHandler::findMissingSample (&rig.mc), juce::String());
    handler.checkAllSampleReferences();
    EXPECT_TRUE (handler.areSamplesFound());

    // The waiting sampler was reloaded on the loading thread and plays the recording exactly.
    ASSERT_TRUE (rig.audio->renderUntil ([&] { return rig.sampler->getNumSamplerSounds() == 1; }, rig.block, 4000));
    ASSERT_TRUE (rig.settle());
    EXPECT_FALSE (rig.mc.getSampleManager().isWaitingForSamples (rig.sampler));

    // Offline, so that the loader reads in time however slowly this build runs.
    rig.setOffline (true);
    // At most 2048 + 2 x 4096 = 10240 frames, or the whole recording if it is shorter. That runs
    // past the preloaded start and through two stream buffers, so data streamed from the installed
    // file is compared too.
    const int length = juce::jmin (r.audio.getNumSamples(), 2048 + 2 * 4096);
    const auto out = rig.play ({ r.rootNote }, length, false);
    int mismatch = -1;
    // Stops at the first differing frame, so the failure message tells where the error begins.
    // Exact equality can be asked for because the note is the recording's root note and the rig
    // runs at the recording's sample rate, so no frame is interpolated.
    for (int i = 0; i < length && mismatch < 0; ++i)
        if (out[0][(size_t) i] != expectedSample (r, i))
            mismatch = i;
    EXPECT_EQ (mismatch, -1) << out[0][(size_t) juce::jmax (0, mismatch)] << " instead of " << expectedSample (r, juce::jmax (0, mismatch));
    rig.stopAll();
}

/** An archive whose entries install but that holds no monolith the pooled sample map plays from
    is no success: the installer names what the map misses, and the samples stay not found. */
TEST (SampleInstaller, AnArchiveWhoseSampleMapsDoNotPlayFromItIsReportedAsAFailure)
{
    const auto& src = source();
    ASSERT_TRUE (src.error.isEmpty()) << src.error;
    const auto& r = src.recording;

    test::SamplerRig rig ({ r }, r.sampleRate);
    ASSERT_NE (rig.sampler, nullptr);
    const juce::String dataPath = rig.home.temp.dir.getChildFile ("data").getFullPathName();
    ScopedEnv xdg ("XDG_DATA_HOME", &dataPath);

    for (const auto& f : rig.set.files)
        ASSERT_TRUE (f.deleteFile());

    auto& handler = rig.mc.getSampleManager().getFileHandler();
    ASSERT_TRUE (handler.getSampleMapPool()
                     .getDataProvider()
                     ->restorePool (new juce::MemoryInputStream (createSampleMapPoolData ({ { "Strings", rig.set.sampleMap } }), true))
                     .wasOk());
    // Brings the flag to "not found" first, so the check at the end shows that the installation
    // did not switch it on.
    handler.checkAllSampleReferences();
    ASSERT_FALSE (handler.areSamplesFound());

    // The entry installs under another name than the map's monolith.
    const auto parts = writeTwoPartArchive (rig.home.temp.dir.getChildFile ("Download"), "Other_Long.pfv1");
    ASSERT_EQ (parts.size(), 2);
    const auto installed = rig.home.temp.dir.getChildFile ("Installed Samples");
    ASSERT_TRUE (installed.createDirectory());

    Seam seam;
    const ModalDialogs::ScopedHandler scoped (seam);
    seam.file = parts[0];
    seam.folder = installed;
    SampleDataImporter importer (rig.mc);
    seam.taken();

    bool finished = false;
    ASSERT_TRUE (install (importer, finished));
    EXPECT_TRUE (installed.getChildFile ("Other_Long.pfv1").existsAsFile()) << "the entry itself installed";

    const auto messages = seam.taken();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, "Error during sample installation");
    EXPECT_TRUE (messages[0].text.contains ("the sample maps do not play from them")) << messages[0].text;
    // The message names the monolith the map needs, not the entry that was installed, which is
    // what tells the user that the archive is the wrong one.
    EXPECT_TRUE (messages[0].text.contains ("Strings_Long.pfv1")) << messages[0].text;
    EXPECT_FALSE (handler.areSamplesFound());
    EXPECT_TRUE (parts[0].existsAsFile()) << "a failed installation keeps the archive";
}

/** Failures show the error, never "Samples imported", and keep the archive and the samples-found
    state; a critical error of the extraction is shown instead of the result's own text. */
TEST (SampleInstaller, FailuresShowTheErrorAndChangeNothingOfTheSuccessSteps)
{
    const auto& src = source();
    ASSERT_TRUE (src.error.isEmpty()) << src.error;

    struct Case
    {
        const char* name;
        const char* entryName;
        // Puts a folder where the link file belongs, so the extraction can succeed and recording
        // the new location is what fails.
        bool blockLink;
        juce::String expected;
    };

    const Case cases[] = {
        { "entry outside the folder", "../Strings_Long.pfv1", false, "Refused entry name outside the target folder: ../Strings_Long.pfv1" },
        { "link cannot be written", "Strings_Long.pfv1", true, "could not be recorded" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::ScopedDataHome home;
        test::AudioTestController mc (false);

        const auto previous = home.temp.dir.getChildFile ("Previous");
        // Writes a link with known content, against which the unchanged link is compared after the
        // failure.
        ASSERT_TRUE (FrontendHandler::setSampleLocation (previous));
        const auto link = LinkFile::inFolder (FrontendHandler::getAppDataDirectory());

        if (c.blockLink)
        {
            // A link that cannot be replaced: a folder with content in its place.
            ASSERT_TRUE (link.deleteFile());
            // create() also makes the missing parent folders, so this turns the link's own path
            // into a folder. The link file had to be deleted first, as it would have stood in the
            // way.
            ASSERT_TRUE (link.getChildFile ("keep").create());
        }

        const auto parts = writeTwoPartArchive (home.temp.dir.getChildFile ("Download"), c.entryName);
        const auto target = home.temp.dir.getChildFile ("Target");
        ASSERT_TRUE (target.createDirectory());

        Seam seam;
        const ModalDialogs::ScopedHandler scoped (seam);
        seam.file = parts[0];
        seam.folder = target;
        SampleDataImporter importer (mc);
        seam.taken();
        // Deletion is asked for on purpose: the archive must survive a failure even with "Yes"
        // chosen.
        importer.setDeleteArchiveIndex (1);
        mc.getSampleManager().getFileHandler().setSamplesFound (false);

        bool finished = false;
        ASSERT_TRUE (install (importer, finished));

        const auto messages = seam.taken();
        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages[0].title, "Error during sample installation");
        EXPECT_TRUE (messages[0].text.contains (c.expected)) << messages[0].text;
        EXPECT_EQ (messages[0].type, 0);

        EXPECT_TRUE (parts[0].existsAsFile()) << "a failed installation keeps the archive";
        EXPECT_FALSE (mc.getSampleManager().getFileHandler().areSamplesFound());

        if (c.blockLink)
        {
            EXPECT_TRUE (link.getChildFile ("keep").existsAsFile());
        }
        else
        {
            EXPECT_EQ (LinkFile::read (link), previous.getFullPathName()) << "the sample folder stays as it was";
        }
    }
}

TEST (SampleInstaller, OkBeforeAnEndedInstallationClosedClosesItOnceWithItsOwnOutcome)
{
    // OK pressed again after the worker of an installation ended but before its closing steps
    // ran on the message thread: the installation closes then, once, with its own outcome and
    // choices, and no second one starts.
    const auto& src = source();
    ASSERT_TRUE (src.error.isEmpty()) << src.error;

    test::ScopedDataHome home;
    test::AudioTestController mc (false);
    mc.getSampleManager().getFileHandler().setSamplesFound (false);

    // Two archives with opposite outcomes: the first installs, the second is refused for its entry
    // name. If the second OK started an installation of its own, an error message would show up
    // beside the success.
    const auto good = writeTwoPartArchive (home.temp.dir.getChildFile ("Good"), "Strings_Long.pfv1");
    const auto bad = writeTwoPartArchive (home.temp.dir.getChildFile ("Bad"), "../Strings_Long.pfv1");
    const auto target = home.temp.dir.getChildFile ("Target");
    ASSERT_TRUE (target.createDirectory());

    Seam seam;
    const ModalDialogs::ScopedHandler scoped (seam);
    seam.file = good[0];
    seam.folder = target;
    SampleDataImporter importer (mc);
    seam.taken();

    int finishes = 0;
    importer.onFinished = [&finishes] { ++finishes; };
    importer.setDeleteArchiveIndex (1);
    ASSERT_TRUE (importer.startTask());

    // No message loop: the worker's closing request stays queued.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 60000;
    // Sleeps instead of pumping, so the worker can end while its closing steps cannot run yet.
    // This is the state the test is about.
    while (importer.isTaskRunning() && juce::Time::getMillisecondCounter() < giveUpAt)
        juce::Thread::sleep (2);
    ASSERT_FALSE (importer.isTaskRunning());
    EXPECT_EQ (finishes, 0);

    // Both settings change after the worker has ended but before the installation is closed. They
    // must not reach it: the first archive is still deleted and the second is left alone.
    importer.setArchiveFile (bad[0]);
    importer.setDeleteArchiveIndex (0);
    // This call closes the ended installation itself, so onFinished has fired by the time it
    // returns; the false says that no new task began.
    EXPECT_FALSE (importer.startTask());
    EXPECT_EQ (finishes, 1);

    // The closing request queued by the worker is delivered only now and must find nothing left to
    // do, so the count stays at 1.
    test::runMessageLoopFor (200);
    EXPECT_EQ (finishes, 1);
    EXPECT_FALSE (importer.isTaskRunning());
    EXPECT_EQ (titles (seam.taken()).joinIntoString (" | "), "Samples imported");
    EXPECT_TRUE (importer.getResult().wasOk());
    EXPECT_TRUE (mc.getSampleManager().getFileHandler().areSamplesFound());
    EXPECT_FALSE (good[0].exists()) << "the installation asked for its archive to go";
    EXPECT_TRUE (bad[0].existsAsFile());
    EXPECT_TRUE (target.getChildFile ("Strings_Long.pfv1").existsAsFile());
}

TEST (SampleInstaller, ACancelledInstallationShowsNoClosingMessage)
{
    const auto& src = source();
    ASSERT_TRUE (src.error.isEmpty()) << src.error;

    test::ScopedDataHome home;
    test::AudioTestController mc (false);
    mc.getSampleManager().getFileHandler().setSamplesFound (false);

    const auto parts = writeTwoPartArchive (home.temp.dir.getChildFile ("Download"), "Strings_Long.pfv1");
    const auto target = home.temp.dir.getChildFile ("Target");
    ASSERT_TRUE (target.createDirectory());

    Seam seam;
    const ModalDialogs::ScopedHandler scoped (seam);
    seam.file = parts[0];
    seam.folder = target;
    SampleDataImporter importer (mc);
    seam.taken();
    importer.setDeleteArchiveIndex (1);

    bool finished = false;
    importer.onFinished = [&finished] { finished = true; };
    ASSERT_TRUE (importer.startTask());
    // No message is dispatched between the start and this call, so the cancel comes before closing
    // steps that wait for the message loop, however quickly the worker ended.
    importer.cancel();

    ASSERT_TRUE (test::pumpUntil ([&] { return ! importer.isTaskRunning(); }, 60000));
    // Time for a late closing request to arrive, which must neither show a message nor call
    // onFinished.
    test::runMessageLoopFor (100);

    EXPECT_FALSE (finished);
    EXPECT_TRUE (seam.taken().empty());
    EXPECT_FALSE (mc.getSampleManager().getFileHandler().areSamplesFound());
    // The archive stays although its deletion was chosen: a cancelled installation does not carry
    // out the steps of a successful one.
    EXPECT_TRUE (parts[0].existsAsFile());
}
} // namespace SampleInstallerTest
