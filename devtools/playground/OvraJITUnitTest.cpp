#include "devtools/playground/OvraJITUnitTest.h"

#include "devtools/playground/TestDataCase.h"
#include "frontend/files/FrontendHandler.h"
#include "jit/types/ComplexType.h"

namespace tumo
{
namespace jit
{

OvraJITUnitTest::OvraJITUnitTest() : juce::UnitTest ("OvraJIT UnitTest", {}) {}

void OvraJITUnitTest::runTest()
{
    runFileTests ("double_member_2");
}

juce::File OvraJITUnitTest::getTestFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("OVRA_JIT_TEST_FILES", {});

    if (fromEnvironment.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (fromEnvironment);

    // Never a folder of the machine that built the program: a user's saved tests stay with them.
    return ovra::FrontendHandler::getAppDataDirectory().getChildFile ("JIT Tests");
}

void OvraJITUnitTest::runFileTests (const juce::String& soloNameToRun, const juce::File& folder)
{
    auto soloName = soloNameToRun;

    if (soloName.isNotEmpty() && ! soloName.endsWith (".h"))
        soloName << ".h";

    beginTest ("Testing files from test directory");

    // Links are not followed: the suite reads nothing outside its folder.
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*.h", juce::File::FollowSymlinks::no);
    files.sort();

    logMessage ("Found " + juce::String (files.size()) + " files to test");

    GlobalScope memory;

    for (const auto& id : optimizations)
        memory.addOptimizationPass (id);

    for (const auto& file : files)
    {
        if (soloName.isNotEmpty() && file.getFileName() != soloName)
            continue;

        if (file.isSymbolicLink())
        {
            expect (false, "Illegal file name: " + file.getFullPathName());
            continue;
        }

        const auto liveBefore = ComplexType::getNumLiveTypes();

        {
            TestDataCase c (this, memory, file, folder);
            c.run();
        }

        const auto difference = ComplexType::getNumLiveTypes() - liveBefore;

        if (difference != 0)
            expect (false, file.getFileName() + " leaked " + juce::String (difference) + " complex types");
    }
}

// The one registered instance, in JUCE's list of unit tests.
static OvraJITUnitTest ovraJitUnitTest;

} // namespace jit
} // namespace tumo
