#pragma once

#include "jit/scopes/GlobalScope.h"

#include <juce_core/juce_core.h>

namespace tumo
{
namespace jit
{

/** The language's self-test over a folder of test files: every "*.h" below it becomes a case
    whose checks go to this test's runner, and a case that leaves complex types alive is
    reported. Registered once as "OvraJIT UnitTest"; the folder comes from the environment
    variable OVRA_JIT_TEST_FILES (relative to the working folder), else "JIT Tests" in the
    application data. */
class OvraJITUnitTest : public juce::UnitTest
{
public:
    OvraJITUnitTest();

    /** The registered run: the file "double_member_2" alone. */
    void runTest() override;

    /** Runs the files of the folder (only the one of that name when soloName is not empty; ".h"
        is added when missing). */
    void runFileTests (const juce::String& soloName, const juce::File& folder);
    void runFileTests (const juce::String& soloName) { runFileTests (soloName, getTestFolder()); }

    /** The folder the registered run reads. */
    static juce::File getTestFolder();

    /** Optimisation passes enabled in the suite's global scope (none by default). */
    juce::Array<juce::Identifier> optimizations;
};

} // namespace jit
} // namespace tumo
