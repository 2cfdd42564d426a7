/*
 * Checks that a scoped timing check measures a stage against its share of the audio block and
 * reports overruns to the debug logger. Each test gives a fake processor a one-second block,
 * sleeps inside a check's scope and then takes the logged warnings. The warned location and the
 * measurement counts are read through static calls, so they outlive a test's controller. That is
 * why the tests clear the latch before measuring and compare counts with an earlier reading.
 */
#include "tests/vq_core/threading/ThreadingTestHelpers.h"
#include "tests/support/TestPaths.h"
#include "tests/support/DebugLogRecords.h"
#include "vq_core/threading/ScopedPerformanceCheck.h"

#include <gtest/gtest.h>

namespace scopedPerformanceCheckTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
// Blocks of one second make the sleeps below far from every budget boundary.
void useSecondLongBlocks (FakeRoot& p)
{
    // 1000 samples at 1000 Hz last one second, so a sleep of 200 ms is 20 % of the block.
    p.sampleRate = 1000.0;
    p.blockSize = 1000;
}

// Probing the latched location again is what reopens warnings, so this reads that location and
// constructs a check for it, with no processor to time.
void clearLatch()
{
    const int latched = ScopedPerformanceCheck::getWarnedLocation();
    ScopedPerformanceCheck clear (latched, nullptr);
}

void stage (int location, SuspendableProcessor* p, int ms)
{
    // The check must be a named local: it ends when the function returns, so its lifetime covers
    // the sleep.
    ScopedPerformanceCheck check (location, p);
    juce::Thread::sleep (ms);
}
} // namespace

TEST (ScopedPerformanceCheck, DoesNothingWhileTheLoggerIsOff)
{
    TestController mc;
    useSecondLongBlocks (mc.root);
    clearLatch();

    const int before = ScopedPerformanceCheck::getNumMeasurements (DebugLogger::MainRenderCallback);
    stage (DebugLogger::MainRenderCallback, &mc.root, 1);
    EXPECT_EQ (ScopedPerformanceCheck::getNumMeasurements (DebugLogger::MainRenderCallback), before);
    EXPECT_TRUE (ovra::test::takeLoggedWarnings (getDebugLogger (mc)).isEmpty());
}

TEST (ScopedPerformanceCheck, WarnsOnceUntilTheLatchedLocationIsProbedAgain)
{
    TestController mc;
    useSecondLongBlocks (mc.root);
    auto& logger = getDebugLogger (mc);
    logger.setWarningLevel (2); // tolerance 1
    const ovra::test::ScopedHome logHome; // the log file goes into a fresh application-data folder
    logger.startLogging();
    clearLatch();

    // Taken after clearLatch(), so that the probe made there cannot count towards the difference.
    const int before = ScopedPerformanceCheck::getNumMeasurements (DebugLogger::MainRenderCallback);
    stage (DebugLogger::MainRenderCallback, &mc.root, 200); // 20 % of a 70 % budget
    EXPECT_TRUE (ovra::test::takeLoggedWarnings (logger).isEmpty());
    EXPECT_EQ (ScopedPerformanceCheck::getNumMeasurements (DebugLogger::MainRenderCallback), before + 1);

    // 900 ms is 90 % of the block, over the 70 % budget at tolerance 1.
    stage (DebugLogger::MainRenderCallback, &mc.root, 900);
    auto warnings = ovra::test::takeLoggedWarnings (logger);
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_EQ (warnings[0].location, 1);
    // The peak is a percentage of the block, while the limit is a fraction. 85 leaves a margin
    // below the 90 slept.
    EXPECT_GT (warnings[0].peak, 85.0f);
    EXPECT_FLOAT_EQ (warnings[0].limit, 0.7f);
    EXPECT_EQ (warnings[0].processor.get(), static_cast<Dispatchable*> (&mc.root));
    EXPECT_EQ (ScopedPerformanceCheck::getWarnedLocation(), 1);

    // another location overruns: latched, so no warning
    stage (DebugLogger::SynthRendering, &mc.root, 400); // budget 0.15
    // 400 ms is 40 % of the block against 15 % allowed, so only the latch keeps this quiet.
    EXPECT_TRUE (ovra::test::takeLoggedWarnings (logger).isEmpty());

    // a new probe of location 1 clears the latch; the next overrun warns again
    { ScopedPerformanceCheck reopen (DebugLogger::MainRenderCallback, nullptr); }
    stage (DebugLogger::SynthRendering, &mc.root, 400);
    warnings = ovra::test::takeLoggedWarnings (logger);
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_EQ (warnings[0].location, (int) DebugLogger::SynthRendering);
    // The last warning latched SynthRendering; clearing it keeps that from silencing later tests.
    clearLatch();
}

TEST (ScopedPerformanceCheck, ToleranceFollowsTheWarningLevelAndADeletedProcessorEndsQuietly)
{
    EXPECT_EQ (ScopedPerformanceCheck::getToleranceMultiplier (0), 3.0);
    EXPECT_EQ (ScopedPerformanceCheck::getToleranceMultiplier (1), 2.0);
    EXPECT_EQ (ScopedPerformanceCheck::getToleranceMultiplier (7), 1.0);
    EXPECT_EQ (ScopedPerformanceCheck::getBudget (18), 0.3);
    EXPECT_EQ (ScopedPerformanceCheck::getBudget (3), 0.0);
    EXPECT_EQ (DebugLogger::getLocationName (18), "MasterEffectRendering");
    EXPECT_EQ (DebugLogger::getLocationName (39), "Unknown Location");

    TestController mc;
    useSecondLongBlocks (mc.root);
    const ovra::test::ScopedHome logHome; // the log file goes into a fresh application-data folder
    getDebugLogger (mc).startLogging();
    getDebugLogger (mc).setWarningLevel (0); // tolerance 3: 2.1 of the block for location 1
    clearLatch();
    stage (DebugLogger::MainRenderCallback, &mc.root, 5); // 2.1 s allowed: a loaded machine cannot stretch 5 ms that far
    EXPECT_TRUE (ovra::test::takeLoggedWarnings (getDebugLogger (mc)).isEmpty());

    auto p = std::make_unique<FakeRoot> (&mc);
    useSecondLongBlocks (*p);
    // Logging is on and the latch is still clear here, so neither can account for a missing
    // measurement below.
    const int before = ScopedPerformanceCheck::getNumMeasurements (DebugLogger::Empty);
    {
        ScopedPerformanceCheck check (DebugLogger::Empty, p.get()); // budget 0: would always warn
        // The processor goes while the check is still open, so the check has to notice this when
        // its scope ends and record neither a measurement nor a warning.
        p.reset();
    }
    EXPECT_EQ (ScopedPerformanceCheck::getNumMeasurements (DebugLogger::Empty), before);
    EXPECT_TRUE (ovra::test::takeLoggedWarnings (getDebugLogger (mc)).isEmpty());
}
} // namespace scopedPerformanceCheckTest
