#include "tests/vq_core/synth/SynthTestHelpers.h"

#include "vq_core/threading/KillStateHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ovra
{
namespace
{

using test::SynthTree;

OvraEvent controller (int number, int value, int timestamp)
{
    OvraEvent e (OvraEvent::Type::Controller, (juce::uint8) number, (juce::uint8) value, 1);
    e.setTimestamp (timestamp);
    return e;
}

TEST (ModulatorSynthRender, NoteOnsStartOnTheEightSampleRaster)
{
    // Each constant-1 voice adds 1 from the sample its segment starts: 3 and 4 round down to 0,
    // 5 and 13 round up, and 62 would land on the block end, so it moves back to 56.
    SynthTree t (8, true);
    const auto& out = t.render (64, { SynthTree::noteOn (60, 3, 1), SynthTree::noteOn (61, 4, 2), SynthTree::noteOn (62, 5, 3),
                                      SynthTree::noteOn (63, 13, 4), SynthTree::noteOn (64, 62, 5) });

    const int starts[] = { 0, 0, 8, 16, 56 };

    for (int i = 0; i < 64; ++i)
    {
        int sounding = 0;

        for (int s : starts)
            sounding += i >= s ? 1 : 0;

        ASSERT_FLOAT_EQ (out.getSample (0, i), 0.25f * (float) sounding) << "sample " << i;
        ASSERT_FLOAT_EQ (out.getSample (1, i), 0.25f * (float) sounding) << "sample " << i;
    }

    EXPECT_EQ (t.synth->getNumActiveVoices(), 5);

    const auto& snapped = t.synth->getEventBuffer();
    ASSERT_EQ (snapped.getNumUsed(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (snapped.getEvent (i).getTimestamp(), starts[i]);
}

TEST (ModulatorSynthRender, SineStartsOnItsSegment)
{
    // Through the gain envelope: the envelope ramp starts at 0 on the segment's first sample, so
    // the first audible sample follows it directly.
    const struct { int timestamp, segmentStart; } cases[] = { { 3, 0 }, { 5, 8 }, { 13, 16 }, { 62, 56 } };

    for (auto c : cases)
    {
        SynthTree t (4);
        const auto& out = t.render (64, { SynthTree::noteOn (69, c.timestamp, 1) });
        EXPECT_EQ (test::firstNonZero (out, 0), c.segmentStart + 1) << c.timestamp;
    }
}

TEST (ModulatorSynthRender, IgnoredEventsAndEqualTimestamps)
{
    SynthTree t (8, true);
    auto ignored = SynthTree::noteOn (62, 16, 3);
    ignored.ignoreEvent (true);

    const auto& out = t.render (64, { SynthTree::noteOn (60, 8, 1), SynthTree::noteOn (61, 9, 2), ignored });

    EXPECT_EQ (out.getSample (0, 7), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 8), 0.5f);
    EXPECT_FLOAT_EQ (out.getSample (0, 63), 0.5f);
    EXPECT_EQ (t.synth->getNumActiveVoices(), 2);
}

TEST (ModulatorSynthRender, GainAndBalance)
{
    SynthTree t (4, true);
    t.synth->setAttribute (ModulatorSynth::Gain, 0.5f, juce::dontSendNotification);
    t.synth->setAttribute (ModulatorSynth::Balance, -1.0f, juce::dontSendNotification);

    const auto& out = t.render (64, { SynthTree::noteOn (60, 0, 1) });

    for (int i = 0; i < 64; i += 9)
    {
        EXPECT_NEAR (out.getSample (0, i), 0.5f * std::sqrt (2.0f), 1.0e-6f) << i;
        EXPECT_NEAR (out.getSample (1, i), 0.0f, 1.0e-6f) << i;
    }

    EXPECT_NEAR (t.synth->getLevelValue (Processor::LeftOutput), 0.5f * std::sqrt (2.0f), 1.0e-6f);
    EXPECT_NEAR (t.synth->getLevelValue (Processor::RightOutput), 0.0f, 1.0e-6f);
}

TEST (ModulatorSynthRender, VoiceLimitResetsTheOldestAndFadesTheNext)
{
    SynthTree t (8, true);
    auto& s = *t.synth;
    s.setVoiceLimit (2);

    t.render (64, { SynthTree::noteOn (60, 0, 1) });
    t.render (64, { SynthTree::noteOn (62, 0, 2) });
    ASSERT_EQ (s.getNumActiveVoices(), 2);

    // No voice is free: the oldest is cut at once, the next one fades out.
    t.render (64, { SynthTree::noteOn (64, 0, 3) });

    auto* v0 = s.getSineVoice (0);
    auto* v1 = s.getSineVoice (1);
    EXPECT_EQ (v0->getCurrentlyPlayingNote(), 64);
    EXPECT_FALSE (v0->isBeingKilled());
    EXPECT_EQ (v1->getCurrentlyPlayingNote(), 62);
    EXPECT_TRUE (v1->isBeingKilled());

    const float factor = std::pow (0.001f, 1.0f / 882.0f);
    EXPECT_NEAR (v1->getKillFadeValue(), std::pow (factor, 64.0f), 1.0e-4f);

    // The faded voice resets itself once it is 60 dB down (882 samples at 20 ms).
    for (int block = 0; block < 12; ++block)
        t.render (64);

    EXPECT_TRUE (v1->isActive());
    EXPECT_LT (v1->getKillFadeValue(), 0.0015f);

    t.render (64);
    EXPECT_FALSE (v1->isActive());
    EXPECT_EQ (s.getNumActiveVoices(), 1);
}

TEST (ModulatorSynthRender, VoicesOfOneEventAreKilledTogether)
{
    SynthTree t (8, true);
    auto& s = *t.synth;
    s.addSound (new test::SineSound()); // every note-on starts two layers
    s.setVoiceLimit (4);

    t.render (64, { SynthTree::noteOn (60, 0, 1) });
    t.render (64, { SynthTree::noteOn (62, 0, 2) });
    ASSERT_EQ (s.getNumActiveVoices(), 4);

    t.render (64, { SynthTree::noteOn (64, 0, 3) });

    EXPECT_EQ (s.getSineVoice (0)->getCurrentlyPlayingNote(), 64);
    EXPECT_EQ (s.getSineVoice (1)->getCurrentlyPlayingNote(), 64);
    EXPECT_TRUE (s.getSineVoice (2)->isBeingKilled());
    EXPECT_TRUE (s.getSineVoice (3)->isBeingKilled());
    EXPECT_FALSE (s.getSineVoice (0)->isBeingKilled());
    EXPECT_EQ (s.getSineVoice (2)->getCurrentEvent(), s.getSineVoice (3)->getCurrentEvent());

    // A note-on matching more sounds than the limit allows starts as many as fit.
    SynthTree u (8, true);
    u.synth->addSound (new test::SineSound());
    u.synth->addSound (new test::SineSound());
    u.synth->setVoiceLimit (2);
    u.render (64, { SynthTree::noteOn (60, 0, 1) });
    EXPECT_EQ (u.synth->getNumActiveVoices(), 2);
}

TEST (ModulatorSynthRender, NoteOffFindsItsVoiceByEventId)
{
    SynthTree t (8, true);
    auto& s = *t.synth;

    t.render (64, { SynthTree::noteOn (60, 0, 1), SynthTree::noteOn (62, 0, 2) });
    ASSERT_EQ (s.getNumActiveVoices(), 2);

    t.render (64, { SynthTree::noteOff (62, 0, 99) }); // no voice has this id
    t.render (64);
    EXPECT_EQ (s.getNumActiveVoices(), 2);

    // The note number does not matter (a script may have transposed the note).
    t.render (64, { SynthTree::noteOff (72, 0, 1) });
    t.render (64);
    EXPECT_EQ (s.getNumActiveVoices(), 1);
    EXPECT_FALSE (s.getSineVoice (0)->isActive());
    EXPECT_TRUE (s.getSineVoice (1)->isActive());

    // A retriggered note fades its older voice out.
    t.render (64, { SynthTree::noteOn (62, 0, 3) });
    EXPECT_TRUE (s.getSineVoice (1)->isBeingKilled());
    EXPECT_FALSE (s.getSineVoice (0)->isBeingKilled());
}

TEST (ModulatorSynthRender, SustainPedalHoldsReleasedNotes)
{
    SynthTree t (4, true);
    auto& s = *t.synth;
    auto* v = s.getSineVoice (0);

    t.render (64, { controller (64, 127, 0), SynthTree::noteOn (60, 0, 1) });
    t.render (64, { SynthTree::noteOff (60, 0, 1) });
    t.render (64);
    EXPECT_TRUE (v->isActive());
    EXPECT_FALSE (v->isKeyDown());

    t.render (64, { controller (64, 0, 0) });
    t.render (64);
    EXPECT_FALSE (v->isActive());
    EXPECT_EQ (s.getNumActiveVoices(), 0);
}

TEST (ModulatorSynthRender, VolumeFades)
{
    SynthTree t (4, true);
    t.render (64, { SynthTree::noteOn (60, 0, 7) });

    auto* v = t.synth->getSineVoice (0);
    const float g6 = std::pow (10.0f, -6.0f * 0.05f);

    const auto& now = t.render (64, { OvraEvent::createVolumeFade (7, 0, -6) });
    EXPECT_FLOAT_EQ (now.getSample (0, 0), 0.25f * g6);
    EXPECT_FLOAT_EQ (now.getSample (1, 63), 0.25f * g6);

    // 10 ms to silence: a linear ramp of 441 samples, then the voice ends through its kill fade.
    std::vector<float> trace;

    for (int block = 0; block < 8; ++block)
    {
        const auto& out = t.render (64, { block == 0 ? OvraEvent::createVolumeFade (7, 10, -100) : OvraEvent() });

        for (int i = 0; i < 64; ++i)
            trace.push_back (out.getSample (0, i));
    }

    EXPECT_NEAR (trace[0], 0.25f * g6 * (1.0f - 1.0f / 441.0f), 1.0e-5f);
    EXPECT_NEAR (trace[219], 0.25f * g6 * (1.0f - 220.0f / 441.0f), 1.0e-5f);
    EXPECT_NEAR (trace[440], 0.0f, 1.0e-6f);
    EXPECT_TRUE (v->isBeingKilled());

    for (int block = 0; block < 14; ++block)
        t.render (64);

    EXPECT_FALSE (v->isActive());
    EXPECT_EQ (t.synth->getNumActiveVoices(), 0);

    // A note-on at -100 dB starts silent and takes the kill path at its first render.
    const auto& silent = t.render (64, { [] { auto e = SynthTree::noteOn (61, 0, 8); e.setGain (-100); return e; }() });
    EXPECT_EQ (test::firstNonZero (silent, 0), -1);
    EXPECT_TRUE (v->isBeingKilled());
}

TEST (ModulatorSynthRender, PitchFades)
{
    SynthTree t (4);
    t.render (64, { SynthTree::noteOn (57, 0, 3) });

    auto* v = t.synth->getSineVoice (0);
    const double base = v->getBaseUptimeDelta();
    ASSERT_NEAR (base, juce::MathConstants<double>::twoPi * 220.0 / 44100.0, 1.0e-12);

    t.render (64, { OvraEvent::createPitchFade (3, 0, 12, 0) });
    EXPECT_DOUBLE_EQ (v->uptimeDelta, 2.0 * base);

    // A ramp over 10 ms reaches the target after 441 samples; while it runs the voice reads its
    // pitch per sample.
    t.render (64, { OvraEvent::createPitchFade (3, 10, 0, 0) });
    EXPECT_TRUE (v->isPitchFadeActive());
    EXPECT_GT (v->getPitchFadeValue(), 1.0);

    for (int block = 0; block < 6; ++block)
        t.render (64);

    EXPECT_FALSE (v->isPitchFadeActive());
    EXPECT_DOUBLE_EQ (v->getPitchFadeValue(), 1.0);
    EXPECT_DOUBLE_EQ (v->uptimeDelta, base);

    // Detune on the note-on starts the fade value there.
    SynthTree u (4);
    auto e = SynthTree::noteOn (57, 0, 1);
    e.setCoarseDetune (-1);
    e.setFineDetune (-50);
    u.render (64, { e });
    EXPECT_NEAR (u.synth->getSineVoice (0)->getPitchFadeValue(), std::pow (2.0, -1.5 / 12.0), 1.0e-12);
}

TEST (ModulatorSynthRender, TimerEventsOnTheRaster)
{
    // A 5 ms timer (220.5 samples at 44.1 kHz) due at the start of the block fires three times,
    // each tick rounded down to a multiple of 8.
    SynthTree t (2);
    t.synth->startTimer (0, 0.005, -220);
    t.render (512);

    std::vector<int> ticks;

    for (const auto& e : t.synth->getEventBuffer())
    {
        if (e.isTimerEvent())
        {
            ticks.push_back (e.getTimestamp());
            EXPECT_EQ (e.getChannel(), 0);
            EXPECT_TRUE (e.isArtificial());
        }
    }

    EXPECT_EQ (ticks, (std::vector<int> { 0, 216, 440 }));

    // Intervals below 4 ms stop the slot; an all-notes-off stops every timer.
    t.synth->startTimer (1, 0.003, 0);
    t.synth->startTimer (2, 0.5, 0);
    t.render (64, { OvraEvent (OvraEvent::Type::AllNotesOff, 0, 0, 1) });

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (t.synth->getTimerInterval (i), 0.0) << i;
}

TEST (ModulatorSynthRender, TransportGridOffsets)
{
    const struct { double ppq, bpm; int numSamples, exponent, offset; } cases[] = {
        { 0.99, 120.0, 512, 0, 220 },   // a quarter-note line 0.01 quarters ahead
        { 0.99, 0.0, 512, 0, 220 },     // no host tempo counts as 120
        { 0.5, 120.0, 512, 0, -1 },     // no line in this block
        { 0.249, 120.0, 512, 2, 22 },   // sixteenths
        { 3.999, 60.0, 512, 0, 44 },
    };

    for (auto c : cases)
    {
        int gridIndex = -7;
        EXPECT_EQ (ModulatorSynth::calculateClockGridOffset (c.ppq, c.bpm, 44100.0, c.numSamples, c.exponent, gridIndex), c.offset) << c.ppq;
        EXPECT_EQ (gridIndex, c.offset < 0 ? -7 : (int) (c.ppq * std::pow (2.0, c.exponent))) << c.ppq;
    }

    // The event carries the offset in its two 7-bit fields and is moved onto the raster like any
    // other (a remainder of 4 rounds down).
    OvraEventBuffer b;
    b.addEvent (ModulatorSynth::createSongPositionEvent (220));
    EXPECT_EQ (b.getEvent (0).getNoteNumber(), 92);
    EXPECT_EQ (b.getEvent (0).getVelocity(), 1);
    b.snapTimestampsToRaster (512);
    EXPECT_EQ (b.getEvent (0).getTimestamp(), 216);
}

TEST (ModulatorSynthRender, PendingKillLetsOnlyAllNotesOffThrough)
{
    SynthTree t (4, true);
    t.render (64, { SynthTree::noteOn (60, 0, 1) });

    auto& ks = t.mc.getKillStateHandler();
    ks.setState (MainController::KillStateHandler::State::PendingKill);

    t.render (64, { SynthTree::noteOn (62, 0, 2) });
    EXPECT_EQ (t.synth->getNumActiveVoices(), 1);

    t.render (64, { OvraEvent (OvraEvent::Type::AllNotesOff, 0, 0, 1) });
    t.render (64);
    EXPECT_EQ (t.synth->getNumActiveVoices(), 0);

    ks.setState (MainController::KillStateHandler::State::Clear);
}

TEST (ModulatorSynthRender, NoGainEnvelopeNoNotes)
{
    SynthTree t (4, true);
    t.envelope->setBypassed (true, juce::dontSendNotification);
    const auto& out = t.render (64, { SynthTree::noteOn (60, 0, 1) });
    EXPECT_EQ (test::firstNonZero (out, 0), -1);
    EXPECT_EQ (t.synth->getNumActiveVoices(), 0);
}

} // namespace
} // namespace ovra
