/*
 * Checks how a processor that owns sample tables feeds the waveform displays registered with it. A
 * display registers in its constructor and gets its table at once; later updates come from
 * updateData directly or from triggerWaveformUpdate, which leaves a request for the updater to
 * carry out. Each update asks the source for every display index, and the test source logs those
 * questions in calls, so the tests read both the log and the bounds of the drawn paths. The log
 * also grows on registration, so a test has to clear it or count from there.
 */
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "ui/waveform/WaveformComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using ovra::WaveformComponent;

/** A processor with two displays: display 0 shows table0, display 1 table1; it counts the calls. */
class TwoTableSource : public ovra::test::TestLeaf,
                       public WaveformComponent::Broadcaster
{
public:
    explicit TwoTableSource (ovra::MainController* mc) : TestLeaf (mc, "source") {}

    // The pointers lead into this object's own tables, so a changed table shows at the next update
    // without being set again. For index 1 the scale is 0.5; for other indices normalise stays as
    // the caller set it, and the full-scale drawing of table0 expected below relies on that.
    void getWaveformValues (int index, const float** values, int& numValues, float& normalise) override
    {
        calls.push_back (index);

        if (index == 1)
        {
            *values = table1;
            numValues = 4;
            normalise = 0.5f;
        }
        else
        {
            *values = table0;
            numValues = 4;
        }
    }

    int getNumWaveformDisplays() const override { return 2; }

    float table0[4] { 0.0f, 1.0f, 0.0f, -1.0f };
    float table1[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    std::vector<int> calls;
};

// Members are destroyed in reverse order, so the source goes before the controller it was built
// with. It is held by pointer so that a test can destroy it ahead of a display.
struct WaveformBroadcaster : public ::testing::Test
{
    ovra::test::TestMainController mc;
    std::unique_ptr<TwoTableSource> source = std::make_unique<TwoTableSource> (&mc);
};

/** The topmost point of a path (smallest y). */
float topOf (const juce::Path& p) { return p.getBounds().getY(); }

} // namespace

TEST_F (WaveformBroadcaster, UpdateAsksEveryDisplayIndexAndFeedsOnlyDisplaysOfThatIndex)
{
    source->updateData();
    EXPECT_EQ (source->calls, (std::vector<int> { 0, 1 })) << "asked even with no display registered";

    // Index 2 is past the two displays the source reports, but registration still asks for it and
    // the source answers with table0.
    WaveformComponent first (source.get(), 0), second (source.get(), 1), beyond (source.get(), 2);
    // A height of 42 puts the centre at 21 and leaves 20 above and below it for a value of 1.
    first.setBounds (0, 0, 100, 42);
    second.setBounds (0, 0, 100, 42);
    beyond.setBounds (0, 0, 100, 42);

    const auto beyondBefore = beyond.getPath().getBounds();
    // The three registrations were logged too; without clearing, the exact comparison after the
    // update would fail.
    source->calls.clear();
    // Both tables change, so a display fed from the wrong one, or not fed at all, misses its
    // expected bounds.
    source->table1[0] = source->table1[1] = source->table1[2] = source->table1[3] = -1.0f;
    source->table0[1] = 0.5f;
    source->updateData();
    EXPECT_EQ (source->calls, (std::vector<int> { 0, 1 }));

    // Display 1 draws -1 at half scale: y = h/2 + 0.5 * (h - 2) / 2 = 21 + 10 = 31.
    EXPECT_NEAR (second.getPath().getBounds().getBottom(), 31.0f, 1e-3f);
    // Display 0 draws its table at full scale: 0.5 at the top is y = 21 - 0.5 * 20 = 11.
    EXPECT_NEAR (topOf (first.getPath()), 11.0f, 1e-3f);
    // A display index the source does not have is never fed: it keeps what registration gave it
    // (the old peak of 1 at y = 1).
    EXPECT_EQ (beyond.getPath().getBounds(), beyondBefore);
    EXPECT_NEAR (beyondBefore.getY(), 1.0f, 1e-3f);
}

