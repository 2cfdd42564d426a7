// The plug-in's folders and "LW" link, with HOME pointed at a fresh folder, and the path helpers
// for references stored on this or another system.
#include <gtest/gtest.h>

#include "frontend/files/FilePaths.h"
#include "frontend/files/FrontendHandler.h"
#include "frontend/files/LinkFile.h"
#include "pools/PoolCollection.h"
#include "tests/support/TestPaths.h"
#include "vq_core/notification/broadcasters/OverlayMessageBroadcaster.h"

#include <cstdlib>
#include <optional>

namespace frontendFoldersTest
{

using ovra::FrontendHandler;
using ovra::test::ScopedHome;

// Checks where the plug-in keeps its files and how it finds its samples. The static
// FrontendHandler calls work on the folders under HOME: the sample folder's path is written to the
// link file, and findSampleLocation() reads it back together with a problem text. A handler object
// builds on the same folders, takes the references in its sample map pool and turns a missing one
// into an overlay message. Tests that touch the disk create ScopedHome first, because the folders
// are resolved from it.
TEST (FrontendFolders, DefaultSampleFolderIsCreatedAndRecordedInTheLink)
{
    ScopedHome home;

    EXPECT_EQ (FrontendHandler::getAppDataDirectory(), home.appData());
    EXPECT_TRUE (home.appData().isDirectory());

    const auto samples = FrontendHandler::getSampleLocationForCompiledPlugin();
    EXPECT_EQ (samples, home.defaultSamples());
    EXPECT_TRUE (samples.isDirectory());

    const auto link = home.appData().getChildFile ("LW");
    ASSERT_TRUE (link.existsAsFile());
    // The link's whole text is the path, with no line break after it.
    EXPECT_EQ (link.loadFileAsString(), samples.getFullPathName());

    // Only the link file is left behind: the temporary file was moved into place.
    EXPECT_EQ (home.appData().getNumberOfChildFiles (juce::File::findFiles), 1);

    EXPECT_EQ (FrontendHandler::getUserPresetDirectory(), home.appData().getChildFile ("Quenthal Presets"));
    EXPECT_EQ (FrontendHandler::getAdditionalAudioFilesDirectory(), home.appData().getChildFile ("AudioFiles"));
    EXPECT_TRUE (home.appData().getChildFile ("AudioFiles").isDirectory());
}

TEST (FrontendFolders, MovedSampleFolderIsReadBackAndADanglingLinkIsReported)
{
    ScopedHome home;
    const auto moved = home.temp.dir.getChildFile ("Elsewhere/My Samples");

    // Neither "Elsewhere" nor "My Samples" exists yet; the call makes both before it returns true.
    ASSERT_TRUE (FrontendHandler::setSampleLocation (moved));
    EXPECT_TRUE (moved.isDirectory());
    EXPECT_EQ (FrontendHandler::findSampleLocation().folder, moved);
    EXPECT_TRUE (FrontendHandler::findSampleLocation().problem.isEmpty());

    // The folder disappears (an unplugged drive): reported, not silently made anew.
    ASSERT_TRUE (moved.deleteRecursively());
    // A dangling link still yields its path in folder, so a caller has to look at problem before
    // using the folder.
    const auto location = FrontendHandler::findSampleLocation();
    EXPECT_EQ (location.folder, moved);
    EXPECT_TRUE (location.problem.contains (moved.getFullPathName())) << location.problem;
    EXPECT_FALSE (moved.exists());

    // A link written on Windows with "\" is read with "/".
    const auto windowsMade = home.temp.dir.getChildFile ("Win/Samples");
    ASSERT_TRUE (windowsMade.createDirectory());
    // On a system with "/" this turns /a/Win/Samples into \a\Win\Samples. The folder itself
    // exists, so a wrong result can come only from reading the separators.
    const auto text = windowsMade.getFullPathName().replaceCharacter ('/', '\\');
    ASSERT_TRUE (home.appData().getChildFile ("LW").replaceWithText (text));
    EXPECT_EQ (FrontendHandler::findSampleLocation().folder, windowsMade);

    // A link that names no path at all is reported too.
    ASSERT_TRUE (home.appData().getChildFile ("LW").replaceWithText ("{GLOBAL_SAMPLE_FOLDER}"));
    EXPECT_FALSE (FrontendHandler::findSampleLocation().problem.isEmpty());
}

TEST (FrontendFolders, AudioFileReferences)
{
    ScopedHome home;
    const auto inside = FrontendHandler::getAdditionalAudioFilesDirectory().getChildFile ("Loops/a.wav");
    EXPECT_EQ (FrontendHandler::getRelativeAudioFileReference (inside), "{AUDIO_FILES}Loops/a.wav");

    const auto outside = home.temp.dir.getChildFile ("b.wav");
    // Outside the AudioFiles folder there is no wildcard to stand for the start of the path, so
    // the reference stays absolute.
    EXPECT_EQ (FrontendHandler::getRelativeAudioFileReference (outside), outside.getFullPathName());
}

TEST (FilePaths, PortableNamesAndAbsolutePathsOnAnySystem)
{
    struct Case
    {
        const char* path;
        const char* portable;
        bool absolute;
    };

    // The short name is the file with its parent folder, so D:\Samples\Strings\c3.wav gives
    // Strings/c3.wav. A parent called Samples is dropped, as is a leading wildcard, while a drive
    // counts as a parent: E:\a.wav gives E:/a.wav. A drive letter or a leading "/" makes a path
    // absolute on whatever system runs the test; a leading "\" alone does not.
    const Case cases[] {
        { "/Users/x/Samples/c3.wav", "c3.wav", true },
        { "D:\\Samples\\Strings\\c3.wav", "Strings/c3.wav", true },
        { "D:/Samples/Strings/c3.wav", "Strings/c3.wav", true },
        { "\\Users\\x\\Samples\\c3.wav", "c3.wav", false },
        { "{PROJECT_FOLDER}Strings/c3.wav", "Strings/c3.wav", false },
        { "{EXP::Name}x.wav", "x.wav", false },
        { "E:\\a.wav", "E:/a.wav", true },
        { "D:\\x", "D:/x", true },
        { "/x", "x", true },
        { "x/y", "x/y", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ovra::getPortableFileName (c.path), juce::String (c.portable)) << c.path;
        EXPECT_EQ (ovra::isAbsolutePathOnAnyPlatform (c.path), c.absolute) << c.path;
    }
}

TEST (FrontendFolders, HandlerFoldersAndTheSampleCheck)
{
    ScopedHome home;
    // Declared before the handler, which is given its address, so that it is destroyed after the
    // handler.
    ovra::OverlayMessageBroadcaster overlay;
    FrontendHandler handler (nullptr, &overlay);

    EXPECT_EQ (handler.getRootFolder(), home.appData());
    EXPECT_EQ (handler.getSubDirectory (ovra::FileHandlerBase::AudioFiles), home.appData().getChildFile ("AudioFiles"));
    EXPECT_EQ (handler.getSubDirectory (ovra::FileHandlerBase::UserPresets), home.appData().getChildFile ("Quenthal Presets"));
    EXPECT_EQ (handler.getSubDirectory (ovra::FileHandlerBase::Samples), home.defaultSamples());
    // Images have no folder on disk here: the answer is an empty File, not a path below the root.
    EXPECT_EQ (handler.getSubDirectory (ovra::FileHandlerBase::Images), juce::File());

    // The product's sample map names a file the sample folder lacks: reported, not found.
    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Strings", nullptr);
    map.setProperty ("MicPositions", ";", nullptr);
    juce::ValueTree sample ("sample");
    sample.setProperty ("FileName", "{PROJECT_FOLDER}Strings/c3.wav", nullptr);
    map.appendChild (sample, nullptr);
    // The pool data is a temporary, so the stream is told to keep its own copy (true); otherwise
    // it would read freed memory. Without a filled pool the check below would have no reference to
    // look for.
    ASSERT_TRUE (handler.getSampleMapPool()
                     .getDataProvider()
                     ->restorePool (new juce::MemoryInputStream (ovra::createSampleMapPoolData ({ { "Strings", map } }), true))
                     .wasOk());

    // {PROJECT_FOLDER} in the map stands for the sample folder.
    const auto needed = home.defaultSamples().getChildFile ("Strings/c3.wav");
    // The file is already missing here, yet the answer is true: the flag holds the result of the
    // last check and starts as true, so a check must run before it says anything about the disk.
    EXPECT_TRUE (handler.areSamplesFound());
    handler.checkAllSampleReferences();
    EXPECT_FALSE (handler.areSamplesFound());
    EXPECT_EQ (overlay.getCurrentOverlayState(), ovra::OverlayMessageBroadcaster::SamplesMissingState);
    EXPECT_EQ (overlay.getCurrentOverlayMessage(), "The sample " + needed.getFullPathName() + " was not found.");

    // Once the file is there, in a sub-folder of the sample folder, the samples are found.
    ASSERT_TRUE (needed.create());
    handler.checkAllSampleReferences();
    EXPECT_TRUE (handler.areSamplesFound());

    // A sample folder that is gone is reported and stops the engine until the user decides.
    const auto moved = home.temp.dir.getChildFile ("Moved");
    ASSERT_TRUE (FrontendHandler::setSampleLocation (moved));
    ASSERT_TRUE (moved.deleteRecursively());
    handler.checkAllSampleReferences();
    EXPECT_FALSE (handler.areSamplesFound());
    EXPECT_EQ (overlay.getCurrentOverlayState(), ovra::OverlayMessageBroadcaster::SamplesMissingState);
    // The moved folder's path is not part of the earlier message about the sample, so this can't
    // pass on a leftover text.
    EXPECT_TRUE (overlay.getCurrentOverlayMessage().contains (moved.getFullPathName()));
    EXPECT_FALSE (moved.exists());
}
} // namespace frontendFoldersTest
