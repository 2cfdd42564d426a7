// The metronome following a MIDI player offline: beats from the playback position, the accent
// an octave up on the first beat of a bar, time signatures, and silence when it should be.

#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_modules/midi_processors/MidiMetronome.h"
#include "vq_modules/midi_processors/MidiPlayer.h"

#include <gtest/gtest.h>

#include <complex>

namespace MidiMetronomeTest
{

using namespace ovra;
using namespace ovra::test;

// A MIDI player and a metronome in one rig. A new fixture has no sequence and no connection, so
// each test calls setSequence() and, to hear clicks, connect() before play().
struct Fixture
{
    Fixture()
    {
        player = new MidiPlayer (&rig.mc, "Player");
        rig.root->getMidiProcessorChain()->getHandler()->add (player, nullptr);
        metronome = &rig.add<MidiMetronome>();
    }

    // Sets the parameters and then the player by its ID. Values set on the metronome beforehand
    // are overwritten: Volume goes back to -12 dB and NoiseAmount to 0.
    void connect (bool enable = true, const char* id = "Player")
    {
        metronome->restoreFromValueTree (
            partialState ("MidiMetronome", { { "Enabled", enable ? 1.0 : 0.0 }, { "Volume", -12.0 }, { "NoiseAmount", 0.0 } }));
        // The ID goes in through a second restore. The exported state already carries the
        // parameter values from the first, so they survive it.
        auto state = metronome->exportAsValueTree();
        state.setProperty ("PlayerID", id, nullptr);
        metronome->restoreFromValueTree (state);
    }

    // Leaves the player in Play. A test that needs it stopped has to stop it after this call.
    void setSequence (double numerator, double denominator, double bars, double fixedQuarters = 0.0)
    {
        OvraMidiSequence::Ptr s (new OvraMidiSequence());
        // Bars come first here, unlike in the parameter list above.
        s->setTimeSignature ({ bars, numerator, denominator });
        s->setLengthInQuarters (fixedQuarters);
        player->addSequence (s);
        player->setCurrentSequenceIndex (0);
        player->setPlayState (MidiPlayer::PlayState::Play);
    }

    /** The sequence played once from its start over total samples, block by block. */
    StereoSignal play (const StereoSignal& input, int total)
    {
        // The copy only gives the result its size, as each block overwrites its part. The total
        // must be a multiple of 512 and no longer than the input, or the last block would run past
        // the end.
        auto out = input;
        juce::AudioSampleBuffer buffer (2, 512);

        for (int start = 0; start < total; start += 512)
        {
            // Set before the block is rendered, since the beats follow this position. It is a
            // fraction of the sequence: with a total of 8192, the block at 2048 gets 0.25, the
            // second beat of a 4/4 bar.
            player->setPlaybackPosition ((double) start / total);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + start, 512);
            rig.processBlock (buffer);
            for (int c = 0; c < 2; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + 512, out[(size_t) c].begin() + start);
        }

        return out;
    }

    EffectRig rig;
    // Plain pointers for the tests to reach the processors; the fixture does not delete them.
    MidiPlayer* player = nullptr;
    MidiMetronome* metronome = nullptr;
};

/** The magnitude at w radians per sample over 512 samples from start. */
float magnitude (const std::vector<float>& x, int start, double w)
{
    // One bin of a Fourier sum, not normalised, so results are only useful compared with each
    // other. The signal must hold 512 samples from start.
    std::complex<double> sum;
    for (int i = 0; i < 512; ++i)
        sum += (double) x[(size_t) (start + i)] * std::polar (1.0, -w * i);
    return (float) std::abs (sum);
}

