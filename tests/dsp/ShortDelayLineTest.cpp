// The 2048-sample delay line without a lock, as the per-voice lines of a polyphonic node use it,
// against a model of its steps (plain write and read, the crossfading read, a waiting change
// started when the running crossfade ends), driven through the per-voice updates the nodes hand
// it: delays in seconds and samples with their limit, waiting and replaced changes, a fade length
// lowered below the running counter, clear.
#include <gtest/gtest.h>

#include "dsp/blocks/DelayLine.h"
#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <memory>
#include <vector>

namespace ShortDelayLineTest
{
using Line = ovra::DelayLine<2048, juce::DummyCriticalSection>;
namespace voice = vennet::voice;

/** The line's steps written out plainly. */
struct Model
{
    static constexpr int mask = 2047;

    void setDelay (int d, int fade)
    {
        fadeLength = fade;
        d = std::min (d, 2047);

        if (fadeLength > 0 && counter > 0)
        {
            pending = d;
            waiting = true;
            return;
        }

        start (d);
    }

    void start (int d)
    {
        previous = read;
        delay = d;
        read = (write - d) & mask;
        counter = 0;
        waiting = false;
    }

    float process (float x)
    {
        if (counter >= 0 && counter >= fadeLength)
            end();

        buffer[(size_t) write] = x;

        if (fadeLength == 0 || counter < 0)
        {
            const float y = buffer[(size_t) read];
            write = (write + 1) & mask;
            read = (read + 1) & mask;
            return y;
        }

        const float t = (float) counter / (float) fadeLength;
        const float y = (1.0f - t) * buffer[(size_t) previous] + t * buffer[(size_t) read];
        write = (write + 1) & mask;
        read = (read + 1) & mask;
        previous = (previous + 1) & mask;

        if (++counter >= fadeLength)
            end();

        return y;
    }

    void end()
    {
        counter = -1;

        if (waiting)
            start (pending);
    }

    std::vector<float> buffer = std::vector<float> (2048, 0.0f);
    int delay = 0, pending = 0, read = 0, previous = 0, write = 0, counter = -1, fadeLength = 1024;
    bool waiting = false;
};

float input (int i)
{
    return (float) ((i % 97) + 1) * 0.01f;
}

TEST (ShortDelayLine, StartsAsBuiltAndDelaysInSecondsAndSamplesStopAt2047)
{
    auto line = std::make_unique<Line>();
    EXPECT_EQ (line->getFadeTimeSamples(), 1024);
    EXPECT_EQ (line->getDelayTimeSamples(), 0);
    EXPECT_EQ (line->getSampleRate(), 44100.0);
    EXPECT_FALSE (line->isFading());

    voice::PrepareLine { 44100.0 }(*line);
    EXPECT_EQ (line->getFadeTimeSamples(), 0);

    struct Case
    {
        double seconds;
        int samples;
    };

    for (const auto& k : { Case { 0.02, 882 }, Case { 0.05, 2047 }, Case { 0.0, 0 } })
    {
        voice::SetLineDelay { k.seconds, 0 }(*line);
        EXPECT_EQ (line->getDelayTimeSamples(), k.samples) << k.seconds << " s";
    }

    line->setDelayTimeSamples (3000);
    EXPECT_EQ (line->getDelayTimeSamples(), 2047);

    // Without a fade the new position is read from the next sample on: an impulse comes out 2047
    // samples later.
    line->clear();
    std::vector<float> y;

    for (int i = 0; i < 2100; ++i)
        y.push_back (line->processSample (i == 0 ? 1.0f : 0.0f));

    for (int i = 0; i < 2100; ++i)
        ASSERT_EQ (y[(size_t) i], i == 2047 ? 1.0f : 0.0f) << i;
}

TEST (ShortDelayLine, ChangesDuringACrossfadeWaitAreReplacedAndStartWhenItEnds)
{
    struct Step
    {
        int at;          ///< the sample before which the change is made
        int delay;       ///< -1: no change
        int fadeLength;
    };

    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        int finalDelay;
    };

    const Case cases[] = {
        { "a change during a fade waits for its end", { { 0, 100, 32 }, { 10, 300, 32 } }, 300 },
        { "a second waiting change replaces the first", { { 0, 100, 32 }, { 10, 300, 32 }, { 20, 50, 32 } }, 50 },
        { "a change to 0 waits like any other", { { 0, 100, 32 }, { 10, 300, 32 }, { 20, 0, 32 } }, 0 },
        { "a change before the first faded sample starts at once", { { 0, 100, 32 }, { 0, 200, 32 } }, 200 },
        { "a fade length lowered below the counter ends the fade at the next sample",
          { { 0, 100, 64 }, { 40, 300, 16 } }, 300 },
        { "a fade length of 0 jumps", { { 0, 100, 0 }, { 5, 7, 0 } }, 7 },
    };

    for (const auto& k : cases)
    {
        auto line = std::make_unique<Line>();
        Model m;

        // A filled line, so every read position holds something to tell it by.
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ (line->processSample (input (i)), m.process (input (i)));

        size_t next = 0;

        for (int i = 0; i < 600; ++i)
        {
            while (next < k.steps.size() && k.steps[next].at == i)
            {
                const auto& s = k.steps[next++];

                if (s.delay == 0)
                    voice::SetLineDelayToZero { s.fadeLength }(*line);
                else
                    voice::SetLineDelay { s.delay / 44100.0 + 1.0e-9, s.fadeLength }(*line);

                m.setDelay (s.delay, s.fadeLength);
            }

            ASSERT_NEAR (line->processSample (input (i)), m.process (input (i)), 1e-6) << k.what << ", sample " << i;
        }

        EXPECT_EQ (line->getDelayTimeSamples(), k.finalDelay) << k.what;
        EXPECT_FALSE (line->isFading()) << k.what;
    }

    // The block form takes the same steps.
    auto a = std::make_unique<Line>();
    auto b = std::make_unique<Line>();
    std::vector<float> x (700), y (700);

    for (int i = 0; i < 700; ++i)
        x[(size_t) i] = input (i);

    for (auto* l : { a.get(), b.get() })
        voice::SetLineDelay { 100 / 44100.0 + 1.0e-9, 32 }(*l);

    for (int i = 0; i < 700; ++i)
    {
        if (i == 10)
            b->setDelayTimeSamples (300);

        y[(size_t) i] = b->processSample (x[(size_t) i]);
    }

    a->processBlock (x.data(), 10);
    a->setDelayTimeSamples (300);
    a->processBlock (x.data() + 10, 690);

    for (int i = 0; i < 700; ++i)
        ASSERT_EQ (x[(size_t) i], y[(size_t) i]) << i;
}

TEST (ShortDelayLine, ClearAfterADelayOfDGivesDSilentOutputs)
{
    for (const int d : { 1, 100, 2047 })
    {
        auto line = std::make_unique<Line>();
        voice::PrepareLine { 44100.0 }(*line);
        line->setDelayTimeSamples (d);

        for (int i = 0; i < 5000; ++i)
            line->processSample (1.0f);

        voice::ClearLine {}(*line);

        for (int i = 0; i < d; ++i)
            ASSERT_EQ (line->processSample (0.5f + (float) i), 0.0f) << "delay " << d << ", " << i;

        EXPECT_EQ (line->processSample (0.0f), 0.5f) << "then the first sample written after the clear";
    }
}
} // namespace ShortDelayLineTest
