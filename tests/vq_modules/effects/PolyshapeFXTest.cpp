// The polyphonic waveshaper: its shaper table and curves, the per-voice render (drive, bias,
// scaling, DC filter, oversampling), state and allocation-free rendering.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_modules/effects/PolyshapeFX.h"
#include "vq_modules/modulators/voicestart/VelocityModulator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace PolyshapeFXTest
{

using namespace ovra;
using namespace ovra::test;

void set (PolyshapeFX& fx, int index, float value) { fx.setAttribute (index, value, juce::dontSendNotification); }

// The note number doubles as the event id, so voices started on different notes also carry
// different ids.
OvraEvent noteOn (int note, int velocity)
{
    OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) note, (juce::uint8) velocity, 1);
    e.setEventId ((juce::uint16) note);
    return e;
}

/** A voice of constant input rendered through the effect in 64-sample blocks. */
std::vector<float> renderVoice (PolyshapeFX& fx, int voice, float input, int numSamples, int channel = 0)
{
    // Output grows by whole blocks: a request for 100 samples would give 128. The callers here
    // pass multiples of 64.
    juce::AudioSampleBuffer buffer (2, 64);
    std::vector<float> out;

    for (int done = 0; done < numSamples; done += 64)
    {
        // The effect renders in place, so both channels are refilled for each block. Without this
        // the second block would shape the output of the first instead of the constant input.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), input, 64);
        fx.renderVoice (voice, buffer, 0, 64);
        out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + 64);
    }

    return out;
}

struct Fixture
{
    // The voice count passed here also decides how many oversamplers the effect has, which the
    // oversampling test relies on.
    explicit Fixture (int voices = 8) : fx (&mc, "fx", voices)
    {
        fx.prepareToPlay (44100.0, 512);
    }

    // Voice n plays note 60 + n. The modulation chains get the note-on before the voice starts,
    // and both calls take the same event, so velocity and event id agree. The fixture's
    // constructor has already prepared the effect by then.
    void start (int voice, int velocity = 100)
    {
        const auto e = noteOn (60 + voice, velocity);
        fx.handleEventForChains (e);
        fx.startVoice (voice, e);
    }

    // Declared before the effect because the effect is constructed with its address; members are
    // destroyed in reverse order, so the controller also outlives the effect.
    TestMainController mc;
    PolyshapeFX fx;
};

TEST (PolyshapeFX, TheTableNamesItsSlotsAndTheTableShapersMapTheirRanges)
{
    Fixture f;
    const auto& names = f.fx.getShapeNames();
    ASSERT_EQ (names.size(), 36);

    const std::map<int, const char*> named = { { 1, "Linear" },      { 2, "Atan" },        { 4, "Sin" },
                                               { 5, "Asinh" },       { 9, "TanCos" },      { 10, "Chebichev1" },
                                               { 11, "Chebichev2" }, { 12, "Chebichev3" }, { 32, "Curve" },
                                               { 33, "Asymetrical Curve" } };

    for (int i = 0; i < 36; ++i)
    {
        const auto it = named.find (i);
        EXPECT_EQ (names[i], it != named.end() ? it->second : "unused") << i;
    }

    // 5042 is 64x^7 - 112x^5 + 56x^3 - 7x at x = 2: 8192 - 3584 + 448 - 14. The shaper therefore
    // doesn't clip input beyond 1. Both Chebichev results are exactly representable as floats,
    // which is why they can be compared without a tolerance.
    EXPECT_EQ (f.fx.getShaper (12)->getSingleValue (2.0f), 5042.0f);
    EXPECT_EQ (f.fx.getShaper (10)->getSingleValue (1.0f), -0.6875f);
    EXPECT_EQ (f.fx.getShaper (3)->getSingleValue (0.9f), 0.9f); // no Tanh here

    // Curve: 511/512 already reads the last entry; 0 gives 0 whatever the first entry.
    auto* curve = f.fx.getTable (0);
    // The first entry is lifted to 0.3 so that the check at 0 means something: a plain lookup
    // there would return 0.3, while the shaper has to return 0.
    curve->setTablePoint (0, 0.0f, 0.3f, 0.5f);
    curve->setTablePoint (1, 1.0f, 0.7f, 0.5f);
    const float last = curve->getReadPointer()[511];
    auto* sym = f.fx.getShaper (PolyshapeFX::curveSlot);

    struct Case { float x, expected; };
    // The entry read is the magnitude times 512, held at 511, and the sign is put back afterwards.
    // So 0.9999 gives 511.9 and reads entry 511, and -510/512 reads entry 510 and negates it.
    const Case symmetric[] = { { 0.0f, 0.0f }, { 511.0f / 512.0f, last }, { 0.9999f, last }, { 3.0f, last },
                               { -511.0f / 512.0f, -last }, { -510.0f / 512.0f, -curve->getReadPointer()[510] } };
    for (const auto& c : symmetric)
        EXPECT_NEAR (sym->getSingleValue (c.x), c.expected, 1.0e-5f) << c.x;

    // Asymetrical Curve: -1 and below read entry 0, 1 - 1/256 and above entry 511.
    auto* asymTable = f.fx.getTable (1);
    asymTable->setTablePoint (0, 0.0f, 0.1f, 0.5f);
    asymTable->setTablePoint (1, 1.0f, 0.9f, 0.5f);
    const float* t = asymTable->getReadPointer();
    auto* asym = f.fx.getShaper (PolyshapeFX::asymmetricalSlot);
    // Here the whole range -1 to 1 is spread over the table: entry (x + 1) * 256, held to 0 to
    // 511, so 0 reads entry 256. The times 2 minus 1 turns table values of 0 to 1 into a bipolar
    // output, so a first entry of 0.1 comes out as -0.8.
    const Case asymmetric[] = { { -1.0f, t[0] * 2 - 1 }, { -5.0f, t[0] * 2 - 1 }, { 1.0f - 1.0f / 256.0f, t[511] * 2 - 1 },
                                { 2.0f, t[511] * 2 - 1 }, { 0.0f, t[256] * 2 - 1 } };
    for (const auto& c : asymmetric)
        EXPECT_NEAR (asym->getSingleValue (c.x), c.expected, 1.0e-5f) << c.x;
}

