// Which voices of a 256-voice "stk" node a change, an event and a block reach, and the bypass
// crossfade around every "stk" node driven through its tree.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/stk/StkFields.h"
#include "tests/vq_modules/nodes/stk/StkTestRig.h"

namespace StkVoicesTest
{
using namespace vennet;
using namespace vennet::stktest;

using PolyDelay = stk::DelayAWrapper<256>;
using PolyPlucked = stk::PluckedWrapper<256>;

/** Sets "Delay" of its target node from inside the rendering, while the voice renders. */
struct Changer : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "changer"; }
    void addParameters (ParameterDataArray&) override {}
    void process (ProcessBlockData&) noexcept
    {
        if (value >= 0.0)
            target->storeVoiceValue (std::exchange (value, -1.0));
    }
    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}

    NodeBase::Parameter* target = nullptr;
    double value = -1.0;
};

std::vector<int> voicesWithDelay (PolyDelay& w, double samples)
{
    std::vector<int> v;

    for (int i = 0; i < 256; ++i)
        if (w.getSlot (i).object->getDelay() == samples)
            v.push_back (i);

    return v;
}

std::vector<int> allVoices()
{
    std::vector<int> v (256);
    std::iota (v.begin(), v.end(), 0);
    return v;
}

TEST (StkVoices, AChangeReachesEveryVoiceFromTheMessageThreadAndOneFromTheRenderingVoice)
{
    Rig rig (true);
    auto* changerNode = new OvraDspNodeBase<Changer> (&rig.network, nodeTree ("changer", "test.changer"));
    rig.root().addNode (changerNode);
    auto* n = dynamic_cast<stk::Node<PolyDelay>*> (rig.add (stkTree ("delay_a")));
    ASSERT_NE (n, nullptr);
    auto& w = n->getObject();

    // Before the first prepare a change reaches every voice.
    n->getParameter (0)->storeVoiceValue (1.0);
    EXPECT_EQ (voicesWithDelay (w, 44.1), allVoices());

    rig.network.prepareToPlay (44100.0, 64);
    EXPECT_EQ (voicesWithDelay (w, 44.1), allVoices());

    // From the message thread while voice 5 renders (the value waits for the renderer, which
    // gives it to every voice).
    n->getParameter (0)->storeVoiceValue (2.0);
    rig.render (testSignal (64), 64, {}, 5);
    EXPECT_EQ (voicesWithDelay (w, 88.2), allVoices());

    // The wrapper's own setter on the message thread while the voice index names voice 5.
    {
        const DspNetwork::ScopedVoiceSetter voice (rig.network, 5);
        w.setParameter (0, 3.0);
    }

    EXPECT_EQ (voicesWithDelay (w, 132.3), allVoices());

    // From inside the rendering of voice 5 (the audio thread): voice 5 only.
    changerNode->getObject().target = n->getParameter (0);
    changerNode->getObject().value = 4.0;
    rig.render (testSignal (64), 64, {}, 5);
    EXPECT_EQ (voicesWithDelay (w, 176.4), std::vector<int> { 5 });
    EXPECT_EQ (voicesWithDelay (w, 132.3).size(), 255u);
}

TEST (StkVoices, EventsAndBlocksGoToTheSlotOfTheVoiceIndex)
{
    PolyPlucked w;
    std::atomic<int> voiceIndex { 3 };
    w.prepare ({ 1, 64, 44100.0, &voiceIndex });

    // "Frequency" 0 left every loop gain at 0.995; a note-on at 440 Hz sets its slot's to
    // 0.995 + 440 x 0.000005.
    auto slotsPlayed = [&]
    {
        std::vector<int> v;

        for (int i = 0; i < 256; ++i)
            if (fields::loopGain (*w.getSlot (i).object) != 0.995)
                v.push_back (i);

        return v;
    };

    ovra::OvraEvent on (ovra::OvraEvent::Type::NoteOn, 69, 127, 1);
    ovra::test::JobThread audio ("voice");
    audio.call ([&] { w.handleEvent (on); });
    EXPECT_EQ (slotsPlayed(), std::vector<int> { 3 });

    voiceIndex = -1;
    audio.call ([&] { w.handleEvent (on); });
    EXPECT_EQ (slotsPlayed(), (std::vector<int> { 3, 255 }));

    // A block while the index is 300 plays slot 44 (the low eight bits).
    voiceIndex = 300;
    w.handleEvent (on);
    EXPECT_EQ (slotsPlayed(), (std::vector<int> { 3, 44, 255 }));

    juce::AudioSampleBuffer b (1, 64);
    b.clear();
    Block block (b);
    w.process (block.d);
    EXPECT_NE (b.getMagnitude (0, 64), 0.0f);

    // A controller is not a note.
    voiceIndex = 7;
    ovra::OvraEvent cc (ovra::OvraEvent::Type::Controller, 1, 64, 1);
    w.handleEvent (cc);
    EXPECT_EQ (slotsPlayed(), (std::vector<int> { 3, 44, 255 }));
}

