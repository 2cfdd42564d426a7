// The draw-action handler's hand-over: flush publishes the pending list and tells live listeners
// on the message thread; a destroyed handler tells nobody, a dead listener is skipped; a
// recording thread flushing in a loop while the message thread copies and performs runs clean
// (this test is the one to run under ThreadSanitizer); and a panel's paint function run by the
// interpreter reaches a registered listener.
#include "tests/scripting/graphics/GraphicsTestHelpers.h"
#include "tests/support/MessageLoop.h"

#include <thread>

namespace DrawActionsHandlerTest
{
using namespace ovra;
using namespace ovra::test;
namespace A = ScriptedDrawActions;

struct CountingListener : public Handler::Listener
{
    void newPaintActionsAvailable() override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        ++calls;
    }

    int calls = 0;
};

TEST (DrawActionsHandler, FlushPublishesThePendingListAndTellsEachLiveListenerOnce)
{
    Handler h;
    CountingListener a, b;
    h.addDrawActionListener (&a);
    h.addDrawActionListener (&a);
    h.addDrawActionListener (&b);
    EXPECT_EQ (Handler::TestAccess::numListeners (h), 2) << "added once";

    h.addDrawAction (new A::fillAll (juce::Colours::red));
    EXPECT_TRUE (Handler::getActionListCopy (&h).isEmpty()) << "nothing is published before the flush";
    h.flush();

    const auto copy = Handler::getActionListCopy (&h);
    ASSERT_EQ (copy.size(), 1);
    EXPECT_TRUE (Handler::TestAccess::pending (h).isEmpty());
    EXPECT_TRUE (Handler::getActionListCopy (nullptr).isEmpty());

    ASSERT_TRUE (pumpUntil ([&] { return a.calls == 1 && b.calls == 1; }));

    // A second flush replaces the list; the copy keeps the old command alive.
    h.removeDrawActionListener (&b);
    EXPECT_EQ (Handler::TestAccess::numListeners (h), 1);
    h.flush();
    EXPECT_TRUE (Handler::getActionListCopy (&h).isEmpty());
    EXPECT_EQ (copy.getObjectPointerUnchecked (0)->getReferenceCount(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return a.calls == 2; }));
    runMessageLoopFor (20);
    EXPECT_EQ (b.calls, 1);
}

TEST (DrawActionsHandler, ADestroyedHandlerTellsNobodyAndADeadListenerIsSkipped)
{
    CountingListener survivor;

    {
        Handler h;
        h.addDrawActionListener (&survivor);
        h.flush();
    }

    runMessageLoopFor (30);
    EXPECT_EQ (survivor.calls, 0) << "the pending update went with the handler";

    Handler h;
    auto gone = std::make_unique<CountingListener>();
    h.addDrawActionListener (gone.get());
    h.addDrawActionListener (&survivor);
    gone.reset();
    h.flush();
    ASSERT_TRUE (pumpUntil ([&] { return survivor.calls == 1; }));
}

TEST (DrawActionsHandler, ARecordingThreadFlushingInALoopAndTheMessageThreadPaintingRunClean)
{
    Handler h;
    CountingListener listener;
    h.addDrawActionListener (&listener);
    std::atomic<bool> done { false };
    std::atomic<int> copies { 0 };

    // The two sides overlap for at least 200 published lists, however the threads are scheduled.
    std::thread recorder ([&]
    {
        for (int i = 0; i < 2000 || copies.load() < 200; ++i)
        {
            h.addDrawAction (new A::setColour (juce::Colour ((juce::uint32) (0xff000000 | (juce::uint32) i))));
            h.addDrawAction (new A::fillRect ({ 0.0f, 0.0f, (float) (i % 16), 4.0f }));

            auto* layer = new DrawActions::ActionLayer (false);
            h.beginLayer (layer);
            h.addDrawAction (new A::fillEllipse ({ 1, 1, 5, 5 }));
            h.endLayer();
            h.flush();
        }

        done = true;
    });

    juce::Image image (juce::Image::ARGB, 16, 16, true);
    int performed = 0;

    while (! done.load())
    {
        juce::Graphics g (image);

        const auto list = Handler::getActionListCopy (&h);

        for (auto* a : list)
        {
            a->perform (g);
            ++performed;
        }

        if (! list.isEmpty())
            ++copies;

        if (copies.load() % 16 == 0)
            runMessageLoopFor (1);
    }

    recorder.join();
    EXPECT_EQ (Handler::getActionListCopy (&h).size(), 3);
    EXPECT_GE (copies.load(), 200);
    EXPECT_GT (performed, 0);
}

TEST (DrawActionsHandler, APanelPaintFunctionRunByTheInterpreterReachesAListenerOnTheMessageThread)
{
    GraphicsTree t;

    struct Painter : public CountingListener
    {
        void newPaintActionsAvailable() override
        {
            CountingListener::newPaintActionsAvailable();
            list = Handler::getActionListCopy (handler);
        }

        Handler* handler = nullptr;
        DrawActions::ActionBase::List list;
    } painter;

    painter.handler = &t.handler();
    t.handler().addDrawActionListener (&painter);

    // The panel hands the same Graphics object to every run.
    ASSERT_TRUE (t.draw ("g.fillAll(0xff102030); g.beginLayer(false); g.setColour(0xffffffff);"
                         "g.fillRect([1, 2, 3, 4]); g.boxBlur(3); g.endLayer();").wasOk());
    EXPECT_EQ (t.pending().size(), 2);
    t.handler().flush();

    ASSERT_TRUE (pumpUntil ([&] { return painter.calls == 1; }));
    ASSERT_EQ (painter.list.size(), 2);
    EXPECT_EQ (actionAt<A::fillAll> (painter.list, 0)->colour.getARGB(), 0xff102030u);
    auto* layer = actionAt<DrawActions::ActionLayer> (painter.list, 1);
    ASSERT_NE (layer, nullptr);
    EXPECT_EQ (layer->getNumDrawActions(), 2);
    EXPECT_EQ (layer->getNumPostActions(), 1);

    // The next run records afresh into the same object.
    ASSERT_TRUE (t.draw ("g.fillAll(0xff000000);", false).wasOk());
    t.handler().flush();
    ASSERT_TRUE (pumpUntil ([&] { return painter.calls == 2; }));
    EXPECT_EQ (painter.list.size(), 1);

    t.handler().removeDrawActionListener (&painter);
}
} // namespace DrawActionsHandlerTest
