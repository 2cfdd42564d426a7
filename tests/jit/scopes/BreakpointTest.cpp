// Breakpoints: the code's thread waits in stop until the message thread resumes or aborts it,
// listeners learn the state on the message thread, and the table of variable rows.
#include "jit/scopes/DebugHandlers.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace BreakpointTest
{
using namespace tumo;
using namespace tumo::jit;

struct RecordingListener : public BreakpointHandler::Listener
{
    void breakpointWasHit (BreakpointHandler&, bool canRun) override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        states.push_back (canRun);
    }

    std::vector<bool> states;
};

// Runs stop on a thread of its own, as compiled code would.
struct CodeThread
{
    explicit CodeThread (BreakpointHandler& h) : thread ([this, &h] { h.stop(); finished = true; }) {}
    ~CodeThread() { thread.join(); }

    std::atomic<bool> finished { false };
    std::thread thread;
};

TEST (Breakpoint, ResumeAndAbortReleaseTheWaitingThread)
{
    using ovra::test::pumpUntil;

    BreakpointHandler h;
    h.enabled = true;
    RecordingListener listener;
    h.addListener (&listener);
    h.addListener (&listener);

    for (int round = 0; round < 2; ++round)
    {
        const bool viaAbort = round == 1;
        listener.states.clear();
        CodeThread code (h);

        ASSERT_TRUE (pumpUntil ([&] { return ! listener.states.empty(); }));
        EXPECT_EQ (listener.states, std::vector<bool> { false });
        EXPECT_FALSE (h.canRunNow());
        ovra::test::runMessageLoopFor (150);
        EXPECT_FALSE (code.finished);

        if (viaAbort)
        {
            h.abort();
            h.resume();    // refused while the abort is pending
        }
        else
        {
            h.resume();
        }

        // Nothing but the resume or the abort ends the wait, so finishing at all is the check.
        ASSERT_TRUE (pumpUntil ([&] { return code.finished.load(); }, 5000));
        ovra::test::runMessageLoopFor (20);

        if (viaAbort)
        {
            EXPECT_FALSE (h.canRunNow());
            EXPECT_EQ (listener.states, std::vector<bool> { false });
            EXPECT_TRUE (h.shouldAbort());
            EXPECT_FALSE (h.shouldAbort());
            h.resume();    // taken: resume works again
            EXPECT_TRUE (h.canRunNow());
        }
        else
        {
            EXPECT_EQ (listener.states, (std::vector<bool> { false, true }));
        }
    }
}

TEST (Breakpoint, DisabledReturnsAtOnce)
{
    BreakpointHandler h;
    RecordingListener listener;
    h.addListener (&listener);

    {
        // An enabled handler would hold this thread until a resume that never comes.
        CodeThread code (h);
        ASSERT_TRUE (ovra::test::pumpUntil ([&] { return code.finished.load(); }, 5000));
    }
    EXPECT_TRUE (h.canRunNow());

    ovra::test::runMessageLoopFor (20);
    EXPECT_TRUE (listener.states.empty());

    // A listener that is gone or removed is not told.
    auto gone = std::make_unique<RecordingListener>();
    h.addListener (gone.get());
    gone.reset();
    h.removeListener (&listener);
    h.enabled = true;
    h.abort();
    {
        // off the message thread, where a stop tells the listeners
        CodeThread code (h);
        ASSERT_TRUE (ovra::test::pumpUntil ([&] { return code.finished.load(); }, 5000));
    }
    ovra::test::runMessageLoopFor (20);
    EXPECT_TRUE (listener.states.empty());
}

TEST (Breakpoint, VariableRows)
{
    BreakpointHandler h;
    auto symbol = [] (int i, Types::ID t) { return TypedSymbol (QualifiedId::fromString ("v" + juce::String (i)), TypeDesc (t)); };

    for (int i = 0; i < BreakpointHandler::numRows; ++i)
        ASSERT_NE (h.getEntryForSymbol (symbol (i, Types::Float)), nullptr) << i;

    EXPECT_EQ (h.getEntryForSymbol (symbol (128, Types::Float)), nullptr);   // the 129th is not shown
    EXPECT_EQ (h.getNumUsedRows(), 128);

    // The same variable keeps its row; writing at the row's address sets its value.
    auto* row = h.getEntryForSymbol (symbol (5, Types::Float));
    ASSERT_EQ (row, &h.getRow (5));
    EXPECT_EQ (row->kind, 1);
    *static_cast<float*> (row->getWriteAddress()) = 2.5f;
    EXPECT_EQ (h.getRow (5).value.toFloat(), 2.5f);

    EXPECT_FALSE (h.shouldAbort());
    EXPECT_EQ (h.getNumUsedRows(), 0);
    auto* d = h.getEntryForSymbol (symbol (200, Types::Double));
    ASSERT_EQ (d, &h.getRow (0));
    *static_cast<double*> (d->getWriteAddress()) = -1.0;
    EXPECT_EQ (d->value.toDouble(), -1.0);

    auto* b = h.getEntryForSymbol (symbol (201, Types::Block));
    EXPECT_EQ (b->value.getType(), Types::Block);
    EXPECT_EQ (b->getWriteAddress(), static_cast<void*> (&b->value));
}

} // namespace BreakpointTest