TEST (StkVoices, EveryVoiceHasItsObjectBeforePrepareAndTheFirstVoiceAloneWithoutAVoiceIndex)
{
    PolyDelay w;

    for (int i = 0; i < 256; ++i)
        ASSERT_NE (w.getSlot (i).object, nullptr) << i;

    EXPECT_EQ (w.getSlot (17).sampleRate, ::stk::Stk::sampleRate());

    w.prepare ({ 1, 64, 48000.0, nullptr });
    w.setParameter (0, 10.0);
    EXPECT_EQ (w.getSlot (0).object->getDelay(), 480.0);
    EXPECT_EQ (w.getSlot (1).object->getDelay(), 0.5);
    EXPECT_EQ (w.getSlot (0).sampleRate, 48000.0);
}

/** The bypass crossfade's gain, sample by sample, as the linear ramp of the tree's changes
    describes it: each change starts from the gain reached, steps = floor (ms x 0.001 x rate). */
struct Crossfade
{
    void toggle (bool bypassed, int steps)
    {
        const float target = bypassed ? 0.0f : 1.0f;

        if (target == this->target)
            return;

        this->target = target;
        remaining = steps;

        if (steps > 0)
            step = (target - gain) / (float) steps;
        else
            gain = target;
    }

    float next()
    {
        if (remaining > 0 && --remaining > 0)
            gain += step;
        else
            gain = target;

        return gain;
    }

    float gain = 1.0f, target = 1.0f, step = 0.0f;
    int remaining = 0;
};

/** The delay node's wet signal alone, by the reference. */
Signal wetSignal (const Signal& x, double delayMs)
{
    return renderReference ("delay_a", 44100.0, { delayMs }, x);
}

TEST (StkVoices, BypassCrossfadesThroughTheNodeTree)
{
    struct Row
    {
        juce::var rampTime;
        int steps;
        int retoggleAt;
    };

    // 20 ms at 44100 Hz is 882 samples; a toggle back in mid-fade starts from the gain reached;
    // 0 and -1 switch at once; 2000 is held at 1000 ms.
    for (const auto& r : { Row { juce::var(), 882, -1 }, Row { juce::var(), 882, 400 }, Row { 0.0, 0, -1 }, Row { -1.0, 0, -1 }, Row { 2000.0, 44100, 3000 } })
    {
        SCOPED_TRACE ("ramp " + r.rampTime.toString() + " retoggle " + juce::String (r.retoggleAt));
        Rig rig;
        auto tree = stkTree ("delay_a", { { "Delay", 2.0 } });

        if (! r.rampTime.isVoid())
            tree.setProperty (PropertyIds::BypassRampTimeMs, r.rampTime, nullptr);

        rig.add (tree);
        rig.network.prepareToPlay (44100.0, 64);

        const int length = 6400;
        const auto x = testSignal (length);
        const auto wet = wetSignal (x, 2.0);
        Signal y = x;
        Crossfade fade;

        for (int start = 0; start < length; start += 64)
        {
            if (start == 64)
            {
                tree.setProperty (PropertyIds::Bypassed, true, nullptr);
                fade.toggle (true, r.steps);
            }

            if (r.retoggleAt >= 0 && start == 64 + (r.retoggleAt / 64) * 64)
            {
                tree.setProperty (PropertyIds::Bypassed, false, nullptr);
                fade.toggle (false, r.steps);
            }

            Signal piece { std::vector<float> (x[0].begin() + start, x[0].begin() + start + 64),
                           std::vector<float> (x[1].begin() + start, x[1].begin() + start + 64) };
            piece = rig.render (piece, 64);

            for (int i = 0; i < 64; ++i)
            {
                const float g = fade.next();
                const auto s = (size_t) (start + i);
                const float expected = x[0][s] * (1.0f - g) + wet[0][s] * g;
                ASSERT_NEAR (piece[0][(size_t) i], expected, 1.0e-6) << "sample " << s;
                // Channel 1 is not processed: the mix of its two equal signals (bit-identical
                // to the input outside a fade).
                ASSERT_EQ (piece[1][(size_t) i], x[1][s] * (1.0f - g) + x[1][s] * g);
            }
        }
    }
}

TEST (StkVoices, ANodeMadeBypassedPassesItsFirstBlockAndTicksNothing)
{
    Rig rig;
    auto tree = stkTree ("delay_a", { { "Delay", 2.0 } });
    tree.setProperty (PropertyIds::Bypassed, true, nullptr);
    auto* n = dynamic_cast<stk::Node<stk::DelayAWrapper<1>>*> (rig.add (tree));
    ASSERT_NE (n, nullptr);
    rig.network.prepareToPlay (44100.0, 512);

    const auto x = testSignal (512);
    EXPECT_EQ (rig.render (x, 512), x);
    EXPECT_EQ (n->getObject().getSlot (0).object->lastOut(), 0.0);
    EXPECT_FALSE (n->getWrapper().isRamping());
}
} // namespace StkVoicesTest
