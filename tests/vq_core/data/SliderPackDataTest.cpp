#include "vq_core/data/SliderPackData.h"
#include "vq_core/data/DataBase64.h"

#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <atomic>
#include <thread>

namespace sliderPackDataTest
{

using ovra::SliderPackData;

namespace
{
struct CountingListener : public ovra::SafeChangeListener
{
    void changeListenerCallback (ovra::SafeChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};

/** A pack with an updater whose ticks the test runs by hand. */
struct PackFixture : public ::testing::Test
{
    PackFixture()
    {
        updater.stopTimer();
        pack.addChangeListener (&listener);
    }

    ~PackFixture() override { pack.removeChangeListener (&listener); }

    /** Runs one updater tick and answers how many change callbacks it delivered. */
    int tick()
    {
        listener.calls = 0;
        updater.timerCallback();
        return listener.calls;
    }

    ovra::PooledUIUpdater updater;
    juce::UndoManager undo;
    SliderPackData pack { &undo, &updater };
    CountingListener listener;
};
} // namespace

TEST_F (PackFixture, ResizingKeepsValuesAndUsesTheDefault)
{
    EXPECT_EQ (pack.getNumSliders(), 0);
    EXPECT_EQ (pack.getValue (0), 0.0f);

    pack.setNumSliders (4);
    EXPECT_EQ (pack.getNumSliders(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (pack.getValue (i), 1.0f);

    pack.setValue (1, 0.25f, juce::dontSendNotification, false);
    pack.setNumSliders (2);
    EXPECT_EQ (pack.getValue (0), 1.0f);
    EXPECT_EQ (pack.getValue (1), 0.25f);

    pack.setDefaultValue (0.5);
    pack.setNumSliders (3);
    EXPECT_EQ (pack.getValue (2), 0.5f);
    EXPECT_EQ (pack.getValue (3), 0.0f);
    EXPECT_EQ (pack.getValue (-1), 0.0f);

    // Resizing (also to the same size) sends the asynchronous change message.
    listener.calls = 0;
    pack.setNumSliders (3);
    EXPECT_TRUE (ovra::test::pumpUntil ([this] { return listener.calls > 0; }));
}

TEST_F (PackFixture, SetValueHoldsToTheRangeAndNotifiesPooled)
{
    pack.setNumSliders (4);
    tick();

    pack.setValue (7, 0.5f, juce::sendNotification, false);
    pack.setValue (-1, 0.5f, juce::sendNotification, false);
    EXPECT_EQ (tick(), 0) << "an index outside the pack changes nothing and sends nothing";

    EXPECT_TRUE (pack.setValue (2, 7.5f, juce::sendNotification, false));
    EXPECT_TRUE (pack.setValue (3, -2.0f, juce::sendNotification, false));
    EXPECT_EQ (pack.getValue (2), 1.0f) << "held to the range 0 ... 1";
    EXPECT_EQ (pack.getValue (3), 0.0f);
    EXPECT_EQ (tick(), 1) << "changes between two ticks coalesce into one callback";

    EXPECT_FALSE (pack.setValue (2, 0.1f, juce::dontSendNotification, false));
    EXPECT_EQ (pack.getValue (2), 0.1f);
    EXPECT_EQ (tick(), 0);

    pack.setRange (1.0, 0.5, 0.1);
    EXPECT_EQ (pack.getRange(), juce::Range<double> (1.0, 1.0));
    EXPECT_EQ (pack.getStepSize(), 0.1);
}

TEST_F (PackFixture, UndoRestoresTheOldValueWithOnePooledMessagePerStep)
{
    pack.setNumSliders (4);
    tick();

    undo.beginNewTransaction();
    pack.setValue (1, 0.3f, juce::sendNotification, true);
    EXPECT_FLOAT_EQ (pack.getValue (1), 0.3f);
    EXPECT_EQ (tick(), 1);

    undo.beginNewTransaction();
    pack.setValue (1, 0.6f, juce::sendNotification, true);
    EXPECT_EQ (tick(), 1);

    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (pack.getValue (1), 0.3f);
    EXPECT_EQ (tick(), 1);

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (pack.getValue (1), 1.0f);
    EXPECT_EQ (tick(), 1);

    ASSERT_TRUE (undo.redo());
    EXPECT_FLOAT_EQ (pack.getValue (1), 0.3f);
    EXPECT_EQ (tick(), 1);
}

TEST (SliderPackData, ActionsOfADeletedPackReportFailure)
{
    juce::UndoManager undo;
    auto pack = std::make_unique<SliderPackData> (&undo, nullptr);
    pack->setNumSliders (2);
    undo.beginNewTransaction();
    pack->setValue (0, 0.5f, juce::sendNotification, true);
    EXPECT_FLOAT_EQ (pack->getValue (0), 0.5f);

    SliderPackData::SliderPackAction action (pack.get(), 1, 1.0f, 0.2f, juce::sendNotification);
    pack.reset();
    EXPECT_FALSE (action.perform());
    EXPECT_FALSE (action.undo());
}

TEST (SliderPackData, TextFormRoundTripsThroughJuceBase64)
{
    SliderPackData a (nullptr, nullptr), b (nullptr, nullptr);
    a.setRange (-4.0, 1.0, 0.01);
    b.setRange (-4.0, 1.0, 0.01);
    a.setNumSliders (3);
    a.setValue (0, 0.125f, juce::dontSendNotification);
    a.setValue (2, -3.3f, juce::dontSendNotification);

    const auto text = a.toBase64();
    EXPECT_TRUE (text.startsWith ("12."));

    juce::MemoryOutputStream expected;
    for (float v : { 0.125f, 1.0f, -3.3f })
        expected.writeFloat (v);
    EXPECT_EQ (text, expected.getMemoryBlock().toBase64Encoding());

    b.fromBase64 (text);
    ASSERT_EQ (b.getNumSliders(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (b.getValue (i), a.getValue (i));
    EXPECT_EQ (b.toBase64(), text);

    EXPECT_TRUE (b.fromBase64 ("").wasOk());
    EXPECT_EQ (b.getNumSliders(), 3) << "an empty text changes nothing";

    // Refused texts keep the values and say why.
    for (const auto* refused : { "garbage", "2147483647.AB" }) // the second: a forged byte count, refused without allocating
    {
        const auto r = b.fromBase64 (refused);
        EXPECT_TRUE (r.failed()) << refused;
        EXPECT_TRUE (r.getErrorMessage().contains ("do not decode")) << r.getErrorMessage();
        ASSERT_EQ (b.getNumSliders(), 3) << refused;
        EXPECT_EQ (b.toBase64(), text) << refused;
    }
}

TEST (SliderPackData, StoredValuesAreHeldToTheSliderBoundAndNonFiniteOnesKeepTheOldValue)
{
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        int numStored;
        const char* message; // "" when nothing is held
    };

    for (const auto& c : { Case { 300000, "300000 stored values held to 128 sliders; " }, Case { 129, "129 stored values held to 128 sliders; " },
                           Case { 128, "" }, Case { 5, "" } })
    {
        SCOPED_TRACE (c.numStored);
        SliderPackData pack (nullptr, nullptr);
        pack.setRange (0.0, 1.0e6, 1.0); // wide enough to hold every stored value
        pack.setDefaultValue (0.75);
        pack.setNumSliders (4);
        for (int i = 0; i < 4; ++i)
            pack.setValue (i, 0.1f * (float) i, juce::dontSendNotification);

        // Every fourth stored value is not finite, the first among the old sliders (index 1).
        const auto stored = [inf] (int i) { return i % 4 == 1 ? (i % 8 == 1 ? inf : std::nanf ("")) : (float) i; };
        juce::MemoryOutputStream out;
        for (int i = 0; i < c.numStored; ++i)
            out.writeFloat (stored (i));

        const auto r = pack.fromBase64 (out.getMemoryBlock().toBase64Encoding());
        const int kept = juce::jmin (c.numStored, SliderPackData::maxNumSliders);
        const int nonFinite = (kept + 2) / 4;
        ASSERT_EQ (pack.getNumSliders(), kept);

        for (int i = 0; i < kept; ++i)
        {
            const float expected = std::isfinite (stored (i)) ? stored (i) : (i < 4 ? 0.1f * (float) i : 0.75f);
            ASSERT_EQ (pack.getValue (i), expected) << i;
        }

        EXPECT_TRUE (r.failed());
        EXPECT_EQ (r.getErrorMessage(), juce::String (c.message) + juce::String (nonFinite) + " values that are not finite numbers keep the old value");
    }
}

TEST (SliderPackData, EveryValueThatEntersIsHeldToTheRange)
{
    // The closed form: min (max (v, start), end), for values set one by one, offered as a list and
    // restored from a stored text; each way says once what it held.
    const double values[] = { -1.0e30, -7.0, -0.5, -0.0, 0.25, 0.5, 0.75, 1.0e-30, 3.0, 7.0, 1.0e30 };
    const juce::Range<double> range (-0.5, 0.75);
    const auto held = [&] (double v) { return (float) juce::jmin (juce::jmax (v, range.getStart()), range.getEnd()); };

    SliderPackData one (nullptr, nullptr), list (nullptr, nullptr), stored (nullptr, nullptr);

    for (auto* p : { &one, &list, &stored })
    {
        p->setRange (range.getStart(), range.getEnd(), 0.01);
        p->setNumSliders (11);
    }

    juce::Array<double> offered;
    juce::MemoryOutputStream floats;
    int numOutside = 0;

    for (int i = 0; i < 11; ++i)
    {
        const auto v = values[i];
        EXPECT_EQ (one.setValue (i, (float) v, juce::dontSendNotification), held (v) != (float) v) << v;
        offered.add (v);
        floats.writeFloat ((float) v);
        numOutside += held (v) != (float) v ? 1 : 0;
    }

    const auto fromList = list.setValuesHeld (offered, offered.size(), "values");
    const auto fromText = stored.fromBase64 (ovra::DataBase64::encode (floats.getMemoryBlock()));

    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (one.getValue (i), held (values[i])) << values[i];
        EXPECT_EQ (list.getValue (i), held (values[i])) << values[i];
        EXPECT_EQ (stored.getValue (i), held ((float) values[i])) << values[i];
    }

    const auto line = juce::String (numOutside) + " values held to the range -0.5 ... 0.75";
    EXPECT_EQ (fromList.getErrorMessage(), line);
    EXPECT_EQ (fromText.getErrorMessage(), line);

    // New sliders take the default held to the range too.
    one.setDefaultValue (9.0);
    one.setNumSliders (12);
    EXPECT_EQ (one.getValue (11), 0.75f);
}

// One reader thread (the audio thread) reads all the time while the message thread edits with
// undo and a second thread (the scripting thread) resizes and restores. Under ThreadSanitizer
// this proves the values are race-free; the checks prove a reader never sees a half-made array.
TEST_F (PackFixture, EditsWithUndoWhileAReaderReadsContinuously)
{
    pack.setNumSliders (16);
    tick();

    std::atomic<bool> stop { false };
    std::atomic<int> badReads { 0 }, reads { 0 };

    std::thread reader ([&] {
        while (! stop)
        {
            const int n = pack.getNumSliders();

            for (int i = 0; i < 16; ++i)
            {
                const float v = pack.getValue (i);

                // Every value ever stored is 1.0 (the default), a step value k / 8 or a restored 0.5.
                if (! (v == 0.0f || v == 1.0f || v == 0.5f || std::abs (v * 8.0f - std::round (v * 8.0f)) < 1e-6f))
                    ++badReads;
            }

            if (n != 8 && n != 16)
                ++badReads;

            ++reads;
        }
    });

    // On a loaded machine the reader may be scheduled late: the writers start only once it reads,
    // and the script keeps writing until the reader has read often enough while it does.
    constexpr int minReadsWhileWriting = 500;
    for (const auto start = juce::Time::getMillisecondCounter(); reads.load() == 0 && juce::Time::getMillisecondCounter() - start < 20000;)
        std::this_thread::yield();

    std::thread script ([&] {
        const auto restored = [] {
            SliderPackData halves (nullptr, nullptr);
            halves.setDefaultValue (0.5);
            halves.setNumSliders (16);
            return halves.toBase64();
        }();

        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        for (int n = 0; (n < 300 || reads.load() < minReadsWhileWriting) && juce::Time::getMillisecondCounter() < deadline; ++n)
        {
            pack.setNumSliders (n % 2 == 0 ? 8 : 16);
            pack.fromBase64 (restored);
            pack.setValue (n % 16, (float) (n % 8) / 8.0f, juce::dontSendNotification);
        }
    });

    for (int step = 0; step < 200; ++step)
    {
        undo.beginNewTransaction();
        pack.setValue (step % 8, (float) (step % 8) / 8.0f, juce::sendNotification, true);
        EXPECT_EQ (tick(), 1);

        if (step % 3 == 0)
        {
            undo.undo();
            EXPECT_EQ (tick(), 1);
        }
    }

    script.join();
    stop = true;
    reader.join();

    EXPECT_EQ (badReads.load(), 0);
    EXPECT_GE (reads.load(), minReadsWhileWriting);
}
} // namespace sliderPackDataTest
