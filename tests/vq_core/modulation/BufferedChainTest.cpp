/*
 * Drives a buffered modulator chain with modulators of fixed output, so that each expected sample
 * can be worked out by hand. Each block follows one order: a note-on and a voice start where voice
 * modulators are involved, then the monophonic values, then the values of a voice, then the
 * optional expansion from one value per eight samples to one per sample. A null voice buffer means
 * that the block is constant and getConstantValue() holds its value, so the tests check the
 * pointer together with the constant. The later tests compare whole signals: expansion against a
 * double precision model, and steady envelope blocks against rendered ones, bit by bit.
 */
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>

namespace bufferedChainTest
{

using namespace ovra;
using namespace ovra::test;
using Mode = Modulation::Mode;
using BufferedChain = ModulatorChain::BufferedChain;

namespace
{
// Member order matters here: chain is built from owner, and owner from mc, so chain comes last and
// is destroyed first.
struct BufferedFixture
{
    explicit BufferedFixture (Mode m, int type = BufferedChain::Spec::Normal)
        : chain (BufferedChain::Spec { &owner, "chain", type, m })
    {
        // Blocks of 64 samples hold 8 control values. Preparing here means that modulators added
        // later join a chain that is already prepared.
        chain.prepareToPlay (44100.0, 64);
    }

    // Takes a modulator made with new and hands the same pointer back, so a test can keep changing
    // it while it sits in the chain. No test deletes what it passes in.
    template <class T>
    T* add (T* m)
    {
        chain.getChain()->getHandler()->add (m, nullptr);
        return m;
    }

    // The note-on has to come before the voice start: a voice start modulator takes its value at
    // the note-on and files it for the voice at startVoice.
    void start (int voice)
    {
        chain.handleEvent (noteOn);
        chain.startVoice (voice);
    }

    // With the default step of 8 the buffer is read at control rate, so sample 16 is index 2 and a
    // range of 64 samples gives 8 values. With another step the sample number is the index, which
    // fits an expanded buffer. The chain must have voice values, because the pointer is read
    // without a null check.
    std::vector<float> voiceValues (int startSample, int numSamples, int step = 8)
    {
        std::vector<float> r;
        const float* v = chain.getVoiceValues (0);
        for (int i = startSample; i < startSample + numSamples; i += step)
            r.push_back (v[step == 8 ? i / 8 : i]);
        return r;
    }

