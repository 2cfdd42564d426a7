// The filter bank: the 18 modes, bank replacement, voice selection with the spare filter, and
// the display approximation with its own clamps.

#include "FilterTestHelpers.h"

#include "dsp/filters/FilterBank.h"
#include "dsp/filters/LadderSubType.h"
#include "dsp/filters/MoogFilterSubType.h"
#include "dsp/filters/PhaseAllpassSubType.h"
#include "dsp/filters/RingmodFilterSubType.h"
#include "dsp/filters/SimpleOnePoleSubType.h"
#include "dsp/filters/StateVariableFilterSubType.h"
#include "dsp/filters/StaticBiquadSubType.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ovra
{
namespace
{

using C = juce::IIRCoefficients;

void renderVoice (FilterBank& bank, juce::AudioBuffer<float>& b, int voice)
{
    for (int start = 0; start < b.getNumSamples(); start += 256)
    {
        FilterRenderBlock block (b, start, juce::jmin (256, b.getNumSamples() - start));
        block.voice = voice;
        bank.renderPoly (block);
    }
}

template <class K>
juce::AudioBuffer<float> renderReference (int kernelMode, const juce::AudioBuffer<float>& input, double sampleRate,
                                          double f, double q, double g)
{
    auto out = input;
    MultiChannelFilter<K> filter;
    test::configure (filter, sampleRate, kernelMode, f, q, g, input.getNumChannels());

    for (int start = 0; start < out.getNumSamples(); start += 256)
    {
        FilterRenderBlock block (out, start, juce::jmin (256, out.getNumSamples() - start));
        filter.render (block);
    }

    return out;
}

juce::AudioBuffer<float> renderReferenceForKernel (int kernel, int kernelMode, const juce::AudioBuffer<float>& input,
                                                   double sampleRate, double f, double q, double g)
{
    switch (kernel)
    {
        case FilterModes::MoogKernel:          return renderReference<MoogFilterSubType> (kernelMode, input, sampleRate, f, q, g);
        case FilterModes::LadderKernel:        return renderReference<LadderSubType> (kernelMode, input, sampleRate, f, q, g);
        case FilterModes::StateVariableKernel: return renderReference<StateVariableFilterSubType> (kernelMode, input, sampleRate, f, q, g);
        case FilterModes::BiquadKernel:        return renderReference<StaticBiquadSubType> (kernelMode, input, sampleRate, f, q, g);
        case FilterModes::OnePoleKernel:       return renderReference<SimpleOnePoleSubType> (kernelMode, input, sampleRate, f, q, g);
        case FilterModes::PhaserKernel:        return renderReference<PhaseAllpassSubType> (kernelMode, input, sampleRate, f, q, g);
        case FilterModes::RingModKernel:       return renderReference<RingmodFilterSubType> (kernelMode, input, sampleRate, f, q, g);
        default:                               return input;
    }
}

TEST (FilterBank, NewBankIsAStateVariableLowPass)
{
    FilterBank bank (4);
    EXPECT_EQ (bank.getMode(), FilterModes::StateVariableLP);
    EXPECT_EQ (bank.getBankType(), FilterModes::StateVariableKernel);
    EXPECT_EQ (bank.getBankMode(), 0);
    EXPECT_EQ (bank.getFrequency(), 20000.0);
}

TEST (FilterBank, EveryModeRendersItsKernelAndKernelMode)
{
    struct Case
    {
        int mode, kernel, kernelMode;
    };

    // Modes 11 and 16 have no kernel and keep the filters of the mode before (mode 0 here).
    const Case cases[] = { { 0, 4, 0 },  { 1, 4, 1 },  { 2, 4, 2 },  { 3, 4, 3 },  { 4, 4, 4 },  { 5, 4, 5 },
                           { 6, 2, 0 },  { 7, 2, 1 },  { 8, 0, 0 },  { 9, 5, 0 },  { 10, 5, 1 }, { 11, 4, 0 },
                           { 12, 2, 3 }, { 13, 2, 2 }, { 14, 6, 0 }, { 15, 1, 0 }, { 16, 4, 0 }, { 17, 7, 0 } };

    const auto input = test::makeNoise (2, 2048);

    for (const auto& c : cases)
    {
        FilterBank bank (8);
        bank.setMode (c.mode == 0 ? 1 : 0);
        bank.setMode (c.mode);
        bank.setFrequency (1200.0);
        bank.setQ (3.0);
        bank.setGain (2.0f);
        bank.setSampleRate (48000.0);

        EXPECT_EQ (bank.getMode(), c.mode);
        EXPECT_EQ (bank.getBankType(), c.kernel) << "mode " << c.mode;
        EXPECT_EQ (bank.getBankMode(), c.kernelMode) << "mode " << c.mode;

        auto out = input;
        renderVoice (bank, out, 3);
        const auto reference = renderReferenceForKernel (c.kernel, c.kernelMode, input, 48000.0, 1200.0, 3.0, 2.0);
        EXPECT_TRUE (test::buffersBitEqual (out, reference)) << "mode " << c.mode;
    }
}

TEST (FilterBank, ModeChangesReplaceTheBankOnlyWhenKernelOrKernelModeDiffers)
{
    FilterBank bank (2);
    bank.setMode (0);
    bank.setMode (1);
    EXPECT_EQ (bank.getBankType(), FilterModes::BiquadKernel);
    EXPECT_EQ (bank.getBankMode(), 1);

    // Ring the filter, then set the same mode again: the state (and so the tail) survives.
    auto noise = test::makeNoise (1, 512);
    renderVoice (bank, noise, 0);
    bank.setMode (1);
    juce::AudioBuffer<float> silence (1, 64);
    silence.clear();
    renderVoice (bank, silence, 0);
    EXPECT_GT (silence.getMagnitude (0, 0, 64), 0.0f);

    // Mode 11 keeps the filters but the display follows it.
    bank.setMode (FilterModes::LowPass);
    bank.setMode (FilterModes::StateVariablePeak);
    EXPECT_EQ (bank.getBankType(), FilterModes::BiquadKernel);
    EXPECT_EQ (bank.getBankMode(), 0);
    EXPECT_TRUE (test::coefficientsEqual (bank.getCurrentCoefficients(),
                                          C::makePeakFilter (44100.0, 20000.0, 1.0, 1.0f)));

    bank.setMode (42);
    EXPECT_EQ (bank.getMode(), 42);
    EXPECT_EQ (bank.getBankType(), FilterModes::BiquadKernel) << "an unknown mode keeps the filters";

    bank.setType (3, 0);
    EXPECT_EQ (bank.getBankType(), FilterModes::BiquadKernel) << "kernel number 3 has no kernel";
}

TEST (FilterBank, VoiceCountsAndTheSpareFilter)
{
    struct Case
    {
        int voices, inUse;
        bool poly;
    };

    for (const auto& c : { Case { 1, 1, false }, Case { 2, 2, true }, Case { 300, 256, true }, Case { 0, 0, true },
                           Case { -5, 0, true } })
    {
        FilterBank bank (c.voices);
        EXPECT_EQ (bank.getNumFiltersInUse(), c.inUse) << c.voices;
        EXPECT_EQ (bank.isPolyphonic(), c.poly) << c.voices;
    }

    // Voices -1 and 2 of a two-voice bank share the spare filter: the tail of one is heard in the
    // other. Voices 0 and 1 have filters of their own.
    FilterBank bank (2);
    bank.setMode (FilterModes::MoogLP);
    bank.setFrequency (500.0);
    bank.setSampleRate (44100.0);

    auto loud = test::makeNoise (1, 512);
    juce::AudioBuffer<float> silence (1, 64);

    renderVoice (bank, loud, -1);
    silence.clear();
    renderVoice (bank, silence, 2);
    EXPECT_GT (silence.getMagnitude (0, 0, 64), 0.0f);

    loud = test::makeNoise (1, 512);
    renderVoice (bank, loud, 0);
    silence.clear();
    renderVoice (bank, silence, 1);
    EXPECT_EQ (silence.getMagnitude (0, 0, 64), 0.0f);
}

TEST (FilterBank, VoicesOutsideTheCountAreFilteredWithTheBanksParameters)
{
    // Every mode: the spare filter is prepared like the real voices, so voice -1 sounds like a
    // fresh voice 0 (no filter with coefficients that were never set).
    for (int mode = 0; mode < FilterModes::numModes; ++mode)
    {
        for (int voices : { 0, 3 })
        {
            FilterBank bank (voices);
            bank.setMode (mode);
            bank.setFrequency (900.0);
            bank.setQ (2.0);
            bank.setSampleRate (44100.0);

            const auto input = test::makeNoise (2, 1024);
            auto spare = input;
            renderVoice (bank, spare, -1);

            FilterBank fresh (4);
            fresh.setMode (mode);
            fresh.setFrequency (900.0);
            fresh.setQ (2.0);
            fresh.setSampleRate (44100.0);
            auto voice = input;
            renderVoice (fresh, voice, 0);

            EXPECT_TRUE (test::buffersBitEqual (spare, voice)) << "mode " << mode << " voices " << voices;
        }
    }
}

TEST (FilterBank, ModeChangeAfterSampleRateBuildsFiltersForThatRate)
{
    FilterBank bank (1);
    bank.setFrequency (3000.0);
    bank.setSampleRate (48000.0);
    bank.setMode (FilterModes::LowPass);

    const auto input = test::makeNoise (2, 1024);
    auto out = input;

    for (int start = 0; start < 1024; start += 256)
    {
        FilterRenderBlock block (out, start, 256);
        bank.renderMono (block);
    }

    EXPECT_TRUE (test::buffersBitEqual (out, renderReference<StaticBiquadSubType> (0, input, 48000.0, 3000.0, 1.0, 1.0)));
}

TEST (FilterBank, DisplayFollowsModulationOfTheDisplayVoice)
{
    FilterBank bank (4);
    bank.setMode (FilterModes::Peak);
    bank.setFrequency (1000.0);
    bank.setQ (2.0);
    bank.setGain (2.0f);
    bank.setDisplayModulation (0.5f, 2.0f);
    EXPECT_TRUE (test::coefficientsEqual (bank.getCurrentCoefficients(),
                                          C::makePeakFilter (44100.0, 500.0, 2.0, 4.0f)));
}

TEST (FilterBank, ApproximateCoefficientsFollowTheClampTable)
{
    const auto lp = [] (double sr, double f) { return C::makeLowPass (sr, f); };

    struct Case
    {
        const char* what;
        C actual, expected;
    };

    const Case cases[] = {
        { "rate 0 is 44100", FilterBank::getApproximateCoefficients (0, 1000.0, 1.0, 1.0f, 0.0), lp (44100.0, 1000.0) },
        { "frequency 10 is 20", FilterBank::getApproximateCoefficients (0, 10.0, 1.0, 1.0f, 44100.0), lp (44100.0, 20.0) },
        { "frequency 30000 is 22050", FilterBank::getApproximateCoefficients (0, 30000.0, 1.0, 1.0f, 44100.0),
          lp (44100.0, 22050.0) },
        { "q 9 is 8", FilterBank::getApproximateCoefficients (1, 1000.0, 9.0, 1.0f, 44100.0),
          C::makeHighPass (44100.0, 1000.0, 8.0) },
        { "q 0.1 is 0.3", FilterBank::getApproximateCoefficients (13, 1000.0, 0.1, 1.0f, 44100.0),
          C::makeBandPass (44100.0, 1000.0, 0.3) },
        { "gain 100 is 32", FilterBank::getApproximateCoefficients (4, 1000.0, 1.0, 100.0f, 44100.0),
          C::makePeakFilter (44100.0, 1000.0, 1.0, 32.0f) },
        { "gain 0 is 0.01", FilterBank::getApproximateCoefficients (2, 1000.0, 1.0, 0.0f, 44100.0),
          C::makeLowShelf (44100.0, 1000.0, 1.0, 0.01f) },
        { "mode 5 is the low-pass with 3 q", FilterBank::getApproximateCoefficients (5, 1000.0, 2.0, 1.0f, 44100.0),
          C::makeLowPass (44100.0, 1000.0, 6.0) },
        { "mode 15 is mode 5 with 2 q", FilterBank::getApproximateCoefficients (15, 1000.0, 2.0, 1.0f, 44100.0),
          FilterBank::getApproximateCoefficients (5, 1000.0, 4.0, 1.0f, 44100.0) },
        { "mode 15 doubles q after the clamp", FilterBank::getApproximateCoefficients (15, 1000.0, 9.0, 1.0f, 44100.0),
          C::makeLowPass (44100.0, 1000.0, 48.0) },
        { "mode 16 doubles q after the clamp", FilterBank::getApproximateCoefficients (16, 1000.0, 9.0, 1.0f, 44100.0),
          C::makeHighPass (44100.0, 1000.0, 16.0) },
        { "mode 9 ignores q", FilterBank::getApproximateCoefficients (9, 1000.0, 5.0, 1.0f, 44100.0), lp (44100.0, 1000.0) },
        { "mode 10 ignores q", FilterBank::getApproximateCoefficients (10, 1000.0, 5.0, 1.0f, 44100.0),
          C::makeHighPass (44100.0, 1000.0) },
        { "mode 12 is a notch", FilterBank::getApproximateCoefficients (12, 1000.0, 2.0, 1.0f, 44100.0),
          C::makeNotchFilter (44100.0, 1000.0, 2.0) },
        { "mode 17 is an all-pass", FilterBank::getApproximateCoefficients (17, 1000.0, 2.0, 1.0f, 44100.0),
          C::makeAllPass (44100.0, 1000.0, 2.0) },
        { "mode 18 is all zeros", FilterBank::getApproximateCoefficients (18, 1000.0, 1.0, 1.0f, 44100.0), C() },
    };

    for (const auto& c : cases)
    {
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR (c.actual.coefficients[i], c.expected.coefficients[i], 1e-6f) << c.what << " [" << i << "]";
    }

    const auto zeros = FilterBank::getApproximateCoefficients (-1, 1000.0, 1.0, 1.0f, 44100.0);
    for (float v : zeros.coefficients)
        EXPECT_EQ (v, 0.0f);
}

TEST (FilterBank, ParameterAndModeChangesRaceFreeWithRendering)
{
    FilterBank bank (16);
    bank.setSampleRate (44100.0);
    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> b (2, 64);
                           int voice = 0;

                           while (running.load())
                           {
                               for (int c = 0; c < 2; ++c)
                                   juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.25f, 64);

                               FilterRenderBlock block (b, 0, 64);
                               block.voice = voice++ % 20;
                               bank.renderPoly (block);
                               bank.resetVoice (voice % 16);

                               if (! std::isfinite (b.getSample (0, 63)))
                                   finite = false;
                           }
                       });

    for (int i = 0; i < 300; ++i)
    {
        bank.setMode (i % FilterModes::numModes);
        bank.setFrequency (200.0 + 50.0 * (i % 100));
        bank.setQ (0.5 + (i % 9));
        bank.setGain (0.5f + (float) (i % 4));
        (void) bank.getCurrentCoefficients();
    }

    running = false;
    audio.join();
    EXPECT_TRUE (finite.load());
}

} // namespace
} // namespace ovra
