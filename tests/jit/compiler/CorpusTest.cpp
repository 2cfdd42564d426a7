// Every program of the corpus, with the "Inlining" optimisation absent and present, and with
// all four optimisations absent and present: the calls give their expected results, equal in
// both runs, and leave the same class data; failing programs give their exact error.
#include "jit/scopes/ClassScope.h"
#include "tests/jit/support/DifferentialRun.h"
#include "tests/jit/support/JitCorpus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace CorpusTest
{

using namespace tumo::jit;

TEST (JitCorpus, EveryProgramWithAndWithoutInlining)
{
    const auto programs = test::loadCorpus();
    ASSERT_GE (programs.size(), 10u);

    for (const auto& p : programs)
    {
        std::vector<tumo::TypedValue> resultsPerRun[2];
        juce::MemoryBlock classDataPerRun[2];

        for (int inlining = 0; inlining < 2; ++inlining)
        {
            SCOPED_TRACE ((p.fileName + (inlining ? " (Inlining)" : "")).toStdString());
            test::CorpusRun run (inlining != 0);
            auto obj = run.compile (p.code);

            if (p.expectedError.isNotEmpty())
            {
                EXPECT_EQ (run.error, p.expectedError);
                continue;
            }

            ASSERT_EQ (run.error, "");
            ASSERT_FALSE (p.calls.empty());

            for (const auto& c : p.calls)
            {
                tumo::TypedValue result;
                const auto failure = test::runCorpusCall (obj, c, result);
                ASSERT_EQ (failure, "") << c.text;
                EXPECT_EQ (result.getType(), c.expected.getType()) << c.text;
                EXPECT_EQ (result.toString(), c.expected.toString()) << c.text;
                resultsPerRun[inlining].push_back (result);
            }

            if (auto* data = obj.getCompiledClass()->getClassScope()->getOwnRootData())
                classDataPerRun[inlining] = juce::MemoryBlock (data->getData(), static_cast<size_t> (data->getAllocatedSize()));
        }

        ASSERT_EQ (resultsPerRun[0].size(), resultsPerRun[1].size());

        for (size_t i = 0; i < resultsPerRun[0].size(); ++i)
            EXPECT_EQ (resultsPerRun[0][i].toString(), resultsPerRun[1][i].toString()) << p.fileName;

        // Sizes first: JUCE compares two empty blocks by memcmp of null pointers, which is undefined.
        const auto& a = classDataPerRun[0];
        const auto& b = classDataPerRun[1];
        ASSERT_EQ (a.getSize(), b.getSize()) << p.fileName;
        EXPECT_TRUE (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0) << p.fileName;
    }
}

/** Equal, or for a float or double one unit in the last place apart: a division by a constant
    that is no power of two becomes a multiplication by its rounded reciprocal. */
bool equalOrOneUlpApart (const tumo::TypedValue& a, const tumo::TypedValue& b)
{
    if (a.getType() != b.getType())
        return false;

    if (a.toString() == b.toString())
        return true;

    if (a.getType() == tumo::Types::Float)
        return std::nextafter (a.toFloat(), b.toFloat()) == b.toFloat();

    if (a.getType() == tumo::Types::Double)
        return std::nextafter (a.toDouble(), b.toDouble()) == b.toDouble();

    return false;
}

TEST (JitCorpus, EveryProgramWithoutAndWithAllOptimisations)
{
    for (const auto& p : test::loadCorpus())
    {
        std::vector<tumo::TypedValue> resultsPerRun[2];
        juce::String classDataPerRun[2];

        for (int optimised = 0; optimised < 2; ++optimised)
        {
            SCOPED_TRACE ((p.fileName + (optimised ? " (all optimisations)" : "")).toStdString());
            test::CorpusRun run (optimised ? test::allOptimisations() : juce::StringArray());
            auto obj = run.compile (p.code);

            if (p.expectedError.isNotEmpty())
            {
                EXPECT_EQ (run.error, p.expectedError);
                continue;
            }

            ASSERT_EQ (run.error, "");

            for (const auto& c : p.calls)
            {
                tumo::TypedValue result;
                ASSERT_EQ (test::runCorpusCall (obj, c, result), "") << c.text;
                EXPECT_TRUE (equalOrOneUlpApart (result, c.expected)) << c.text << " gives " << result.toString();
                resultsPerRun[optimised].push_back (result);
            }

            classDataPerRun[optimised] = test::classDataText (obj);
        }

        ASSERT_EQ (resultsPerRun[0].size(), resultsPerRun[1].size());

        for (size_t i = 0; i < resultsPerRun[0].size(); ++i)
            EXPECT_TRUE (equalOrOneUlpApart (resultsPerRun[0][i], resultsPerRun[1][i])) << p.fileName;

        EXPECT_EQ (classDataPerRun[0], classDataPerRun[1]) << p.fileName;
    }
}

} // namespace CorpusTest
