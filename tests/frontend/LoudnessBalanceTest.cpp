// The voicings and the chorus change the colour of the sound, not its loudness: the demo rendered
// through the built VST 3 with each of them stays within 1 LU of the defaults.
#include <gtest/gtest.h>

#include "tests/frontend/ProductRenders.h"

#include <iostream>

namespace loudnessBalanceTest
{
using namespace ovra::test::productRenders;

TEST (LoudnessBalance, TheMeasureGivesTheLevelsOfTheStandardsSine)
{
    // BS.1770: a full-scale 997 Hz sine on one channel measures -3.01 LUFS; the level follows the
    // amplitude, and a second channel with the same signal adds 3 dB.
    juce::AudioBuffer<float> audio (2, 10 * 48000);
    audio.clear();

    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / 48000.0)));

    EXPECT_NEAR (integratedLoudness (audio, 0, audio.getNumSamples(), 48000.0), -3.01 - 20.0, 0.05);
    audio.copyFrom (1, 0, audio, 0, 0, audio.getNumSamples());
    EXPECT_NEAR (integratedLoudness (audio, 0, audio.getNumSamples(), 48000.0), -20.0, 0.05);

    // Silence around the tone is gated away; the blocks that straddle its edges pull the figure
    // down a little.
    juce::AudioBuffer<float> padded (2, 30 * 48000);
    padded.clear();
    padded.copyFrom (0, 10 * 48000, audio, 0, 0, audio.getNumSamples());
    padded.copyFrom (1, 10 * 48000, audio, 1, 0, audio.getNumSamples());
    EXPECT_NEAR (integratedLoudness (padded, 0, padded.getNumSamples(), 48000.0), -20.0, 0.2);
}

TEST (LoudnessBalance, EachVoicingAndTheChorusKeepTheLoudnessOfTheDefaults)
{
    struct Case
    {
        const char* name;
        std::map<juce::String, float> parameters; // host values
        std::map<juce::String, double> controls;  // the interface values they give
    };

    const Case cases[] = {
        { "Warm (the defaults)", {}, {} },
        { "Bright", { { "Voicing", 0.5f } }, { { "Voicing", 2.0 } } },
        { "Wide", { { "Voicing", 1.0f } }, { { "Voicing", 3.0 } } },
        { "Warm with the chorus", { { "Chorus", 1.0f } }, { { "Chorus", 1.0 } } },
        { "Bright with the chorus", { { "Voicing", 0.5f }, { "Chorus", 1.0f } }, { { "Voicing", 2.0 }, { "Chorus", 1.0 } } },
        { "Wide with the chorus", { { "Voicing", 1.0f }, { "Chorus", 1.0f } }, { { "Voicing", 3.0 }, { "Chorus", 1.0 } } },
    };

    // A home without the product's samples: the synth layers alone, whose levels the voicings
    // and the chorus change (the sampled layers would only dilute the differences).
    ovra::test::ScopedHome home;
    const auto demo = readDemo();
    std::vector<double> levels;

    for (const auto& c : cases)
    {
        auto host = loadProduct();
        ASSERT_NE (host, nullptr);

        for (const auto& [name, value] : c.parameters)
        {
            auto* parameter = findParameter (*host, name);
            ASSERT_NE (parameter, nullptr) << name;
            parameter->setValueNotifyingHost (value);
        }

        ASSERT_TRUE (waitForControls (*host, c.controls)) << c.name;
        host->settle (0.5);
        host->setTransportRolling (true);
        const auto audio = host->render (demo.events, demoSamples);
        levels.push_back (integratedLoudness (audio, 0, juce::jmin (audio.getNumSamples(), demo.lastEvent + (int) sampleRate)));
        std::cout << c.name << ": " << levels.back() << " LUFS" << std::endl;
    }

    ASSERT_GT (levels.front(), -40.0) << "the defaults play";

    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_NEAR (levels[i], levels.front(), 1.0) << cases[i].name << " against " << cases[0].name;
}
} // namespace loudnessBalanceTest