    OvraEvent noteOn { OvraEvent::Type::NoteOn, 60, 100, 1 };
    TestMainController mc;
    TestModulationOwner owner { &mc, "owner" };
    BufferedChain chain;
};

void expectNear (const std::vector<float>& actual, const std::vector<float>& expected)
{
    // Ends this helper before the loop could read past the shorter vector. A fatal assertion only
    // leaves the function it stands in, so the calling test still runs on.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-5f) << "at " << i;
}
} // namespace

TEST (BufferedChainTest, VoiceStartOnlyGivesAConstantAndARampWhenTheValueMoved)
{
    BufferedFixture f (Mode::Gain);
    auto* vs = f.add (new FixedVoiceStart (&f.mc, "v", Mode::Gain, 0.5f));

    f.start (2);
    f.chain.calculateMonophonicValues (0, 64);
    f.chain.calculateVoiceValues (2, 0, 64);
    EXPECT_EQ (f.chain.getVoiceValues (0), nullptr);
    EXPECT_EQ (f.chain.getConstantValue(), 0.5f);
    EXPECT_EQ (f.chain.getValueAt (40), 0.5f);

    // The voice restarts with 0.9: a ramp from 0.5 in the voice buffer, the constant is the new value.
    vs->value = 0.9f;
    // The note-on makes the modulator take 0.9; without it the following startVoice would file the
    // old 0.5 again.
    f.chain.handleEvent (f.noteOn);
    vs->startVoice (2); // files the value without resetting the chain's ramp start
    f.chain.calculateVoiceValues (2, 0, 64);
    EXPECT_EQ (f.chain.getVoiceValues (0), nullptr);
    EXPECT_FLOAT_EQ (f.chain.getConstantValue(), 0.9f);
    EXPECT_FLOAT_EQ (f.chain.getLastVoiceStartValue(), 0.9f);
}

TEST (BufferedChainTest, BypassedChainsReportTheNeutralConstant)
{
    // Neutral is the value that changes nothing: 1 for a factor, 0 for a sum. Both modulators give
    // 0.3, so a value that slipped through the bypass would show up in the constant.
    for (auto [mode, neutral] : { std::pair { Mode::Gain, 1.0f }, { Mode::Additive, 0.0f } })
    {
        BufferedFixture f (mode);
        f.add (new FixedTimeVariant (&f.mc, "lfo", mode, 0.3f));
        f.add (new FixedVoiceStart (&f.mc, "v", mode, 0.3f));
        f.chain.getChain()->setBypassed (true, juce::dontSendNotification);

        f.start (0);
        f.chain.calculateMonophonicValues (0, 64);
        f.chain.calculateVoiceValues (0, 0, 64);
        EXPECT_EQ (f.chain.getVoiceValues (0), nullptr);
        EXPECT_EQ (f.chain.getMonophonicValues (0), nullptr);
        EXPECT_EQ (f.chain.getConstantValue(), neutral);
        EXPECT_FALSE (f.chain.shouldBeProcessed());
    }
}

TEST (BufferedChainTest, AnLfoAloneSharesTheMonophonicBufferWithEveryVoice)
{
    // No voice start modulator and no envelope is added, so nothing differs between voices and the
    // chain can hand out one buffer for all of them. The test compares pointers, not just
    // contents.
    BufferedFixture f (Mode::Gain);
    auto* lfo = new FixedTimeVariant (&f.mc, "lfo", Mode::Gain, 0.25f);
    // An intensity set before joining applies at once. Otherwise it would ramp in from 0 and the
    // first values would lie near 1 instead of at 0.25.
    lfo->setIntensity (1.0f);
    f.add (lfo);

    f.chain.calculateMonophonicValues (0, 64);
    for (int voice : { 0, 17 })
    {
        f.chain.calculateVoiceValues (voice, 0, 64);
        EXPECT_EQ (f.chain.getVoiceValues (0), f.chain.getMonophonicValues (0));
    }

    // Without sharing, the voice gets a buffer of its own that holds the same eight values of
    // 0.25, so writing to it would leave the monophonic buffer as it is.
    f.chain.disableMonophonicBufferSharing();
    f.chain.calculateVoiceValues (0, 0, 64);
    EXPECT_NE (f.chain.getVoiceValues (0), f.chain.getMonophonicValues (0));
    expectNear (f.voiceValues (0, 64), std::vector<float> (8, 0.25f));
}

TEST (BufferedChainTest, VoiceValuesCombineVoiceStartEnvelopesAndMonophonicValues)
{
    // Gain multiplies: 0.5 x 0.5 x 0.5 = 0.125, or 0.25 without the LFO. Additive sums: 1.5, or
    // 1.0 without it. Pitch sums octaves and then converts: 2^1.5, or 2^1 = 2 without it.
    struct Case
    {
        Mode mode;
        float expected, withoutMono;
    };

    // voice start 0.5, polyphonic envelope 0.5, LFO 0.5 (intensity 1, unipolar): in pitch mode each
    // adds half an octave
    for (auto c : { Case { Mode::Gain, 0.125f, 0.25f }, Case { Mode::Additive, 1.5f, 1.0f },
                    Case { Mode::Pitch, std::pow (2.0f, 1.5f), 2.0f } })
    {
        BufferedFixture f (c.mode);
        // Intensities set before the modulators join a prepared chain are taken over without a ramp.
        auto* vs = new FixedVoiceStart (&f.mc, "v", c.mode, 0.5f);
        auto* env = new FixedEnvelope (&f.mc, "e", c.mode, 0.5f);
        auto* tv = new FixedTimeVariant (&f.mc, "t", c.mode, 0.5f);
        // The list type is spelled out because three different pointer types in plain braces would
        // not deduce to one.
        for (Modulation* m : std::initializer_list<Modulation*> { vs, env, tv })
        {
            // Pitch and additive modulators start out bipolar, where 0.5 is the centre and would
            // add nothing.
            m->setIsBipolar (false);
            m->setIntensity (1.0f);
        }
        f.add (vs);
        f.add (env);
        f.add (tv);

        f.start (3);
        f.chain.calculateMonophonicValues (0, 64);
        f.chain.calculateVoiceValues (3, 0, 64);
        // Must be fatal, as voiceValues() reads through this pointer.
        ASSERT_NE (f.chain.getVoiceValues (0), nullptr);
        expectNear (f.voiceValues (0, 64), std::vector<float> (8, c.expected));

        // The switch takes effect at the next calculateVoiceValues. The monophonic values of the
        // block are not calculated again, they are just left out.
        f.chain.setIncludeMonophonicValues (false);
        f.chain.calculateVoiceValues (3, 0, 64);
        expectNear (f.voiceValues (0, 64), std::vector<float> (8, c.withoutMono));
    }
}

TEST (BufferedChainTest, ExpansionRampsFromTheLastValueOrCollapsesToAConstant)
{
    // Each block needs its control values calculated before it is expanded, and the ramp value
    // carried from block to block links them. That is why the three parts below share one fixture
    // and depend on their order.
    BufferedFixture f (Mode::Gain);
    auto* lfo = new FixedTimeVariant (&f.mc, "lfo", Mode::Gain, 1.0f);
    lfo->setIntensity (1.0f);
    f.add (lfo);

    // Equal to the previous ramp value (the neutral 1): constant.
    f.chain.calculateMonophonicValues (0, 64);
    f.chain.calculateVoiceValues (0, 0, 64);
    f.chain.expandVoiceValuesToAudioRate (0, 0, 64);
    EXPECT_EQ (f.chain.getVoiceValues (0), nullptr);
    EXPECT_EQ (f.chain.getConstantValue(), 1.0f);

    // A single differing control value turns the whole block into a ramp that trails by one step.
    lfo->ramp = [] (int i) { return i == 3 ? 0.5f : 1.0f; };
    f.chain.calculateMonophonicValues (0, 64);
    f.chain.calculateVoiceValues (0, 0, 64);
    f.chain.expandVoiceValuesToAudioRate (0, 0, 64);
    ASSERT_NE (f.chain.getVoiceValues (0), nullptr);
    EXPECT_EQ (f.chain.getConstantValue(), 1.0f);
    // Control value k is reached over samples 8k to 8k + 7, starting from value k - 1. Value 3 is
    // 0.5, so the line falls from 1 at sample 24 through 0.75 at 28 to 0.5 at 32, and is back at
    // 0.75 at 36 on its way to 1.
    const float* v = f.chain.getVoiceValues (0);
    EXPECT_EQ (v[0], 1.0f);
    EXPECT_FLOAT_EQ (v[24], 1.0f);
    EXPECT_FLOAT_EQ (v[28], 0.75f);
    EXPECT_FLOAT_EQ (v[32], 0.5f);
    EXPECT_FLOAT_EQ (v[36], 0.75f);
    EXPECT_FLOAT_EQ (v[63], 1.0f);

    // The next block starts where this one ended.
    lfo->ramp = [] (int) { return 0.0f; };
    f.chain.calculateMonophonicValues (0, 64);
    f.chain.calculateVoiceValues (0, 0, 64);
    f.chain.expandVoiceValuesToAudioRate (0, 0, 64);
    v = f.chain.getVoiceValues (0);
    // The ramp value left over is 1, so the drop to 0 takes the first eight samples: 1 at sample
    // 0, 0.5 at 4, and 0 from sample 8 on.
    EXPECT_EQ (v[0], 1.0f);
    EXPECT_FLOAT_EQ (v[4], 0.5f);
    EXPECT_EQ (v[8], 0.0f);
}

// Unlike the voice expansion, which reports a constant block with a null pointer, the monophonic
// expansion writes all samples even when they are equal.
TEST (BufferedChainTest, MonophonicExpansionFillsConstantBlocksWithTheRampValue)
{
    BufferedFixture f (Mode::Pitch);
    auto* lfo = new FixedTimeVariant (&f.mc, "lfo", Mode::Pitch, 1.0f);
    lfo->setIntensity (1.0f);
    f.add (lfo);

    f.chain.calculateMonophonicValues (0, 64); // bipolar 1 -> one octave up
    f.chain.expandMonophonicValuesToAudioRate (0, 64);
    const float* m = f.chain.getMonophonicValues (0);
    EXPECT_EQ (m[0], 1.0f);
    // The line runs between the factors 1 and 2, not between octaves: half way it is 1.5, where
    // half an octave would be about 1.414.
    EXPECT_FLOAT_EQ (m[4], 1.5f);
    EXPECT_FLOAT_EQ (m[63], 2.0f);

    // The ramp value is now 2 and so are all control values, which makes this block constant. The
    // pointer m from the first block is read again below, so the test also relies on the buffer
    // staying where it was.
    f.chain.calculateMonophonicValues (0, 64);
    f.chain.expandMonophonicValuesToAudioRate (0, 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (m[i], 2.0f);
}

TEST (BufferedChainTest, ExpansionDoesNotDependOnTheBlockSize)
{
    // Control values that wobble by less than 0.001 (a slight tremolo) are still a ramp at every
    // block size: a block is constant only when it holds the ramp value exactly. The reference
    // is the expansion in double precision: straight lines from each control value to the next,
    // one step behind, starting from the neutral 1.
    constexpr int numValues = 2048;
    // Stays between 0.9992 and 1, so the difference between neighbouring values is tiny but hardly
    // ever zero.
    const auto control = [] (int k) { return 1.0 - 0.0004 * (1.0 + std::sin (0.05 * k)); };

    std::vector<double> model ((size_t) numValues * 8);
    for (int k = 0; k < numValues; ++k)
    {
        // The modulator delivers floats, so the model rounds its control values to float as well.
        // What is left to measure is the error of the expansion alone.
        const double previous = k == 0 ? 1.0 : (double) (float) control (k - 1);
        for (int j = 0; j < 8; ++j)
            model[(size_t) (8 * k + j)] = previous + ((double) (float) control (k) - previous) * j / 8.0;
    }

    // Block sizes stay multiples of 8, so each block holds whole control values and done / 8 is
    // exact.
    for (int blockSize = 8; blockSize <= 4096; blockSize += 8)
    {
        BufferedFixture f (Mode::Gain);
        // The fixture prepared for 64 samples; the largest block here needs 4096.
        f.chain.prepareToPlay (44100.0, 4096);
        auto* lfo = new FixedTimeVariant (&f.mc, "lfo", Mode::Gain, 1.0f);
        lfo->setIntensity (1.0f);
        f.add (lfo);
        int first = 0;
        // The index i starts at 0 in each block, so first, captured by reference, turns it into a
        // position in the whole signal. It has to be set before the values of a block are
        // calculated.
        lfo->ramp = [&] (int i) { return (float) control (first + i); };

        double worst = 0.0;
        for (int done = 0; done < numValues * 8; done += blockSize)
        {
            // The last block may be shorter: with blocks of 24, 682 blocks cover 16368 of the
            // 16384 samples and 16 remain.
            const int n = std::min (blockSize, numValues * 8 - done);
            first = done / 8;
            f.chain.calculateMonophonicValues (0, n);
            f.chain.expandMonophonicValuesToAudioRate (0, n);
            const float* m = f.chain.getMonophonicValues (0);
            for (int i = 0; i < n; ++i)
                worst = std::max (worst, std::abs ((double) m[i] - model[(size_t) (done + i)]));
        }

        // Floats just below 1 lie about 6e-8 apart, so the limit is less than two such steps. An
        // error that built up along a long ramp would exceed it.
        ASSERT_LT (worst, 1.0e-7) << "blocks of " << blockSize;
    }
}

// Such a chain has just one value per voice start, so it is read through the constant. Both
// calculate calls must still be possible without buffers, as callers run the same sequence for
// either type.
TEST (BufferedChainTest, VoiceStartOnlyChainsHaveNoBuffers)
{
    BufferedFixture f (Mode::Gain, BufferedChain::Spec::VoiceStartOnly);
    EXPECT_TRUE (f.chain.getChain()->isVoiceStartOnly());
    EXPECT_EQ (f.chain.getScratchBuffer(), nullptr);

    f.add (new FixedVoiceStart (&f.mc, "v", Mode::Gain, 0.5f));
    f.start (0);
    f.chain.calculateMonophonicValues (0, 64);
    f.chain.calculateVoiceValues (0, 0, 64);
    EXPECT_EQ (f.chain.getConstantValue(), 0.5f);
}

TEST (BufferedChainTest, ChainListsBuildTheirChainsInDeclarationOrder)
{
    TestMainController mc;
    TestModulationOwner owner (&mc, "owner");
    ModulatorChain::BufferedChainList list;
    list.add ({ &owner, "Gain Modulation", 0, Mode::Gain });
    list.add ({ &owner, "Pitch Modulation", 0, Mode::Pitch });
    // Adding only collects the specs; the chains exist from finalise() on, and indexing is
    // meaningful only after that.
    EXPECT_EQ (list.size(), 0);
    list.finalise();

    ASSERT_EQ (list.size(), 2);
    EXPECT_TRUE (list.isFinalised());
    EXPECT_EQ (list[1].getChain()->getId(), "Pitch Modulation");
    EXPECT_EQ (list[1].getChain()->getMode(), Mode::Pitch);
    EXPECT_EQ (list[0].getChain()->getVoiceAmount(), 256);
}

namespace
{
/** An envelope whose block is one level per voice, or a rising ramp while the voice is marked as
    moving; with answersSteady it tells the chain so whenever the block is flat. */
class LevelEnvelope : public FixedEnvelope
{
public:
    // Modulation is a virtual base, so the most derived class has to construct it. The mode passed
    // to FixedEnvelope does not reach it.
    LevelEnvelope (MainController* mc, const juce::String& id, bool steady)
        : Modulation (Mode::Gain), FixedEnvelope (mc, id, Mode::Gain, 1.0f), answersSteady (steady)
    {
        levels.fill (1.0f);
        moving.fill (false);
    }

    // Needs currentVoice to be between 0 and 7, since it indexes both arrays. A moving block of 8
    // values at level 1 runs 0.125, 0.25 and so on up to 1, so it ends on the level that a flat
    // block would hold.
    void computeBlock (int startIndex, int numValues) override
    {
        ++numComputed;
        auto* d = internalBuffer.getWritePointer (0);
        for (int i = 0; i < numValues; ++i)
            d[startIndex + i] = moving[(size_t) currentVoice] ? levels[(size_t) currentVoice] * (float) (i + 1) / (float) numValues
                                                              : levels[(size_t) currentVoice];
    }

    // Must give exactly the level that computeBlock() would write, or the shortcut and the
    // rendered block would differ. On false, value is left untouched and the block has to be
    // rendered.
    bool getSteadyBlockValue (int voice, float& value) const noexcept override
    {
        if (! answersSteady || moving[(size_t) voice])
            return false;

        value = levels[(size_t) voice];
        return true;
    }

    const bool answersSteady;
    std::array<float, 8> levels;
    std::array<bool, 8> moving;
    // Counts renderings, which is how the test proves that the shortcut was really taken and not
    // merely that the results agree.
    int numComputed = 0;
};
} // namespace

// A block the envelopes call steady must come out as the rendered block does, to the bit: the
// same chain with envelopes that never answer is the reference. Voices hold, change level, move,
// restart with a new start value, take a new intensity (ramped) and a NaN. Asked voice by voice
// and within a voice pass (the chain's switches read once for all voices), the same.
TEST (BufferedChainTest, SteadyEnvelopeBlocksGiveTheBitsOfRenderedOnes)
{
    for (const bool expand : { true, false })
    {
        // One chain with a voice start modulator and two envelopes. The pointers stay valid as
        // long as the fixture f, whose chain the modulators have joined.
        struct Side
        {
            explicit Side (bool steady)
            {
                f.chain.setExpandToAudioRate (true);
                vs = f.add (new FixedVoiceStart (&f.mc, "v", Mode::Gain, 0.8f));
                a = new LevelEnvelope (&f.mc, "a", steady);
                b = new LevelEnvelope (&f.mc, "b", steady);
                a->setIntensity (0.7f); // before joining: taken over at once
                b->setIntensity (1.0f);
                f.add (a);
                f.add (b);
            }

            BufferedFixture f { Mode::Gain };
            FixedVoiceStart* vs = nullptr;
            LevelEnvelope *a = nullptr, *b = nullptr;
        };

        // The three sides get the same changes at the same blocks. They differ only in whether the
        // envelopes answer and in how the voice values are asked for.
        Side reference (false), steady (true), pass (true);
        for (auto* side : { &reference, &steady, &pass })
            side->f.chain.setExpandToAudioRate (expand);
        constexpr int numVoices = 4;

        for (auto* side : { &reference, &steady, &pass })
            for (int v = 0; v < numVoices; ++v)
                side->f.start (v);

        for (int block = 0; block < 48; ++block)
        {
            for (auto* side : { &reference, &steady, &pass })
            {
                auto& s = *side;
                switch (block)
                {
                    case 4: s.a->levels[1] = 0.25f; break;
                    case 9: s.b->moving[2] = true; break;
                    case 12: s.b->moving[2] = false; break;
                    case 16: s.a->setIntensity (0.4f); break;
                    case 24: s.vs->value = 0.3f; s.vs->startVoice (0); break;
                    case 28: s.f.start (1); break;
                    case 32: s.b->levels[2] = std::numeric_limits<float>::quiet_NaN(); break;
                    case 36: s.b->levels[2] = 0.5f; s.b->levels[3] = 0.0f; break;
                    default: break;
                }
                s.f.chain.calculateMonophonicValues (0, 64);
            }

            // Comes after the changes of this block and its monophonic values, and before the
            // first voice, because what is read here serves all four voices.
            pass.f.chain.prepareVoicePass();

            for (int v = 0; v < numVoices; ++v)
            {
                float r[64], t[64], u[64];
                bool hasValues[3] {};
                float constants[3] {};
                int side = 0;

                for (auto* out : { r, t, u })
                {
                    auto& c = (side == 0 ? reference : side == 1 ? steady : pass).f.chain;
                    if (side == 2)
                        c.calculatePassVoiceValues (v, 0, 64);
                    else
                        c.calculateVoiceValues (v, 0, 64);
                    if (c.shouldExpandToAudioRate())
                        c.expandVoiceValuesToAudioRate (v, 0, 64);

                    // Fetched after the expansion, which can turn a buffer into a constant and the
                    // pointer into null.
                    const float* values = c.getVoiceValues (0);
                    hasValues[side] = values != nullptr;
                    constants[side] = c.getConstantValue();
                    // Clears all 64 samples first, because a constant block copies nothing and an
                    // unexpanded one only 8 values, while the comparison covers the whole array.
                    std::fill (out, out + 64, 0.0f);
                    if (values != nullptr)
                        std::copy (values, values + (expand ? 64 : 8), out);
                    ++side;
                }

                for (int k : { 1, 2 })
                {
                    ASSERT_EQ (hasValues[0], hasValues[k]) << "block " << block << " voice " << v << " side " << k;
                    // Compares bytes because NaN is unequal to itself, and because == would accept
                    // 0 for -0.
                    EXPECT_EQ (std::memcmp (constants, constants + k, sizeof (float)), 0) << "block " << block << " voice " << v << " side " << k;
                    EXPECT_EQ (std::memcmp (r, k == 1 ? t : u, sizeof (r)), 0) << "block " << block << " voice " << v << " side " << k;
                }
            }

            for (auto* side : { &steady, &pass })
                EXPECT_EQ (reference.f.chain.getChain()->getDisplayValue(), side->f.chain.getChain()->getDisplayValue()) << "block " << block;
        }

        // Most blocks were taken without rendering the envelopes (the intensity ramp of block 16
        // runs for 50 ms, 35 blocks, on the full path).
        for (auto* side : { &steady, &pass })
        {
            // At one rendering per voice and block the reference counts 48 x 4 = 192, which puts
            // the limits at 144 for a and 96 for b. The intensity ramp of a fills blocks 16 to 47,
            // up to 128 renderings, hence its looser limit. Envelope b must keep its shortcut
            // while a is ramping.
            EXPECT_LT (side->a->numComputed, reference.a->numComputed * 3 / 4);
            EXPECT_LT (side->b->numComputed, reference.b->numComputed / 2);
        }
    }
}
} // namespace bufferedChainTest
