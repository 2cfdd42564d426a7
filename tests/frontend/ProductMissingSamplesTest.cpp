// The embedded product with its sample folder empty: the synth layers play alone and the front end
// says which samples are missing; the plug-in's installer, run in the same instance, brings the
// sampled layers back without a restart.
#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/samples/SampleDataImporter.h"
#include "tests/frontend/SampleInstallerAnswers.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace productMissingSamplesTest
{
using ovra::FrontendProcessor;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int note = 60;

using Answers = ovra::test::SampleInstallerAnswers;

/** Middle C held for half a second, then its release: the render of one note, offline. */
juce::AudioBuffer<float> playNote (FrontendProcessor& p)
{
    const int total = (int) (2.0 * sampleRate);
    juce::AudioBuffer<float> out (2, total);
    for (int pos = 0; pos < total; pos += blockSize)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        juce::MidiBuffer midi;
        if (pos == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (pos == (int) (0.5 * sampleRate) / blockSize * blockSize)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, pos, block, ch, 0, juce::jmin (blockSize, total - pos));
    }
    return out;
}

/** |DFT| of the mono sum of a - b at f over the first 0.8 s, Hann-windowed, in double precision. */
double magnitudeOfDifferenceAt (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, double f)
{
    const int n = (int) (0.8 * sampleRate);
    double re = 0.0, im = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (n - 1));
        double x = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            x += (double) a.getSample (ch, i) - (double) b.getSample (ch, i);
        re += w * x * std::cos (2.0 * juce::MathConstants<double>::pi * f * i / sampleRate);
        im -= w * x * std::sin (2.0 * juce::MathConstants<double>::pi * f * i / sampleRate);
    }
    return std::hypot (re, im);
}

TEST (ProductMissingSamples, TheSynthLayersPlayAloneAndAnInstallationBringsTheSamplersBackWithoutARestart)
{
    const auto archive = ovra::test::binaryDir().getChildFile ("productsamples/Orvenilde3Samples.zt1");
    ASSERT_TRUE (archive.existsAsFile()) << archive.getFullPathName();

    ovra::test::ScopedHome home;
    std::unique_ptr<FrontendProcessor> p (ovra::createFrontendProcessorFromEmbeddedData());
    auto& handler = p->getFrontendHandler();

    // The samplers find no monolith in the (empty) sample folder: the overlay says which one is
    // missing, and the engine is not suspended (the synth layers need no samples).
    EXPECT_FALSE (p->isSuspended());
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return p->getCurrentOverlayMessage().contains (".pfv1"); }, 5000))
        << p->getCurrentOverlayState() << ": " << p->getCurrentOverlayMessage();

    p->setNonRealtime (true);
    p->prepareToPlay (sampleRate, blockSize);
    const auto synthOnly = playNote (*p);
    ASSERT_GT (synthOnly.getMagnitude (0, synthOnly.getNumSamples()), 0.01f) << "the synth layers play alone";
    // The same note again plays nearly the same (a free-running oscillator of the wave layer
    // starts elsewhere): what the sampled layers add later is far more than that difference.
    const auto largestDifference = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return largest;
    };
    const float repeat = largestDifference (playNote (*p), synthOnly);
    std::cout << "the same note again differs by " << repeat << std::endl;
    ASSERT_LT (repeat, 0.02f);

    // The installation, through the installer's own questions, in this instance.
    Answers answers;
    answers.archive = archive;
    const ovra::ModalDialogs::ScopedHandler seam (answers);
    bool finished = false;
    {
        ovra::SampleDataImporter importer (*p);
        importer.onFinished = [&finished] { finished = true; };
        ASSERT_TRUE (importer.startTask());
        ASSERT_TRUE (ovra::test::pumpUntil ([&] { return finished; }, 120000));
        ASSERT_TRUE (importer.getResult().wasOk()) << importer.getResult().getErrorMessage();
    }
    EXPECT_TRUE (answers.titles.contains ("Samples imported")) << answers.titles.joinIntoString (", ");
    EXPECT_TRUE (handler.areSamplesFound());

    // The waiting samplers load their maps on the loading thread; then the same note has them.
    juce::AudioBuffer<float> withSamples;
    bool back = false;
    for (int attempt = 0; attempt < 100 && ! back; ++attempt)
    {
        ovra::test::runMessageLoopFor (20);
        withSamples = playNote (*p);
        back = largestDifference (withSamples, synthOnly) > 0.05f;
    }
    ASSERT_TRUE (back) << "no sampled layer after the installation";

    // What they add is middle C (261.63 Hz), well above the spectrum a quarter tone to either side.
    const double f0 = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    const double at = magnitudeOfDifferenceAt (withSamples, synthOnly, f0);
    for (const double side : { -0.5, 0.5 })
        EXPECT_GT (at, 4.0 * magnitudeOfDifferenceAt (withSamples, synthOnly, f0 * std::pow (2.0, side / 12.0))) << side;
}
} // namespace productMissingSamplesTest
