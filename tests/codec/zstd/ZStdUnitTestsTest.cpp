/*
 * Runs the JUCE unit test registered under one name inside GoogleTest and turns each recorded
 * failure into a GoogleTest one that carries the subcategory's name and messages.
 */
#include "codec/zstd/ZCompressor.h"
#include "tests/support/RegisteredUnitTests.h"

#include <gtest/gtest.h>

namespace
{
using ovra::test::CapturingUnitTestRunner;

TEST (ZStdUnitTests, RegisteredSelfTestPasses)
{
    const auto selected = ovra::test::findRegisteredUnitTests ("Zstd Unit Tests");

    ASSERT_EQ (selected.size(), 1);
    EXPECT_TRUE (selected.getFirst()->getCategory().isEmpty());

    // Twice: the vocabulary grows on every run and the temporary files of the first run are gone.
    for (int run = 0; run < 2; ++run)
    {
        CapturingUnitTestRunner runner;
        runner.runTests (selected);

        int passes = 0;
        ASSERT_EQ (runner.getNumResults(), 13);

        for (int i = 0; i < runner.getNumResults(); ++i)
        {
            const auto* result = runner.getResult (i);
            EXPECT_EQ (result->failures, 0) << result->subcategoryName << ": " << result->messages.joinIntoString ("; ");
            passes += result->passes;
        }

        // Passes are added up over all 13 results of this run. A result without failures may also
        // have checked nothing, so this lower bound catches checks that silently stop running.
        EXPECT_GE (passes, 30);
        EXPECT_TRUE (runner.log.contains ("Uncompressed size: ")) << runner.log;
        EXPECT_TRUE (runner.log.contains ("Gzip size: "));
    }
}
} // namespace