// The divisor 1.03162 is g * 0.03162 + 1 with a drive gain g of 1 at 0 dB. An input of 0.5 gives
// about 0.4847 without bias and 0.727 with a bias of 0.25.
TEST (PolyshapeFX, LinearAtZeroDecibelsScalesByTheFixedDivisorAndFiltersABias)
{
    struct Case { float bias; };

    for (float bias : { 0.0f, 0.25f })
    {
        Fixture f;
        set (f.fx, PolyshapeFX::Bias, bias);
        f.start (0);
        // 12800 samples are about 0.29 s. A 20 Hz high pass has a time constant near 8 ms, or 351
        // samples, so any DC it filters is long gone by the last sample.
        const auto out = renderVoice (f.fx, 0, 0.5f, 64 * 200);

        // The first sample, before the 20 Hz high pass has moved far; DC decays when there is a bias.
        EXPECT_NEAR (out[0], (0.5f + bias) / 1.03162f, 3.0e-3f * out[0]) << bias;

        // With no bias the constant is still there at the end, which shows that the high pass
        // doesn't run in that case. With a bias it runs and takes out the input's own DC as well.
        if (bias == 0.0f)
            EXPECT_NEAR (out.back(), 0.5f / 1.03162f, 1.0e-6f);
        else
            EXPECT_LT (std::abs (out.back()), 0.05f);
    }
}

