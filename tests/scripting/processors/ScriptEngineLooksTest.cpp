#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include "vq_core/threading/LockHelpers.h"

#include <thread>

namespace ScriptEngineLooksTest
{
using namespace ovra;
using namespace ovra::test;

/** Another thread inside the script lock (a compile, an audio callback that try-locked it): the
    message thread's looks into the processor's engine give up at once instead of waiting. */
TEST (ScriptEngineLooks, LooksFromTheMessageThreadNeverWaitForTheScriptLock)
{
    AudioTestController mc { false };
    TestScriptProcessor p { &mc };
    ASSERT_TRUE (p.compileNow ({ "reg r = 3;\nconst var list = [1];" }).result.wasOk()) << p.getLastCompileResult().getErrorMessage();

    auto* engine = p.getScriptEngine();
    ASSERT_EQ (engine->getHoverString ("r"), "r: 3");
    ASSERT_NE (engine->getDebugObject ("list"), nullptr);

    juce::WaitableEvent inside, release;
    std::thread holder ([&]
    {
        LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
        inside.signal();
        release.wait (60000);
    });

    ASSERT_TRUE (inside.wait (60000));
    EXPECT_EQ (engine->getHoverString ("r"), "");
    EXPECT_EQ (engine->getDebugObject ("list"), nullptr);
    EXPECT_EQ (engine->getNumSkippedInspections(), 2);
    release.signal();
    holder.join();

    // Free again, and the lock is not left marked as the message thread's.
    EXPECT_EQ (engine->getHoverString ("r"), "r: 3");
    EXPECT_FALSE (mc.getKillStateHandler().currentThreadHoldsLock (LockHelpers::ScriptLock));
}
} // namespace ScriptEngineLooksTest
