#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace zstd
{
/** The compression self-test: round trips of random trees, texts and text files through a
    compressor without a dictionary, into memory and into files, conversions without compression,
    and a report of a tree's plain and GZIP sizes.

    One instance is registered as "Zstd Unit Tests" (empty category) when the library loads and runs
    whenever a juce::UnitTestRunner runs the registered tests, on the runner's thread.
*/
class ZStdUnitTests : public juce::UnitTest
{
public:
    ZStdUnitTests();

    void runTest() override;

private:
    void createVocabulary();
    void createRandomValueTree (juce::ValueTree& tree, int depth = -1);
    juce::String createRandomText();
    juce::File createRandomTextFile();
    juce::File createTargetFile();
    void finishTest();

    bool filesAreEqual (const juce::File& first, const juce::File& second) const;
    static bool treesAreEqual (const juce::ValueTree& first, const juce::ValueTree& second);

    void testBufferedCompression();
    void testDirectCompression();
    void logSizes();
    void testConversion();

    std::unique_ptr<juce::TemporaryFile> pendingSourceFile;
    juce::OwnedArray<juce::TemporaryFile> targetFiles;
    juce::StringArray vocabularyWords;
    juce::Array<double> vocabularyValues;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZStdUnitTests)
};
} // namespace zstd