TEST (PolyshapeFX, DriveAndBiasOrderPerMode)
{
    struct Case { int mode; float driveDb, bias, input; };
    // Modes 2 and 5 add the bias before the drive gain, modes 4 and 9 after it. With 6 dB (g =
    // 1.995), bias 0.1 and input 0.3 the shaper sees (0.3 + 0.1) * g = 0.798 in mode 2, but 0.3 *
    // g + 0.1 = 0.699 in mode 4.
    const Case cases[] = { { 2, 6.0f, 0.1f, 0.3f }, { 4, 6.0f, 0.1f, 0.3f }, { 9, 12.0f, -0.2f, 0.4f }, { 5, -3.0f, 0.3f, -0.2f } };

    for (const auto& c : cases)
    {
        Fixture f;
        set (f.fx, PolyshapeFX::Mode, (float) c.mode);
        set (f.fx, PolyshapeFX::Drive, c.driveDb);
        set (f.fx, PolyshapeFX::Bias, c.bias);
        f.start (0);
        const auto out = renderVoice (f.fx, 0, c.input, 64);

        const float g = std::pow (10.0f, c.driveDb / 20.0f);
        const bool afterDrive = c.mode == 4 || c.mode == 9;
        const float x = afterDrive ? c.input * g + c.bias : (c.input + c.bias) * g;
        // The curve value comes from the effect's own shaper, so this test covers the order of
        // drive, bias and divisor and not the curve formulas. In the first case atan (0.798) =
        // 0.674 is divided by 1.063, giving about 0.634.
        const float expected = f.fx.getShaper (c.mode)->getSingleValue (x) / (g * 0.03162f + 1.0f);
        EXPECT_NEAR (out[0], expected, 4.0e-3f * std::abs (expected)) << c.mode; // the DC filter has barely moved
    }

    // -100 dB silences the voice; a new effect reads 0 dB but its default is 1.
    Fixture f;
    EXPECT_EQ (f.fx.getAttribute (PolyshapeFX::Drive), 0.0f);
    EXPECT_EQ (f.fx.getDefaultValue (PolyshapeFX::Drive), 1.0f);
    // -100 dB has to mean a gain of exactly zero. The plain power formula would give 0.00001 and
    // leave a tiny signal, which the exact comparison below would catch.
    set (f.fx, PolyshapeFX::Drive, -100.0f);
    EXPECT_EQ (f.fx.getAttribute (PolyshapeFX::Drive), -100.0f);
    f.start (0);
    EXPECT_EQ (renderVoice (f.fx, 0, 0.5f, 64)[10], 0.0f);

    // The table has slots 0 to 35, so 36 is the first index past its end. Modes outside the table
    // fall back to 1, the linear shaper, and read back as 1.
    for (float m : { 36.0f, -2.0f, 1000.0f })
    {
        set (f.fx, PolyshapeFX::Mode, m);
        EXPECT_EQ (f.fx.getAttribute (PolyshapeFX::Mode), 1.0f) << m;
    }
}

TEST (PolyshapeFX, TheAsymmetricalCurveAlwaysRunsTheDcFilter)
{
    Fixture f;
    set (f.fx, PolyshapeFX::Mode, 33.0f); // the default curve maps x to x / 2 + 0.5 ... * 2 - 1 = x
    f.start (0);
    // The bias is left at 0 here. In linear mode that would let the constant through, so the decay
    // over these 19200 samples shows that this mode turns the filter on by itself.
    const auto out = renderVoice (f.fx, 0, 0.5f, 64 * 300);
    EXPECT_LT (std::abs (out.back()), 0.05f);
}

TEST (PolyshapeFX, AVelocityModulatorDrivesTwoSimultaneousNotesDifferently)
{
    Fixture f;
    set (f.fx, PolyshapeFX::Drive, 20.0f);
    set (f.fx, PolyshapeFX::Mode, 2.0f);
    auto* chain = dynamic_cast<ModulatorChain*> (f.fx.getChildProcessor (PolyshapeFX::DriveModulation));
    ASSERT_NE (chain, nullptr);
    EXPECT_EQ (chain->getId(), "Drive Modulation");
    chain->getHandler()->add (new VelocityModulator (&f.mc, "vel", 8, Modulation::Mode::Gain), nullptr);
    // The fixture prepared the effect before the modulator was in the chain, so it is prepared
    // again with the modulator in place, and before any voice starts.
    f.fx.prepareToPlay (44100.0, 512);

    // Both voices are started before either is rendered. If the modulation were shared and not
    // kept per voice, the second note-on would overwrite the first and both would sound alike.
    f.start (0, 127);
    f.start (1, 20);
    const auto loud = renderVoice (f.fx, 0, 0.2f, 64);
    const auto soft = renderVoice (f.fx, 1, 0.2f, 64);
    EXPECT_GT (std::abs (loud[5] - soft[5]), 0.05f);
    EXPECT_GT (loud[5], soft[5]);
}

TEST (PolyshapeFX, OversamplingDelaysTheVoiceAndVoicesBeyondTheOversamplersStillRender)
{
    // Two voices give two oversamplers, so voice 5 further down has none of its own.
    Fixture f (2);
    set (f.fx, PolyshapeFX::Oversampling, 1.0f);
    EXPECT_EQ (f.fx.getNumOversamplers(), 2);
    EXPECT_GT (f.fx.getOversamplingLatency(), 0.0f);

    f.start (0);
    const auto shaped = renderVoice (f.fx, 0, 0.5f, 256);
    // After 256 samples the oversampled voice has settled at the same level as the plain one, 0.5
    // / 1.03162 or about 0.485.
    EXPECT_NEAR (shaped.back(), 0.5f / 1.03162f, 1.0e-3f);
    EXPECT_LT (std::abs (shaped[0]), 0.1f); // the oversampler's latency

    f.start (5); // beyond the two oversamplers: shaped at the plain rate
    // No oversampler means no latency: the very first sample is already at full level, unlike the
    // first sample of voice 0.
    const auto plain = renderVoice (f.fx, 5, 0.5f, 64);
    EXPECT_NEAR (plain[0], 0.5f / 1.03162f, 1.0e-5f);

    // Voice 256 and above is left alone.
    juce::AudioSampleBuffer buffer (2, 64);
    buffer.clear();
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.7f, 64);
    // The effect stage is called directly with the out-of-range voice. If it were shaped, the 0.7
    // would come out as about 0.679.
    f.fx.applyEffect (300, buffer, 0, 64);
    EXPECT_EQ (buffer.getSample (0, 3), 0.7f);
}

