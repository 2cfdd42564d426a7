// The metronome following a real MIDI player offline: the player advances its own position block
// by block, the metronome clicks on its beats with the accent an octave up on the first beat of a
// bar, and passes the input untouched when it should stay silent.

#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_modules/effects/MidiMetronome.h"
#include "vq_modules/midi_processors/MidiPlayer.h"

#include <gtest/gtest.h>

#include <complex>

namespace MidiMetronomeTest
{

using namespace ovra;
using namespace ovra::test;

constexpr double rate = 44100.0;
constexpr int block = 512;
constexpr int samplesPerQuarter = 22050; // 120 bpm at 44.1 kHz

struct Fixture
{
    Fixture()
    {
        rig.mc.setBpm (120.0);
        player = new MidiPlayer (&rig.mc, "Player");
        rig.root->getMidiProcessorChain()->getHandler()->add (player, nullptr);
        player->prepareToPlay (rate, block);
        metronome = &rig.add<MidiMetronome>();
    }

    void connect (bool enable = true, const char* id = "Player")
    {
        auto state = partialState ("MidiMetronome", { { "Enabled", enable ? 1.0 : 0.0 }, { "Volume", -12.0 }, { "NoiseAmount", 0.0 } });
        state.setProperty ("PlayerID", id, nullptr);
        metronome->restoreFromValueTree (state);
    }

    /** An empty sequence of bars of numerator/denominator (or of a fixed length), playing. */
    void startSequence (double numerator, double denominator, double bars, double fixedQuarters = 0.0)
    {
        OvraMidiSequence::Ptr s (new OvraMidiSequence());
        s->createEmptyTrack();
        auto& signature = s->getTimeSignatureObject();
        signature.nominator = numerator;
        signature.denominator = denominator;
        signature.numBars = bars;

        if (fixedQuarters > 0.0)
            s->setLengthInQuarters (fixedQuarters);

        player->addSequence (s);
        ASSERT_TRUE (player->play (0));
    }

    /** Blocks of the input, each after the MIDI chain (and with it the player) has run. */
    StereoSignal play (const StereoSignal& input)
    {
        const int total = (int) input[0].size();
        auto out = input;
        juce::AudioSampleBuffer buffer (2, block);

        for (int start = 0; start + block <= total; start += block)
        {
            OvraEventBuffer events;
            rig.root->getMidiProcessorChain()->renderEventBuffer (events, block);

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input[(size_t) c].data() + start, block);

            rig.processBlock (buffer);

            for (int c = 0; c < 2; ++c)
                std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + block, out[(size_t) c].begin() + start);
        }

        return out;
    }

    EffectRig rig { rate, block };
    MidiPlayer* player = nullptr;
    MidiMetronome* metronome = nullptr;
};

/** Where a click starts: a sample above 1e-3 after at least 1000 below it (a click falls below
    that within about 4600 samples). */
