#pragma once

// Runs self-tests that the engine registers with JUCE's list of unit tests.
#include <juce_core/juce_core.h>

namespace ovra::test
{
/** A runner that keeps what the tests log instead of printing it, and does not stop at a failure. */
class CapturingUnitTestRunner : public juce::UnitTestRunner
{
public:
    CapturingUnitTestRunner() { setAssertOnFailure (false); }
    void logMessage (const juce::String& message) override { log << message << "\n"; }
    juce::String log;
};

/** The registered unit tests of that name. */
inline juce::Array<juce::UnitTest*> findRegisteredUnitTests (const juce::String& name)
{
    juce::Array<juce::UnitTest*> found;
    for (auto* test : juce::UnitTest::getAllTests())
        if (test->getName() == name)
            found.add (test);
    return found;
}
} // namespace ovra::test