TEST (PolyshapeFX, StateKeepsTheBiasWhenItIsMissing)
{
    Fixture a;
    set (a.fx, PolyshapeFX::Drive, 6.0f);
    set (a.fx, PolyshapeFX::Mode, 10.0f);
    set (a.fx, PolyshapeFX::Oversampling, 1.0f);
    set (a.fx, PolyshapeFX::Bias, 0.2f);
    a.fx.getTable (1)->addTablePoint (0.5f, 0.9f);
    const auto state = a.fx.exportAsValueTree();

    Fixture b;
    b.fx.restoreFromValueTree (state);
    for (int i = 0; i < PolyshapeFX::numParameters; ++i)
        EXPECT_NEAR (b.fx.getAttribute (i), a.fx.getAttribute (i), 1.0e-4f) << i;
    // Only the second table was given a third point, so the counts 3 and 2 show that each table is
    // stored and restored on its own.
    EXPECT_EQ (b.fx.getTable (1)->getNumCurvePoints(), 3);
    EXPECT_EQ (b.fx.getTable (0)->getNumCurvePoints(), 2);

    // A ValueTree is a shared reference, so without createCopy the removal would change the
    // exported state as well.
    auto withoutBias = state.createCopy();
    withoutBias.removeProperty ("Bias", nullptr);
    // -0.4 differs from both the saved 0.2 and zero, so a restore that reset the bias in either
    // way would be noticed.
    set (b.fx, PolyshapeFX::Bias, -0.4f);
    b.fx.restoreFromValueTree (withoutBias);
    EXPECT_EQ (b.fx.getAttribute (PolyshapeFX::Bias), -0.4f);
}

TEST (PolyshapeFX, TheDisplayShowsTheDrivenCurve)
{
    Fixture f;
    set (f.fx, PolyshapeFX::Mode, 2.0f);
    set (f.fx, PolyshapeFX::Drive, 6.0f);
    const float* values = nullptr;
    int n = 0;
    float norm = 0.0f;
    f.fx.getWaveformValues (0, &values, n, norm);
    ASSERT_EQ (n, 512);
    // The displayed drive is (g - 1) * modulation + 1. With 6 dB and a modulation of 1 that is
    // 1.995. The first of the 512 points stands for x = -1, so it shows atan (-1.995) = -1.106,
    // and the normalisation is the inverse of the value at +1, about 0.904.
    const float d = (std::pow (10.0f, 0.3f) - 1.0f) * 1.0f + 1.0f; // an empty chain shows 1
    EXPECT_NEAR (values[0], std::atan (-d), 1.0e-3f);
    EXPECT_NEAR (norm, 1.0f / std::atan (d), 1.0e-3f);
}

TEST (PolyshapeFX, SixtyFourVoicesAtFourTimesAllocateNothing)
{
    Fixture f (64);
    set (f.fx, PolyshapeFX::Oversampling, 1.0f);
    set (f.fx, PolyshapeFX::Bias, 0.1f);
    set (f.fx, PolyshapeFX::Mode, 12.0f);
    for (int v = 0; v < 64; ++v)
        f.start (v);

    // The buffer is allocated and the voices are started before counting begins, so only rendering
    // is measured. Its 512 samples match the block size the fixture prepared.
    juce::AudioSampleBuffer buffer (2, 512);
    // Starts at -1 so that a count that was never read can't pass for zero allocations.
    int allocations = -1;
    {
        ScopedAllocationCount counting;
        for (int b = 0; b < 4; ++b)
            for (int v = 0; v < 64; ++v)
            {
                for (int c = 0; c < 2; ++c)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.3f, 512);
                f.fx.renderVoice (v, buffer, 0, 512);
            }
        // Read while the counting scope is still open.
        allocations = allocationCount.load();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 512)));
}

} // namespace PolyshapeFXTest