std::vector<int> onsets (const std::vector<float>& x)
{
    std::vector<int> found;
    int quiet = 1000;

    for (size_t i = 0; i < x.size(); ++i)
    {
        if (std::abs (x[i]) > 1.0e-3f)
        {
            if (quiet >= 1000)
                found.push_back ((int) i);
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }

    return found;
}

/** The magnitude at w radians per sample over the 512 samples from start. */
double magnitude (const std::vector<float>& x, int start, double w)
{
    std::complex<double> sum;
    for (int i = 0; i < 512; ++i)
        sum += (double) x[(size_t) (start + i)] * std::polar (1.0, -w * i);
    return std::abs (sum);
}

TEST (MidiMetronome, ClicksOnTheBeatsOfThePlayingSequenceWithTheFirstOfEachBarAnOctaveUp)
{
    struct Case
    {
        double numerator, denominator, bars, fixedQuarters;
        int beatLength;
        std::vector<bool> accents;
    };

    const Case cases[] = {
        { 4, 4, 1, 0, samplesPerQuarter, { true, false, false, false } },
        // eighth-note beats: two bars of 6/8 are twelve beats, the first of each bar accented
        { 6, 8, 2, 0, samplesPerQuarter / 2, { true, false, false, false, false, false, true, false, false, false, false, false } },
        // a numerator below 1 counts as 1: every beat starts a bar
        { 0, 4, 1, 4, samplesPerQuarter, { true, true, true, true } },
    };

    for (const auto& c : cases)
    {
        Fixture f;
        f.startSequence (c.numerator, c.denominator, c.bars, c.fixedQuarters);
        f.connect();

        const int beats = (int) c.accents.size();
        // One pass of the sequence, ending before the loop comes round again.
        const auto out = f.play (silence (beats * c.beatLength - block));
        const auto found = onsets (out[0]);

        ASSERT_EQ ((int) found.size(), beats) << c.numerator << "/" << c.denominator;
        EXPECT_EQ (out[0], out[1]);

        for (int b = 0; b < beats; ++b)
        {
            // The player moves on before the effect renders: a beat clicks in the block that reaches it.
            EXPECT_NEAR (found[(size_t) b], b * c.beatLength, block) << "beat " << b;

            const double low = magnitude (out[0], found[(size_t) b], 0.1);
            const double high = magnitude (out[0], found[(size_t) b], 0.2);

            const double wanted = c.accents[(size_t) b] ? high : low;
            const double other = c.accents[(size_t) b] ? low : high;
            EXPECT_GT (wanted, 5.0 * other) << c.numerator << "/" << c.denominator << " beat " << b;
        }
    }
}

TEST (MidiMetronome, DisabledUnconnectedOrStoppedItPassesTheInput)
{
    juce::Random r (2);
    auto input = silence (8192);
    for (auto& ch : input)
        for (auto& x : ch)
            x = r.nextFloat() - 0.5f;

    enum Situation { fresh, disabled, unknownId, notAPlayer, stopped, playerDeleted };

    for (auto situation : { fresh, disabled, unknownId, notAPlayer, stopped, playerDeleted })
    {
        Fixture f;
        f.startSequence (4, 4, 1);

        switch (situation)
        {
            case fresh: break;
            case disabled: f.connect (false); break;
            case unknownId: f.connect (true, "NoSuchPlayer"); break;
            case notAPlayer: f.connect (true, "fx"); break; // the metronome itself
            case stopped:
                f.connect();
                f.player->stop (0);
                break;
            case playerDeleted:
                f.connect();
                ASSERT_EQ (f.metronome->getConnectedPlayer(), f.player);
                f.rig.root->getMidiProcessorChain()->getHandler()->remove (f.player);
                break;
        }

        if (situation != disabled && situation != stopped)
        {
            EXPECT_EQ (f.metronome->getConnectedPlayer(), nullptr) << situation;
        }

        EXPECT_EQ (f.play (input), input) << situation;
    }
}

TEST (MidiMetronome, StateAttributesAndNoiseOnlyClick)
{
    Fixture f;
    EXPECT_EQ (f.metronome->exportAsValueTree()["PlayerID"].toString(), "");
    EXPECT_EQ (f.metronome->getDefaultValue (MidiMetronome::Volume), -12.0f);
    EXPECT_NEAR (f.metronome->getAttribute (MidiMetronome::Volume), -12.04f, 0.01f);

    f.metronome->setAttribute (MidiMetronome::Volume, -100.0f, juce::dontSendNotification);
    EXPECT_EQ (f.metronome->getAttribute (MidiMetronome::Volume), -100.0f);

    f.startSequence (4, 4, 1);
    f.connect();
    const auto state = f.metronome->exportAsValueTree();
    EXPECT_EQ (state["PlayerID"].toString(), "Player");
    EXPECT_EQ ((double) state["Enabled"], 1.0);
    EXPECT_NEAR ((double) state["Volume"], -12.0, 1.0e-4);

    // Noise only: every value lies between -0.5 x gain and 0.
    f.metronome->setAttribute (MidiMetronome::NoiseAmount, 1.0f, juce::dontSendNotification);
    const auto out = f.play (silence (8192));
    float lowest = 0.0f;
    for (auto x : out[0])
    {
        ASSERT_LE (x, 0.0f);
        lowest = juce::jmin (lowest, x);
    }
    // The gain of -12 dB is 0.2512, a little more than a quarter.
    EXPECT_GE (lowest, -0.5f * std::pow (10.0f, -12.0f / 20.0f) - 1.0e-6f);
    EXPECT_LT (lowest, -0.05f);
}

} // namespace MidiMetronomeTest
