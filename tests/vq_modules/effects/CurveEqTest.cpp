// The parametric equaliser as the factory makes it, in the effect chain of a root container: the
// flat attribute index, rendering in list order, its stored form and its analyser feed.

#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"
#include "vq_modules/effects/CurveEq.h"

#include <gtest/gtest.h>

namespace curveEqTest
{

using namespace ovra;
using namespace ovra::test;

// Each band owns BandOffset consecutive slots, which the literal indices below take to be five:
// gain, frequency, Q, enabled, type. Band 2's frequency is therefore 2 * 5 + 1 = 11.
int index (int band, int parameter) { return band * CurveEq::BandOffset + parameter; }

// Writes four of a band's five values and leaves Enabled as it was, so tests that need a band off
// set that themselves. Gain is in dB here, unlike Band::setGain, which takes a linear factor.
void setBand (CurveEq& eq, int band, int type, float frequency, float gain, float q)
{
    eq.setAttribute (index (band, CurveEq::Type), (float) type, juce::dontSendNotification);
    eq.setAttribute (index (band, CurveEq::Freq), frequency, juce::dontSendNotification);
    eq.setAttribute (index (band, CurveEq::Gain), gain, juce::dontSendNotification);
    eq.setAttribute (index (band, CurveEq::Q), q, juce::dontSendNotification);
}

// White noise in [-0.5, 0.5), repeatable for a given seed. One generator fills the channels one
// after the other, so left and right differ and a mix-up of channels would show.
StereoSignal noise (int numSamples, int seed)
{
    juce::Random r (seed);
    auto s = silence (numSamples);
    for (auto& channel : s)
        for (auto& x : channel)
            x = r.nextFloat() - 0.5f;
    return s;
}

TEST (CurveEq, IdentityAndTheFlatAttributeIndex)
{
    EffectRig rig;
    auto& eq = rig.add<CurveEq>();
    EXPECT_EQ (eq.getName(), "Parametriq EQ");
    EXPECT_EQ (eq.getDescription(), "A parametric EQ with a variable amount of filter bands.");
    EXPECT_EQ (eq.getNumChildProcessors(), 0);
    EXPECT_EQ (eq.getNumParameters(), 6);
    EXPECT_EQ (eq.getIdentifierForParameterIndex (CurveEq::BandOffset).toString(), "BandOffset");

    // Three bands make 0 to 14 the valid flat indices, so 15 is the first one past the end.
    for (int i = 0; i < 3; ++i)
        eq.addFilterBand (1000.0, 0.0);

    struct Case { int index; float value; float expected; };
    // Gain is given in dB but limited as a linear factor: 30 dB is 10^1.5 = 31.6, held at 18,
    // which reads back as 20 * log10 (18) = 25.1055 dB. The other limits seen here are 0.3 for Q
    // and 20000 Hz for frequency.
    const Case cases[] = {
        { 11, 440.0f, 440.0f },          // band 2's frequency
        { 14, 3.0f, 3.0f },              // band 2's type
        { 15, 5.0f, 0.0f },              // no band 3: ignored, reads 0
        { -1, 5.0f, 0.0f },
        { 5, 30.0f, 25.1055f },          // 31.6 limited to 18
        { 0, -100.0f, -100.0f },
        { 0, -6.0f, -6.0f },
        { 7, 0.1f, 0.3f },               // Q clamped by the filter
        { 6, 30000.0f, 20000.0f },
        { 8, 0.49f, 0.0f },              // "Enabled": off below 0.5 ...
        { 8, 0.5f, 1.0f },               // ... on from 0.5
    };

    // All cases run on the same effect, so each value is read back before a later row overwrites
    // it, as happens with indices 0 and 8.
    for (const auto& c : cases)
    {
        eq.setAttribute (c.index, c.value, juce::dontSendNotification);
        EXPECT_NEAR (eq.getAttribute (c.index), c.expected, 1.0e-3f) << c.index << " " << c.value;
    }

    // The flat write to index 11 must have reached the band object itself, and the write to index
    // 15 must not have created a fourth band.
    EXPECT_EQ (eq.getFilterBand (2)->getFrequency(), 440.0);
    EXPECT_EQ (eq.getFilterBand (3), nullptr);
}

// The enabled bands run in list order on the output of the band before; a switched-off band is
// skipped. Bands built and driven the same way outside the effect give the same samples.
TEST (CurveEq, RendersItsEnabledBandsInListOrder)
{
    EffectRig rig;
    auto& eq = rig.add<CurveEq>();

    struct BandCase { int type; float frequency, gain, q; bool enabled; };
    // The switched-off peak has 9 dB of gain at 1 kHz, so the output would clearly change if it
    // were rendered by mistake.
    const BandCase bands[] = {
        { StaticBiquadSubType::HighPass, 80.0f, 0.0f, 0.7f, true },
        { StaticBiquadSubType::Peak, 1000.0f, 9.0f, 2.0f, false },
        { StaticBiquadSubType::LowShelf, 300.0f, -6.0f, 1.0f, true },
        { StaticBiquadSubType::Peak, 5000.0f, 6.0f, 4.0f, true },
    };

    std::vector<std::unique_ptr<CurveEq::Band>> reference;

    for (int b = 0; b < 4; ++b)
    {
        eq.addFilterBand (1000.0, 0.0);
        setBand (eq, b, bands[b].type, bands[b].frequency, bands[b].gain, bands[b].q);
        eq.setAttribute (index (b, CurveEq::Enabled), bands[b].enabled ? 1.0f : 0.0f, juce::dontSendNotification);

        // The reference first gets the starting point that addFilterBand (1000.0, 0.0) gives, 1000
        // Hz at 0 dB, and then the target values. Its rate must equal the rig's default rate,
        // since the coefficients depend on it.
        auto r = std::make_unique<CurveEq::Band> (44100.0);
        r->setType (StaticBiquadSubType::Peak);
        r->setType (bands[b].type);
        r->setFrequency (1000.0);
        r->setGain (1.0);
        r->setFrequency (bands[b].frequency);
        // Turns dB into the linear factor that Band expects: -6 dB becomes 10^-0.3, about 0.501.
        r->setGain (std::pow (10.0, 0.05 * bands[b].gain));
        r->setQ (bands[b].q);
        reference.push_back (std::move (r));
    }

    const auto in = noise (4096, 5);
    const auto out = rig.process (in, 512);

    juce::AudioSampleBuffer expected (2, 4096);
    for (int c = 0; c < 2; ++c)
        expected.copyFrom (c, 0, in[(size_t) c].data(), 4096);

    // Uses the same 512-sample blocks as rig.process above. The bands render in place into one
    // buffer, so each enabled band filters the result of the one before it.
    for (int start = 0; start < 4096; start += 512)
    {
        FilterRenderBlock block (expected, start, 512);
        for (int b = 0; b < 4; ++b)
            if (bands[b].enabled)
                reference[(size_t) b]->render (block);
    }

    // The comparison is exact, without tolerance, so any difference in settings, band order or
    // block size between the two sides can fail it. ASSERT stops at the first differing sample
    // instead of reporting thousands.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (out[(size_t) c][(size_t) i], expected.getSample (c, i)) << c << " " << i;
}

// The rig runs at 48 kHz rather than the default so that a band left at a fixed 44.1 kHz would be
// noticed.
TEST (CurveEq, AddedBandsArePeaksAtTheEffectsRate)
{
    EffectRig rig (48000.0, 512);
    auto& eq = rig.add<CurveEq>();
    eq.addFilterBand (2500.0, -4.5);

    auto band = eq.getFilterBand (0);
    ASSERT_NE (band, nullptr);
    EXPECT_EQ (band->getMode(), StaticBiquadSubType::Peak);
    EXPECT_EQ (band->getFrequency(), 2500.0);
    EXPECT_NEAR (eq.getAttribute (CurveEq::Gain), -4.5f, 1.0e-4f);
    EXPECT_EQ (eq.getAttribute (CurveEq::Enabled), 1.0f);
    EXPECT_EQ (band->getSampleRate(), 48000.0);
    EXPECT_EQ (band->getNumChannels(), 2);

    eq.removeFilterBand (3); // outside the list: nothing
    EXPECT_EQ (eq.getNumFilterBands(), 1);
    eq.removeFilterBand (0);
    EXPECT_EQ (eq.getNumFilterBands(), 0);

    // No bands: the signal passes unchanged.
    const auto in = noise (1024, 9);
    EXPECT_EQ (rig.process (in, 512), in);
}

// Counts notifications, so a test can tell one change message for a whole restore from one per
// band or attribute.
struct CountingListener : public SafeChangeListener
{
    void changeListenerCallback (SafeChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};

TEST (CurveEq, TheStoredFormComesBackExactly)
{
    EffectRig rig (48000.0, 512);
    auto& eq = rig.add<CurveEq>();

    for (int b = 0; b < 3; ++b)
        eq.addFilterBand (100.0 * (b + 1), 2.0 * b);
    // Gives the bands distinct contents: band 1 becomes a high shelf and band 2 is switched off,
    // so swapped bands or a lost type or enabled flag would show after the restore.
    setBand (eq, 1, StaticBiquadSubType::HighShelf, 8000.0f, -3.0f, 0.8f);
    eq.setAttribute (index (2, CurveEq::Enabled), 0.0f, juce::dontSendNotification);
    eq.getAnalyserBuffer().setRequestedSize (CurveEq::analyserSize);
    // Called by hand because the test does not run a message loop that would deliver the pending
    // size change.
    eq.getAnalyserBuffer().handleAsyncUpdate();

    const auto saved = eq.exportAsValueTree();
    EXPECT_EQ ((int) saved.getProperty ("NumFilters"), 3);
    // Three bands of five values are stored as Band0 to Band14, numbered like the flat attribute
    // index.
    EXPECT_TRUE (saved.hasProperty ("Band14"));
    EXPECT_FALSE (saved.hasProperty ("Band15"));
    EXPECT_TRUE ((bool) saved.getProperty ("FFTEnabled"));

    auto& other = rig.add<CurveEq> ("other");
    CountingListener listener;
    other.addChangeListener (&listener);
    other.restoreFromValueTree (saved);
    EXPECT_EQ (listener.calls, 1); // at once, on the message thread
    // The effect belongs to the rig, which is destroyed after this local listener, so the listener
    // is detached while both still exist.
    other.removeChangeListener (&listener);

    // The two effects differ only in their ID. A ValueTree is a reference to shared data, so the
    // ID is changed on a copy; otherwise saved itself would be altered, and it is used again
    // below.
    EXPECT_TRUE (other.exportAsValueTree().isEquivalentTo (saved.createCopy().setProperty ("ID", "other", nullptr)));
    EXPECT_EQ (other.getAnalyserBuffer().getCurrentSize(), CurveEq::analyserSize);

    // Prepared at 48 kHz, the restored bands run at 48 kHz at once.
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ (other.getFilterBand (b)->getSampleRate(), 48000.0);

    // Three bands but properties only up to Band9: band 2 restores from zeros.
    auto partial = saved.createCopy();
    // Band10 to Band14 are the five values of band 2, while NumFilters still says 3.
    for (int i = 10; i < 15; ++i)
        partial.removeProperty (juce::Identifier ("Band" + juce::String (i)), nullptr);
    partial.removeProperty ("FFTEnabled", nullptr);
    other.restoreFromValueTree (partial);

    // Zeros pass through the usual limits: a frequency of 0 becomes 20 Hz and a Q of 0 becomes
    // 0.3, while gain, enabled and type stay 0. The band therefore exists but is switched off.
    const float expected[] = { 0.0f, 20.0f, 0.3f, 0.0f, 0.0f };
    for (int p = 0; p < 5; ++p)
        EXPECT_NEAR (other.getAttribute (index (2, p)), expected[p], 1.0e-6f) << p;
    // A missing FFTEnabled counts as off, and the buffer that the previous restore had enabled
    // shrinks to nothing at once.
    EXPECT_EQ (other.getAnalyserBuffer().getRequestedSize(), 0);
    EXPECT_EQ (other.getAnalyserBuffer().getCurrentSize(), 0);
}

TEST (CurveEq, TheAnalyserReceivesTheEqualisedSignal)
{
    EffectRig rig;
    auto& eq = rig.add<CurveEq>();
    // The 12 dB boost makes the output differ from the input, so matching the rendered output
    // below shows that the analyser is fed after the filters.
    eq.addFilterBand (1000.0, 12.0);
    eq.getAnalyserBuffer().setRequestedSize (CurveEq::analyserSize);
    eq.getAnalyserBuffer().handleAsyncUpdate();

    const auto out = rig.process (noise (20000, 3), 500);

    AnalyserRingBuffer::ScopedReader reader (eq.getAnalyserBuffer());
    ASSERT_TRUE (reader.canRead());
    ASSERT_EQ (reader.getSize(), 16384);
    const int w = reader.getWriteIndex();
    // Writing 20000 samples into a ring of 16384 wraps once and ends at 3616. One step back is
    // position 3615, holding output sample 19999; adding 16384 before the modulo keeps larger
    // steps back from giving a negative index.
    EXPECT_EQ (w, 20000 - 16384);

    // The newest sample lies just before the write position.
    for (int back = 1; back <= 16384; back += 97)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (reader.getBuffer().getSample (c, (w - back + 16384) % 16384), out[(size_t) c][(size_t) (20000 - back)]) << back;
}

} // namespace curveEqTest
