// Where the GUI tests write: screenshots and temporary folders go under the folder the run names
// (OVRA_TEST_OUTPUT_DIR, else the working folder), never into the build folder the programs were
// compiled for, so two runs side by side keep their files apart.
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace TestOutputFolderGuiTest
{
/** Sets or clears OVRA_TEST_OUTPUT_DIR for its lifetime. */
struct ScopedOutputVariable
{
    explicit ScopedOutputVariable (const char* value)
    {
        if (auto* v = std::getenv ("OVRA_TEST_OUTPUT_DIR"))
            old = std::string (v);

        if (value != nullptr)
            setenv ("OVRA_TEST_OUTPUT_DIR", value, 1);
        else
            unsetenv ("OVRA_TEST_OUTPUT_DIR");
    }

    ~ScopedOutputVariable()
    {
        if (old)
            setenv ("OVRA_TEST_OUTPUT_DIR", old->c_str(), 1);
        else
            unsetenv ("OVRA_TEST_OUTPUT_DIR");
    }

    std::optional<std::string> old;
};

TEST (TestOutputFolderGui, ScreenshotsAndTemporaryFoldersGoWhereTheRunSays)
{
    const auto runA = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("run-a", {});
    const auto runB = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("run-b", {});
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const std::string pathA = runA.getFullPathName().toStdString(), pathB = runB.getFullPathName().toStdString();

    struct Case
    {
        const char* variable;
        juce::File expected;
    };

    for (const auto& c : { Case { pathA.c_str(), runA }, Case { pathB.c_str(), runB },
                           Case { "", cwd }, Case { nullptr, cwd }, Case { "relative/out", cwd.getChildFile ("relative/out") } })
    {
        SCOPED_TRACE (c.variable != nullptr ? c.variable : "(unset)");
        ScopedOutputVariable variable (c.variable);
        EXPECT_EQ (ovra::test::outputDir(), c.expected);
        EXPECT_EQ (ovra::test::screenshotFile ("picture"), c.expected.getChildFile ("screenshots/picture.png"));

        if (c.variable != nullptr && juce::File::isAbsolutePath (c.variable))
        {
            ovra::test::ScopedTempDir temp;
            EXPECT_TRUE (temp.dir.isDirectory());
            EXPECT_TRUE (temp.dir.isAChildOf (c.expected.getChildFile ("test-tmp")));
        }
    }

    // A screenshot of one run stays when the other writes its own of the same name.
    juce::Component box;
    box.setSize (20, 20);
    ovra::test::ScopedWindow shown (box, 20, 20);

    for (const auto& path : { pathA, pathB })
    {
        ScopedOutputVariable variable (path.c_str());
        EXPECT_TRUE (shown.saveScreenshot (ovra::test::screenshotFile ("same-name")));
    }

    EXPECT_TRUE (runA.getChildFile ("screenshots/same-name.png").existsAsFile());
    EXPECT_TRUE (runB.getChildFile ("screenshots/same-name.png").existsAsFile());
    runA.deleteRecursively();
    runB.deleteRecursively();
}
} // namespace TestOutputFolderGuiTest
