// The sample-folder link ("LW" in the application-data folder) as something other than a small
// text file: the built VST 3 loads in the test host, refuses the link without reading it, says so
// on its console and plays its synth layers; the link is left as it was.
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace sampleFolderLinkBundleTest
{
TEST (SampleFolderLinkBundle, AHostileLinkIsRefusedUnreadWithAConsoleLineAndThePluginPlays)
{
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
        const char* reason;
    };

    const Case cases[] = {
        { "a FIFO", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; }, "is not a regular file" },
        { "a link to /dev/zero", [] (const juce::File& f) { return ::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()) == 0; },
          "is not a regular file" },
        { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, "is not a regular file" },
        { "a sparse file of 2 GB",
          [] (const juce::File& f) { return f.create().wasOk() && ::truncate (f.getFullPathName().toRawUTF8(), (off_t) 2 << 30) == 0; },
          "is larger than" },
        { "a dangling link", [] (const juce::File& f) { return ::symlink ("/nonexistent/LW-target", f.getFullPathName().toRawUTF8()) == 0; },
          "can't be opened" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ovra::test::ScopedHome home;
        ASSERT_TRUE (home.appData().createDirectory());
        const auto link = home.appData().getChildFile ("LW");
        ASSERT_TRUE (c.make (link));

        struct stat before;
        ASSERT_EQ (::lstat (link.getFullPathName().toRawUTF8(), &before), 0);

        // A link that were read would hang the load (the FIFO) or never end (the device): the
        // time-out is only a guard against that fault.
        juce::String output;
        const int exitCode = ovra::test::runToEnd ({ ovra::test::binaryDir().getChildFile ("bin/ovra-host").getFullPathName(), "--plugin",
                                                     ovra::test::vst3Bundle().getFullPathName(), "--midi",
                                                     ovra::test::sourceDir().getChildFile ("frontend/data/demo.mid").getFullPathName(),
                                                     "--length", "2" },
                                                   output, 60000);
        ASSERT_EQ (exitCode, 0) << output;
        EXPECT_TRUE (output.contains ("The sample folder link was refused: " + link.getFullPathName().quoted() + " " + c.reason)) << output;

        // The synth layers play without the samplers.
        const auto peak = output.fromFirstOccurrenceOf ("peak", false, true).trimStart().initialSectionContainingOnly ("0123456789.-");
        EXPECT_GT (peak.getDoubleValue(), 0.01) << output;

        struct stat after;
        ASSERT_EQ (::lstat (link.getFullPathName().toRawUTF8(), &after), 0);
        EXPECT_EQ (after.st_mode, before.st_mode) << "the link is left as it was";
        EXPECT_EQ (after.st_size, before.st_size);
    }
}
} // namespace sampleFolderLinkBundleTest
