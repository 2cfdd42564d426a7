// Needs the processor tree: built with the whole engine (vq_core_tests).
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "vq_core/notification/broadcasters/ProcessorChangeHandler.h"

#include <gtest/gtest.h>

#include <thread>

namespace processorChangeHandlerTest
{

using ovra::ProcessorChangeHandler;

namespace
{
// Records what a delivery passes, so the tests can check how often it came, with which processor
// and with which code. The start value -1 differs from the delivered codes tested below, 3 and 4.
struct ChangeListener : public ProcessorChangeHandler::Listener
{
    void moduleListChanged (ovra::Processor* p, int code) override
    {
        ++calls;
        last = p;
        lastCode = code;
        // The hook runs after the fields are set, so it may read last and lastCode of the current
        // call, as the threading test does.
        if (onChange)
            onChange();
    }
    int calls = 0, lastCode = -1;
    ovra::Processor* last = nullptr;
    std::function<void()> onChange;
};
} // namespace

TEST (ProcessorChangeHandler, NothingPendingAfterConstruction)
{
    ProcessorChangeHandler h;
    EXPECT_EQ (h.getChangedProcessor(), nullptr);
    EXPECT_EQ (h.getPendingEventCode(), ProcessorChangeHandler::NoEvent);
    h.handleAsyncUpdate(); // without a processor: nothing
}

TEST (ProcessorChangeHandler, LastOfSeveralEventsIsDelivered)
{
    ovra::test::TestMainController mc;
    ovra::test::TestLeaf p1 (&mc, "p1"), p2 (&mc, "p2"), p3 (&mc, "p3");
    ProcessorChangeHandler h;
    ChangeListener l;
    h.addProcessorChangeListener (&l);
    // A second add of the same listener is ignored, otherwise the count would be 2 and one event
    // would call it twice.
    h.addProcessorChangeListener (&l);
    EXPECT_EQ (h.getNumProcessorChangeListeners(), 1);

    h.sendProcessorChangeMessage (&p1, ProcessorChangeHandler::BypassChanged);
    h.sendProcessorChangeMessage (&p2, ProcessorChangeHandler::BypassChanged);
    h.sendProcessorChangeMessage (&p3, ProcessorChangeHandler::BypassChanged);
    // Each send overwrites the pending pair: p1, then p2, then p3, all before the message loop has
    // run, so only p3 is left to deliver.
    EXPECT_EQ (h.getChangedProcessor(), &p3);
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return l.calls > 0; }));
    // The predicate never holds, so this pumps until its limit runs out. A second delivery would
    // arrive here and raise calls above 1.
    ovra::test::pumpUntil ([] { return false; }, 30);
    EXPECT_EQ (l.calls, 1);
    EXPECT_EQ (l.last, &p3);
    EXPECT_EQ (l.lastCode, 4);
    EXPECT_EQ (h.getChangedProcessor(), nullptr);
    EXPECT_EQ (h.getPendingEventCode(), ProcessorChangeHandler::NoEvent);
}

TEST (ProcessorChangeHandler, ProcessorDeletedBeforeDeliveryIsNotReported)
{
    ovra::test::TestMainController mc;
    ProcessorChangeHandler h;
    ChangeListener l;
    h.addProcessorChangeListener (&l);
    {
        ovra::test::TestLeaf p (&mc, "gone");
        h.sendProcessorChangeMessage (&p, ProcessorChangeHandler::ContainerReset);
    }
    // The pending processor already reads as null once p has left its scope, before any message is
    // dispatched.
    EXPECT_EQ (h.getChangedProcessor(), nullptr);
    ovra::test::pumpUntil ([] { return false; }, 40);
    EXPECT_EQ (l.calls, 0);
}

TEST (ProcessorChangeHandler, DeadListenersAreRemovedDuringDelivery)
{
    ovra::test::TestMainController mc;
    ovra::test::TestLeaf p (&mc, "p");
    ProcessorChangeHandler h;
    ChangeListener alive;
    {
        ChangeListener dead;
        h.addProcessorChangeListener (&dead);
    }
    h.addProcessorChangeListener (&alive);
    h.sendProcessorChangeMessage (&p, ProcessorChangeHandler::ContainerReset);
    // Calling the handler directly delivers the pending event on this thread, without pumping the
    // message loop.
    h.handleAsyncUpdate();
    EXPECT_EQ (alive.calls, 1);
    EXPECT_EQ (alive.lastCode, 3);
    // Two listeners were added, and the delivery itself drops the entry whose object has died.
    EXPECT_EQ (h.getNumProcessorChangeListeners(), 1);
}

TEST (ProcessorChangeHandler, ListenerDeletingTheProcessorStopsTheDelivery)
{
    ovra::test::TestMainController mc;
    auto p = std::make_unique<ovra::test::TestLeaf> (&mc, "p");
    ProcessorChangeHandler h;
    ChangeListener first, second;
    // The first listener destroys the processor in the middle of the delivery. Going on to the
    // second would hand it a dangling pointer, so its count must stay 0.
    first.onChange = [&] { p.reset(); };
    h.addProcessorChangeListener (&first);
    h.addProcessorChangeListener (&second);
    h.sendProcessorChangeMessage (p.get(), ProcessorChangeHandler::BypassChanged);
    h.handleAsyncUpdate();
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 0);
}

TEST (ProcessorChangeHandlerThreading, SendersOnSeveralThreadsPublishWholePairs)
{
    ovra::test::TestMainController mc;
    ovra::test::TestLeaf a (&mc, "a"), b (&mc, "b");
    ProcessorChangeHandler h;
    bool mismatched = false;
    int calls = 0;
    ChangeListener l;
    l.onChange = [&] {
        ++calls;
        // Thread ta sends only a with code 3, and tb only b with code 4. Seeing a with 4, for
        // example, would mean that the pointer of one send was mixed with the code of another.
        mismatched |= (l.last == &a && l.lastCode != 3) || (l.last == &b && l.lastCode != 4);
    };
    h.addProcessorChangeListener (&l);

    std::atomic<int> done { 0 };
    std::thread ta ([&] {
        for (int i = 0; i < 2000; ++i)
            h.sendProcessorChangeMessage (&a, ProcessorChangeHandler::ContainerReset);
        ++done;
    });
    std::thread tb ([&] {
        for (int i = 0; i < 2000; ++i)
            h.sendProcessorChangeMessage (&b, ProcessorChangeHandler::BypassChanged);
        ++done;
    });
    // This thread keeps pumping while both senders run, so that deliveries overlap with sends
    // instead of all following them.
    while (done.load() < 2)
        ovra::test::pumpUntil ([] { return false; }, 1);
    ta.join();
    tb.join();
    ovra::test::pumpUntil ([] { return false; }, 30);
    EXPECT_FALSE (mismatched);
    // The 4000 sends may merge into few deliveries, so only a lower bound can be checked.
    EXPECT_GE (calls, 1);
}
} // namespace processorChangeHandlerTest
