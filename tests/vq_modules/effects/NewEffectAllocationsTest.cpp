// Sixteen voices through the stereo panner (with a pan modulator) on a sine synth, followed by
// the phaser (with a chain modulator), the gain collector, the degrader, the limiter and a
// metronome clicking on a playing MIDI player, render without a single allocation.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_modules/effects/FilterEffectsTestRig.h"
#include "vq_modules/effects/GainCollector.h"
#include "vq_modules/effects/MdaEffectWrapper.h"
#include "vq_modules/effects/MidiMetronome.h"
#include "vq_modules/midi_processors/MidiPlayer.h"
#include "vq_modules/effects/PhaseFX.h"
#include "vq_modules/effects/StereoEffect.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

namespace NewEffectAllocationsTest
{

using namespace ovra;
using namespace ovra::test;

// Renders one block that carries the note-ons, then counts allocations over 170 further blocks
// that receive no events. The synth, its effects and the MIDI player are fully configured before
// that, so setup work stays out of the count. The final expectations check that the player
// advanced, that sound came out and that the collector's gain lies between its limits, so a count
// of zero cannot come from an idle chain.
TEST (NewEffectAllocations, StereoPhaserCollectorDegradeLimiterAndMetronomeRenderWithoutAllocating)
{
    SynthRenderRig rig (44100.0, 512);
    auto& synth = rig.add<SineSynth> ("synth", 16);

    auto& stereo = addEffect<StereoEffect> (synth, "stereo");
    stereo.setAttribute (StereoEffect::Width, 50.0f, juce::dontSendNotification);
    dynamic_cast<ModulatorChain*> (stereo.getChildProcessor (0))
        ->getHandler()
        ->add (new FixedEnvelope (&rig.mc, "pan", Modulation::Mode::Additive, 0.8f), nullptr);

    auto& phaser = addEffect<PhaseFX> (synth, "phaser");
    auto* lfo = new FixedTimeVariant (&rig.mc, "lfo", Modulation::Mode::Gain, 0.5f);
    // Swings between 0.1 and 0.9, so the phaser's modulation keeps moving while allocations are
    // counted.
    lfo->ramp = [] (int i) { return 0.5f + 0.4f * std::sin ((float) i * 0.01f); };
    dynamic_cast<ModulatorChain*> (phaser.getChildProcessor (0))->getHandler()->add (lfo, nullptr);

    auto& collector = addEffect<GainCollector> (synth, "collector");
    collector.setAttribute (GainCollector::Smoothing, 50.0f, juce::dontSendNotification);
    addEffect<MdaDegradeEffect> (synth, "degrade").setAttribute (MdaDegradeEffect::DryWet, 0.5f, juce::dontSendNotification);
    addEffect<MdaLimiterEffect> (synth, "limiter");

    // A one-bar sequence at 120 bpm: its four beats within the 171 blocks of 512 samples below.
    rig.mc.setBpm (120.0);
    // The pointer is still needed after the handler has the player: to start it, to check the
    // metronome's link and to read the position at the end.
    auto* player = new MidiPlayer (&rig.mc, "Player");
    player->setOwnerSynth (&synth);
    synth.getMidiProcessorChain()->getHandler()->add (player, nullptr);
    player->prepareToPlay (44100.0, 512);
    OvraMidiSequence::Ptr sequence (new OvraMidiSequence());
    sequence->createEmptyTrack();
    sequence->getTimeSignatureObject().numBars = 1.0;
    player->addSequence (sequence);
    ASSERT_TRUE (player->play (0));

    auto& metronome = addEffect<MidiMetronome> (synth, "metronome");
    auto state = metronome.exportAsValueTree();
    // The metronome is linked by name, so this must equal the name given to the player above,
    // which is already in the synth's chain at this point.
    state.setProperty ("PlayerID", "Player", nullptr);
    state.setProperty ("Enabled", 1.0, nullptr);
    state.setProperty ("Volume", -12.0, nullptr);
    state.setProperty ("NoiseAmount", 0.5, nullptr);
    metronome.restoreFromValueTree (state);
    ASSERT_EQ (metronome.getConnectedPlayer(), player);

    OvraEventBuffer events;
    // Notes 48 to 63 with event ids 1 to 16, one for each of the synth's 16 voices. No note-off
    // follows.
    for (int n = 0; n < 16; ++n)
    {
        OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) (48 + n), 100, 1);
        e.setEventId ((juce::uint16) (n + 1));
        events.addEvent (e);
    }

    juce::AudioSampleBuffer buffer (2, 512);
    buffer.clear();
    // This block takes the note-ons outside the counted scope, so allocations made while voices
    // start are not covered by the test.
    rig.root->renderNextBlockWithModulators (buffer, events);

    OvraEventBuffer none;
    // Starts at -1 so that only a count really read inside the scope can satisfy the check for 0.
    int allocations = -1;
    float peak = 0.0f;

    {
        ScopedAllocationCount counting;

        for (int b = 0; b < 170; ++b)
        {
            buffer.clear();
            rig.root->renderNextBlockWithModulators (buffer, none);
            peak = juce::jmax (peak, buffer.getMagnitude (0, 512));
        }

        // Read while the scope is still open and before the expectations, which may allocate
        // themselves.
        allocations = allocationCount.load();
    }

    EXPECT_EQ (allocations, 0);
    // One bar lasts 2 s, or 88200 samples. The 171 blocks cover 87552 of them, which gives about
    // 0.993, just short of the bar's end.
    EXPECT_GT (player->getPlaybackPosition(), 0.99); // the player ran through the bar
    EXPECT_GT (peak, 0.01f);
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_GT (collector.getCurrentGain(), 0.0f);
    EXPECT_LT (collector.getCurrentGain(), 1.0f);
}

} // namespace NewEffectAllocationsTest
