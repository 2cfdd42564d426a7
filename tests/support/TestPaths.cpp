#include "tests/support/TestPaths.h"

namespace ovra::test
{
juce::File sourceDir() { return juce::File (OVRA_TEST_SOURCE_DIR); }
juce::File binaryDir() { return juce::File (OVRA_TEST_BINARY_DIR); }
juce::File vst3Bundle() { return juce::File (OVRA_TEST_VST3_BUNDLE); }

ScopedTempDir::ScopedTempDir()
    : dir (binaryDir().getChildFile ("test-tmp").getNonexistentChildFile ("t", {}, false))
{
    dir.createDirectory();
}

ScopedTempDir::~ScopedTempDir() { dir.deleteRecursively(); }
} // namespace ovra::test