TEST (MidiMetronome, ClicksOnEveryBeatWithTheAccentOnTheFirstOfEachBar)
{
    struct Case
    {
        double numerator, denominator, bars, fixedQuarters;
        int beats;
        // Beat indices over the whole sequence, not within a bar: 6 is the first beat of the
        // second 6/8 bar.
        std::vector<int> accents;
    };

    // The last case has no bars, so its four beats come from the fixed length of 4 quarters, and
    // each beat is a bar of its own.
    const Case cases[] = {
        { 4, 4, 1, 0, 4, { 0 } },
        { 6, 8, 2, 0, 12, { 0, 6 } }, // eighth-note beats: 6 quarters give 12
        { 0, 4, 0, 4, 4, { 0, 1, 2, 3 } }, // a numerator below 1 counts as 1
    };

    for (const auto& c : cases)
    {
        Fixture f;
        f.setSequence (c.numerator, c.denominator, c.bars, c.fixedQuarters);
        f.connect();

        // Four whole blocks, so each beat begins exactly on a block start, where the position is
        // set.
        const int beatLength = 2048;
        const int total = c.beats * beatLength;
        const auto out = f.play (silence (total), total);

        for (int b = 0; b < c.beats; ++b)
        {
            const bool accent = std::find (c.accents.begin(), c.accents.end(), b) != c.accents.end();
            // The plain click is looked for at 0.1 radians per sample and the accent at 0.2, an
            // octave higher. The expected one must be over five times the other.
            const float low = magnitude (out[0], b * beatLength, 0.1);
            const float high = magnitude (out[0], b * beatLength, 0.2);
            EXPECT_GT (accent ? high : low, 5.0f * (accent ? low : high)) << c.numerator << "/" << c.denominator << " beat " << b;
            EXPECT_EQ (out[0][(size_t) (b * beatLength)], out[1][(size_t) (b * beatLength)]);
        }

        // The click starts with the beat: nothing before the sequence's first block.
        EXPECT_GT (std::abs (out[0][5]), 0.0f);
    }
}

TEST (MidiMetronome, DisabledUnconnectedOrStoppedItPassesTheInput)
{
    // Noise with a fixed seed. The outputs are compared sample for sample, so even a faint click
    // or a small gain change would fail.
    juce::Random r (2);
    auto input = silence (8192);
    for (auto& ch : input)
        for (auto& x : ch)
            x = r.nextFloat() - 0.5f;

    {
        Fixture f; // new: disabled and unconnected
        f.setSequence (4, 4, 1);
        EXPECT_EQ (f.play (input, 8192), input);
        EXPECT_EQ (f.metronome->exportAsValueTree()["PlayerID"].toString(), "");
    }
    {
        Fixture f;
        f.setSequence (4, 4, 1);
        f.connect (false);
        EXPECT_EQ (f.play (input, 8192), input);
    }
    {
        Fixture f;
        f.setSequence (4, 4, 1);
        f.connect (true, "NoSuchPlayer");
        EXPECT_EQ (f.metronome->getConnectedPlayer(), nullptr);
        EXPECT_EQ (f.play (input, 8192), input);
    }
    {
        Fixture f;
        f.setSequence (4, 4, 1);
        f.connect();
        EXPECT_EQ (f.metronome->getConnectedPlayer(), f.player);
        EXPECT_EQ (f.metronome->exportAsValueTree()["PlayerID"].toString(), "Player");
        // The connection stays in place, so only the play state can silence the clicks here.
        f.player->setPlayState (MidiPlayer::PlayState::Stop);
        EXPECT_EQ (f.play (input, 8192), input);
    }
}

TEST (MidiMetronome, VolumeAndNoise)
{
    Fixture f;
    f.metronome->setAttribute (MidiMetronome::Volume, -100.0f, juce::dontSendNotification);
    EXPECT_EQ (f.metronome->getAttribute (MidiMetronome::Volume), -100.0f);
    f.metronome->setAttribute (MidiMetronome::Volume, -6.0f, juce::dontSendNotification);
    EXPECT_NEAR (f.metronome->getAttribute (MidiMetronome::Volume), -6.0f, 1.0e-4f);
    EXPECT_EQ (f.metronome->getDefaultValue (MidiMetronome::Volume), -12.0f);

    // Noise only: values between -0.5 and 0 times the level (and the gain).
    f.setSequence (4, 4, 1);
    f.connect();
    // Has to follow connect(), which would set the noise back to 0.
    f.metronome->setAttribute (MidiMetronome::NoiseAmount, 1.0f, juce::dontSendNotification);
    const auto out = f.play (silence (8192), 8192);
    float lowest = 0.0f;
    for (auto x : out[0])
    {
        ASSERT_LE (x, 0.0f);
        lowest = juce::jmin (lowest, x);
    }
    // connect() has put the volume back to -12 dB, a gain of about 0.25, so the limit is -0.125.
    // The -6 dB set earlier no longer counts.
    EXPECT_GE (lowest, -0.5f * 0.25f);
    // Silence would pass the other two checks; this one demands audible noise.
    EXPECT_LT (lowest, -0.05f);
}

} // namespace MidiMetronomeTest