TEST_F (WaveformBroadcaster, RegistersOnceAndRemovalRemovesEveryEntry)
{
    auto display = std::make_unique<WaveformComponent> (source.get(), 0);
    EXPECT_EQ (source->getNumWaveformListeners(), 1);
    EXPECT_EQ (source->calls, (std::vector<int> { 0 })) << "registration fills the table at once";

    // The constructor has already registered this display, so a second add must leave one entry.
    source->addWaveformListener (display.get());
    EXPECT_EQ (source->getNumWaveformListeners(), 1);

    display.reset();
    EXPECT_EQ (source->getNumWaveformListeners(), 0);

    // A display outliving its source unregisters from nothing and shows nothing.
    WaveformComponent orphan (source.get(), 0);
    source.reset();
    // Resizing after the source is gone makes the display handle its missing source, and the path
    // must come out empty.
    orphan.setBounds (0, 0, 50, 20);
    EXPECT_TRUE (orphan.getPath().isEmpty());
}

TEST_F (WaveformBroadcaster, TriggersFoldIntoOneUpdatePerTickAndWaitWhileSuspended)
{
    EXPECT_TRUE (source->isUpdaterRunning());

    for (int i = 0; i < 10; ++i)
        source->triggerWaveformUpdate();

    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return ! source->isUpdatePending(); }));
    // The extra 100 ms gives a surplus update time to show itself: ten triggers must leave one
    // pass of two calls, not twenty calls.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (source->calls, (std::vector<int> { 0, 1 }));

    // Suspending is a state and not a count: after two suspends, the single resume below starts
    // the updater again.
    source->suspendStateChanged (true);
    source->suspendStateChanged (true);
    EXPECT_FALSE (source->isUpdaterRunning());
    source->triggerWaveformUpdate();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (source->calls.size(), 2u);
    EXPECT_TRUE (source->isUpdatePending());

    source->suspendStateChanged (false);
    EXPECT_TRUE (source->isUpdaterRunning());
    // The request made while suspended is kept and runs after the resume without a new trigger:
    // two earlier calls plus one pass of two make 4.
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return source->calls.size() == 4; }));
}

TEST (WaveformPath, EmptyForNoValuesCentreLineForNoTableAndScaledOtherwise)
{
    EXPECT_TRUE (WaveformComponent::createPath (nullptr, 0, 1.0f, 100.0f, 42.0f, true, {}).isEmpty());

    // A null table with a count of 8 is drawn as silence: a flat line over the full width at 42 /
    // 2 = 21.
    const auto line = WaveformComponent::createPath (nullptr, 8, 1.0f, 100.0f, 42.0f, true, {}).getBounds();
    EXPECT_FLOAT_EQ (line.getHeight(), 0.0f);
    EXPECT_FLOAT_EQ (line.getY(), 21.0f);
    EXPECT_FLOAT_EQ (line.getWidth(), 100.0f);

    // 0 .. 1 values drawn through v -> 2v - 1: a square of 1 and 0 spans the whole height.
    const float square[4] { 1.0f, 1.0f, 0.0f, 0.0f };
    // The function maps 1 to 1 and 0 to -1, so the square reaches y = 21 - 20 = 1 at the top and
    // 21 + 20 = 41 at the bottom.
    const auto scaled = WaveformComponent::createPath (square, 4, 1.0f, 100.0f, 42.0f, false,
                                                       [] (float v) { return 2.0f * v - 1.0f; })
                            .getBounds();
    EXPECT_FLOAT_EQ (scaled.getY(), 1.0f);
    EXPECT_FLOAT_EQ (scaled.getBottom(), 41.0f);
}

TEST_F (WaveformBroadcaster, BypassedProcessorShowsAnEmptyPath)
{
    WaveformComponent display (source.get(), 0);
    display.setBounds (0, 0, 100, 42);
    EXPECT_FALSE (display.getPath().isEmpty());

    // No notification is sent, so the display is told by hand through its change callback; it then
    // reads the bypass state from the processor.
    source->setBypassed (true, juce::dontSendNotification);
    display.changeListenerCallback (source.get());
    EXPECT_TRUE (display.getPath().isEmpty());

    source->setBypassed (false, juce::dontSendNotification);
    display.changeListenerCallback (source.get());
    EXPECT_FALSE (display.getPath().isEmpty());
}
