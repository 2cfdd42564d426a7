// Generated programs (tests/jit/support/ProgramGenerator.h) against their C++ translation
// compiled by g++, in the three optimisation sets: every call's result and every class
// variable read back must be equal bit for bit, nothing may crash and no valid program may be
// refused. 500 fixed seeds run here; OVRA_JIT_GENERATED_PROGRAMS=20000 (and
// OVRA_JIT_GENERATED_SEED for the first seed) makes the longer run. The first failing programs
// are printed whole, with what each mode gave. A mend adds its reduced case to
// CppReferenceTableTest.cpp.
#include "tests/jit/support/ProgramGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace GeneratedProgramsTest
{

using namespace tumo::jit;

int environmentValue (const char* name, int fallback)
{
    if (const auto* v = std::getenv (name))
        if (const auto n = juce::String (v).getIntValue(); n > 0)
            return n;

    return fallback;
}

TEST (JitGeneratedPrograms, MatchTheirCppTranslationInEveryMode)
{
    const int count = environmentValue ("OVRA_JIT_GENERATED_PROGRAMS", 500);
    const int firstSeed = environmentValue ("OVRA_JIT_GENERATED_SEED", 1);
    constexpr int batchSize = 100;
    int numMismatches = 0, numCrashes = 0, numRefusals = 0, numReported = 0;
    juce::StringArray failingSeeds;

    for (int batchStart = 0; batchStart < count; batchStart += batchSize)
    {
        std::vector<test::ReferenceProgram> programs;

        for (int i = batchStart; i < std::min (count, batchStart + batchSize); ++i)
        {
            test::ProgramGenerator generator (static_cast<uint32_t> (firstSeed + i));
            programs.push_back (generator.generate());
            programs.back().name = "seed " + juce::String (firstSeed + i);
        }

        std::vector<juce::StringArray> expected;
        const auto referenceError = test::runCppReference (programs, expected);
        ASSERT_EQ (referenceError, "") << "batch from seed " << (firstSeed + batchStart);

        for (size_t i = 0; i < programs.size(); ++i)
        {
            const auto problems = test::compareWithReference (programs[i], expected[i]);

            if (problems.isEmpty())
                continue;

            ++numMismatches;
            if (failingSeeds.size() < 100)
                failingSeeds.add (programs[i].name.fromFirstOccurrenceOf ("seed ", false, false));
            numCrashes += problems.contains ("crash:") ? 1 : 0;
            numRefusals += problems.contains ("error:") ? 1 : 0;

            // The first few in full; the rest only count.
            if (numReported++ < 5)
                ADD_FAILURE() << programs[i].name << ":\n" << problems << "\n" << programs[i].jitCode;
        }
    }

    std::cout << count << " generated programs from seed " << firstSeed << ": " << numMismatches << " differ from g++ ("
              << numCrashes << " with a crash, " << numRefusals << " refused)"
              << (failingSeeds.isEmpty() ? juce::String() : ": seeds " + failingSeeds.joinIntoString (" ")) << "\n";
    EXPECT_EQ (numMismatches, 0);
}

} // namespace GeneratedProgramsTest
