// Host automation through the built VST 3: a bounce with changes of every host parameter at
// sample positions of their own comes out the same on every run, and each change is heard from
// the block the host sent it with (the control's callback runs there, not some while later on
// another thread).
#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <cmath>
#include <map>
#include <vector>

namespace hostAutomationTest
{
using ovra::testhost::PluginHost;

namespace
{
constexpr double sampleRate = 44100.0;

/** One automation point: from this sample on, the parameter has the value. */
struct Point
{
    int sample;
    const char* parameter;
    float value;
};

// Every value differs from the one before it, so each change alters the sound at once (a filter,
// a shelf, a bypass fade, a layer's level or the reverb's share starts to glide). All fall while
// notes sound.
const std::vector<Point> automation {
    { 11025 + 3, "Tone Colour", 0.9f }, { 13231, "Chorus", 1.0f },      { 15877, "Voicing", 0.5f },
    { 19997, "Space", 0.3f },           { 23153, "Tone Colour", 0.2f }, { 26461, "Voicing", 1.0f },
    { 29989, "Chorus", 0.0f },          { 33077, "Space", 0.8f },       { 36383, "Tone Colour", 0.6f },
    { 39691, "Voicing", 0.0f },         { 43219, "Chorus", 1.0f },      { 46307, "Space", 0.1f },
    { 49613, "Tone Colour", 1.0f },     { 52921, "Voicing", 0.5f },     { 56447, "Chorus", 0.0f },
    { 59537, "Space", 0.6f },           { 62843, "Tone Colour", 0.4f }, { 66151, "Voicing", 1.0f },
    { 69677, "Chorus", 1.0f },          { 72767, "Space", 1.0f },
};

struct Demo
{
    juce::MidiBuffer events;
    int lastEvent = 0;
};

Demo readDemo()
{
    Demo demo;
    juce::String error;
    EXPECT_TRUE (PluginHost::readMidiFile (ovra::test::sourceDir().getChildFile ("frontend/data/demo.mid"), sampleRate,
                                           demo.events, demo.lastEvent, error))
        << error;
    EXPECT_GT (demo.lastEvent, automation.back().sample) << "every change falls while notes sound";
    return demo;
}

juce::AudioProcessorParameter* findParameter (PluginHost& host, const juce::String& name)
{
    for (auto* p : host.getInstance().getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

/** A fresh instance renders numSamples of the demo in blocks of blockSize from a rolling
    transport, as a host bounces: before each block the host sets the points that fall into it
    (the VST 3 hosting passes them with that block), skipping the point at index `left` (-1 for
    none). */
juce::AudioBuffer<float> bounce (const Demo& demo, int blockSize, int numSamples, int left = -1)
{
    juce::String error;
    auto host = PluginHost::load (ovra::test::vst3Bundle(), sampleRate, blockSize, error);

    if (host == nullptr)
    {
        ADD_FAILURE() << error;
        return {};
    }

    std::map<juce::String, juce::AudioProcessorParameter*> parameters;

    for (const auto& p : automation)
    {
        parameters[p.parameter] = findParameter (*host, p.parameter);

        if (parameters[p.parameter] == nullptr)
        {
            ADD_FAILURE() << "no host parameter \"" << p.parameter << "\"";
            return {};
        }
    }

    host->settle (0.5);
    host->setTransportRolling (true);

    juce::AudioBuffer<float> out (2, numSamples);
    juce::MidiBuffer blockEvents;
    size_t next = 0;

    for (int pos = 0; pos < numSamples; pos += blockSize)
    {
        const int n = juce::jmin (blockSize, numSamples - pos);

        for (; next < automation.size() && automation[next].sample < pos + n; ++next)
            if ((int) next != left)
                parameters[automation[next].parameter]->setValue (automation[next].value);

        blockEvents.clear();

        for (const auto meta : demo.events)
            if (meta.samplePosition >= pos && meta.samplePosition < pos + n)
                blockEvents.addEvent (meta.getMessage(), meta.samplePosition - pos);

        const auto block = host->render (blockEvents, n);

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, pos, block, ch, 0, n);
    }

    return out;
}

/** The first sample at which the two renders differ, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < 2; ++ch)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return i;

    return -1;
}
} // namespace

TEST (HostAutomation, ABounceIsTheSameEveryTimeAndEachChangeIsHeardInItsBlock)
{
    const auto demo = readDemo();

    // The engine renders in steps of 8 samples: a block of 1 hands it a change at most one step
    // before the step it starts.
    constexpr int engineStep = 8;

    for (const int blockSize : { 1, 64, 512, 4096 })
    {
        const int length = demo.lastEvent;
        const auto reference = bounce (demo, blockSize, length);
        ASSERT_EQ (reference.getNumSamples(), length);
        ASSERT_GT (reference.getMagnitude (0, length), 0.01f) << "the demo sounds";

        for (int run = 1; run < 20; ++run)
        {
            const auto again = bounce (demo, blockSize, length);
            ASSERT_EQ (firstDifference (reference, again, length), -1) << "block size " << blockSize << ", run " << run;
        }

        for (size_t i = 0; i < automation.size(); ++i)
        {
            // Without the point the render must be the same up to the block the point falls into,
            // and differ from that block on.
            const auto& p = automation[i];
            const int blockStart = p.sample / blockSize * blockSize;
            const int heardBy = blockStart + juce::jmax (blockSize, engineStep) + engineStep;
            const int n = juce::jmin (length, heardBy + blockSize);
            const auto without = bounce (demo, blockSize, n, (int) i);
            const int onset = firstDifference (reference, without, n);

            EXPECT_GE (onset, blockStart) << "block size " << blockSize << ", " << p.parameter << " at " << p.sample;
            EXPECT_LT (onset, heardBy) << "block size " << blockSize << ", " << p.parameter << " at " << p.sample
                                       << " (-1: not heard before sample " << n << ")";
        }
    }
}
TEST (HostAutomation, ValuesSetBeforeTheFirstBlockSoundTheSameAtEveryBlockSize)
{
    // Off their defaults before the song starts: the fades and level glides they start move per
    // sample and the filters' coefficient ramps on a grid of their own, so the block size is not
    // heard, from the first sample to the last.
    const auto demo = readDemo();
    const std::map<juce::String, float> values { { "Tone Colour", 0.8f }, { "Chorus", 1.0f }, { "Voicing", 0.5f }, { "Space", 0.6f } };
    const int length = demo.lastEvent + (int) (1.5 * sampleRate);

    const auto render = [&] (int blockSize)
    {
        juce::String error;
        auto host = PluginHost::load (ovra::test::vst3Bundle(), sampleRate, blockSize, error);

        if (host == nullptr)
        {
            ADD_FAILURE() << error;
            return juce::AudioBuffer<float>();
        }

        for (const auto& [name, value] : values)
            if (auto* p = findParameter (*host, name))
                p->setValue (value);

        host->setTransportRolling (true);
        return host->render (demo.events, length);
    };

    const auto reference = render (512);
    ASSERT_EQ (reference.getNumSamples(), length);

    for (const int blockSize : { 1, 7, 64, 100, 441, 4096 })
    {
        const auto audio = render (blockSize);
        float largest = 0.0f;
        int where = -1;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                if (const float d = std::abs (audio.getSample (ch, i) - reference.getSample (ch, i)); d > largest)
                {
                    largest = d;
                    where = i;
                }

        EXPECT_LE (largest, 1.0e-6f) << "block size " << blockSize << ", at sample " << where;
    }
}
} // namespace hostAutomationTest
