// The parameters of the "stk" nodes: the delay time in samples at each rate and its limits, the
// reverb times the toolkit refuses, the chorus modulators, the release amplitude and what a
// note-off does with it, the stored "Parameter" trees of a new node, a restored value reaching
// the object without a second tree, undoable trees, and the bypass ramp time in the tree.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/stk/StkFields.h"
#include "tests/vq_modules/nodes/stk/StkTestRig.h"

namespace StkParametersTest
{
using namespace vennet;
using namespace vennet::stktest;

template <class W>
W& objectOf (NodeBase* n)
{
    auto* node = dynamic_cast<stk::Node<W>*> (n);

    if (node == nullptr)
        throw std::runtime_error ("not the expected node type");

    return node->getObject();
}

/** The delay in samples of a voice of a delay node of either voice count. */
template <template <int> class W>
double delayOf (NodeBase* n, bool poly, int voice)
{
    return poly ? objectOf<W<256>> (n).getSlot (voice).object->getDelay() : objectOf<W<1>> (n).getSlot (voice).object->getDelay();
}

TEST (StkParameters, DelayInSamplesAtTheVoicesRateWithinTheLine)
{
    struct Row
    {
        const char* id;
        double rate, milliseconds, samples;
    };

    // 0 ms is half a sample on both lines (the linear one would take 0); the line's longest
    // delay is 4095 samples whatever the rate; a value beyond the range is held at 10 ms.
    for (const auto& r : { Row { "delay_a", 44100.0, 0.0, 0.5 }, Row { "delay_a", 44100.0, 10.0, 441.0 }, Row { "delay_a", 48000.0, 10.0, 480.0 },
                           Row { "delay_l", 44100.0, 0.0, 0.5 }, Row { "delay_l", 48000.0, 10.0, 480.0 }, Row { "delay_l", 44100.0, 0.005, 0.5 },
                           Row { "delay_a", 500000.0, 10.0, 4095.0 }, Row { "delay_l", 44100.0, 1.0e30, 441.0 },
                           Row { "delay_a", 44100.0, -3.0, 0.5 }, Row { "delay_l", 96000.0, 10.0, 960.0 } })
    {
        SCOPED_TRACE (juce::String (r.id) + " " + juce::String (r.rate) + " Hz " + juce::String (r.milliseconds) + " ms");

        for (bool poly : { false, true })
        {
            Rig rig (poly);
            auto* n = rig.add (stkTree (r.id));
            rig.network.prepareToPlay (r.rate, 64);
            n->getParameter (0)->storeVoiceValue (r.milliseconds);
            rig.render (testSignal (64), 64);

            for (int voice : { 0, 5, 255 })
            {
                const double delay = juce::String (r.id) == "delay_a" ? delayOf<stk::DelayAWrapper> (n, poly, voice) : delayOf<stk::DelayLWrapper> (n, poly, voice);
                EXPECT_NEAR (delay, r.samples, 1.0e-9) << "voice " << voice;

                if (! poly)
                    break;
            }
        }
    }
}

TEST (StkParameters, ReverbTimesTheToolkitRefusesKeepTheDecay)
{
    // A new node shows 0 while its reverb decays in 1 s; 2.5 gives 2.5 s; 0 (and less) again
    // keeps 2.5 s while the parameter keeps the refused value.
    struct Step
    {
        double value, expectedSeconds;
    };

    const std::vector<Step> steps { { 2.5, 2.5 }, { 0.0, 2.5 }, { -1.0, 2.5 }, { 0.25, 0.25 } };

    for (const char* id : { "jc_rev", "prc_rev" })
    {
        SCOPED_TRACE (id);
        Rig rig;
        auto* n = rig.add (stkTree (id));
        rig.network.prepareToPlay (44100.0, 64);

        auto coefficientNow = [&]
        {
            return juce::String (id) == "jc_rev" ? fields::combCoefficient (*objectOf<stk::JCRevWrapper> (n).getSlot (0).object)
                                                 : fields::combCoefficient (*objectOf<stk::PRCRevWrapper> (n).getSlot (0).object);
        };

        auto coefficientFor = [&] (double seconds)
        {
            const LibraryRate rate (44100.0);

            if (juce::String (id) == "jc_rev")
                return fields::combCoefficient (::stk::JCRev (seconds));

            return fields::combCoefficient (::stk::PRCRev (seconds));
        };

        EXPECT_EQ (n->getParameter (0)->data.getProperty (PropertyIds::Value), juce::var (0.0));
        EXPECT_EQ (coefficientNow(), coefficientFor (1.0));

        for (const auto& s : steps)
        {
            n->getParameter (0)->storeVoiceValue (s.value);
            rig.render (testSignal (64), 64);
            EXPECT_EQ (coefficientNow(), coefficientFor (s.expectedSeconds)) << s.value;
        }
    }
}

TEST (StkParameters, ChorusModulatorsAndDepth)
{
    Rig rig;
    auto* n = rig.add (stkTree ("chorus"));
    rig.network.prepareToPlay (44100.0, 64);
    n->getParameter (1)->storeVoiceValue (1.0);
    n->getParameter (0)->storeVoiceValue (0.3);
    rig.render (testSignal (64), 64);

    auto& c = *objectOf<stk::ChorusWrapper> (n).getSlot (0).object;
    EXPECT_NEAR (fields::modulatorFrequency (c, 0, 44100.0), 1.0, 1.0e-9);
    EXPECT_NEAR (fields::modulatorFrequency (c, 1, 44100.0), 1.1111, 1.0e-9);
    EXPECT_EQ (fields::modulationDepth (c), 0.3);

    // A depth outside 0 to 1 is held to the range.
    for (const auto& [outside, held] : { std::pair { 1.5, 1.0 }, std::pair { -0.1, 0.0 } })
    {
        n->getParameter (0)->storeVoiceValue (outside);
        rig.render (testSignal (64), 64);
        EXPECT_EQ (fields::modulationDepth (c), held);
    }
}

TEST (StkParameters, ReleaseIsTheAmplitudeOfTheNextNoteOff)
{
    struct Row
    {
        double release;
        float stored;
    };

    // The next note-off hands the amplitude on: the string's loop gain becomes 1 - r (plucked),
    // (1 - r) x 0.9 for string 0 (guitar). With the default 0 the plucked loop gain stays 1.
    for (const auto& r : { Row { 0.0, 0.0f }, Row { 0.7, 0.7f }, Row { 1.5, 1.0f }, Row { -0.2, 0.0f } })
    {
        for (bool poly : { false, true })
        {
            SCOPED_TRACE (juce::String (r.release) + (poly ? " poly" : " mono"));

            Rig rig (poly);
            auto* notes = poly ? nullptr : rig.addContainer ("container.midichain");
            auto* plucked = rig.add (stkTree ("plucked"), notes);
            auto* guitar = rig.add (stkTree ("guitar"), notes);
            rig.network.prepareToPlay (44100.0, 64);

            for (auto* n : { plucked, guitar })
            {
                // Through the wrapper's setter too: a node parameter may hold its value to its range
                // before the setter sees it.
                n->getParameter (1)->storeVoiceValue (r.release);
            }

            auto& p = poly ? objectOf<stk::PluckedWrapper<256>> (plucked).getSlot (3) : objectOf<stk::PluckedWrapper<1>> (plucked).getSlot (0);
            auto& g = poly ? objectOf<stk::GuitarWrapper<256>> (guitar).getSlot (3) : objectOf<stk::GuitarWrapper<1>> (guitar).getSlot (0);

            if (poly)
            {
                objectOf<stk::PluckedWrapper<256>> (plucked).setParameter (1, r.release);
                objectOf<stk::GuitarWrapper<256>> (guitar).setParameter (1, r.release);
            }
            else
            {
                objectOf<stk::PluckedWrapper<1>> (plucked).setParameter (1, r.release);
                objectOf<stk::GuitarWrapper<1>> (guitar).setParameter (1, r.release);
            }

            EXPECT_EQ (p.noteOffAmplitude, r.stored);
            EXPECT_EQ (g.noteOffAmplitude, r.stored);

            // A note-on and a note-off of another note number: the note-off still releases.
            rig.render (testSignal (64, 0.0f), 64, { { 0, true, 60, 100, 2 } }, 3);
            rig.render (testSignal (64, 0.0f), 64, { { 0, false, 72 } }, 3);

            EXPECT_DOUBLE_EQ (fields::loopGain (*p.object), 1.0 - (double) r.stored);
            EXPECT_DOUBLE_EQ (fields::stringLoopGain (*g.object, 0), (1.0 - (double) r.stored) * 0.9);
        }
    }
}

TEST (StkParameters, ANewFormantFilterStoresItsDefinitionsAndStartsAtZero)
{
    Rig rig;
    auto tree = stkTree ("formswep");
    auto* n = rig.add (tree);
    ASSERT_NE (n, nullptr);

    const auto parameters = tree.getChildWithName (PropertyIds::Parameters);
    ASSERT_EQ (parameters.getNumChildren(), 2);

    struct Expected
    {
        const char* id;
        double minValue, maxValue, step, skew;
    };

    const Expected expected[] = { { "Frequency", 20.0, 20000.0, 0.1, 0.22990455846863825 }, { "Radius", 0.01, 0.99, 0.01, 1.0 } };

    for (int i = 0; i < 2; ++i)
    {
        const auto p = parameters.getChild (i);
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        const juce::StringArray order { "Inverted", "MinValue", "MaxValue", "LowerLimit", "UpperLimit", "StepSize", "SkewFactor", "ID", "Value" };
        ASSERT_EQ (p.getNumProperties(), order.size());

        for (int k = 0; k < order.size(); ++k)
            EXPECT_EQ (p.getPropertyName (k).toString(), order[k]);

        EXPECT_EQ (p.getType().toString(), "Parameter");
        EXPECT_EQ (p.getProperty ("Inverted"), juce::var (false));
        EXPECT_EQ ((double) p.getProperty ("MinValue"), e.minValue);
        EXPECT_EQ ((double) p.getProperty ("MaxValue"), e.maxValue);
        EXPECT_EQ ((double) p.getProperty ("LowerLimit"), e.minValue);
        EXPECT_EQ ((double) p.getProperty ("UpperLimit"), e.maxValue);
        EXPECT_EQ ((double) p.getProperty ("StepSize"), e.step);
        EXPECT_DOUBLE_EQ ((double) p.getProperty ("SkewFactor"), e.skew);
        EXPECT_EQ (p.getProperty ("ID").toString(), e.id);
        // The declared default 0 lies below both ranges: a new tree starts at the lower bound.
        EXPECT_EQ ((double) p.getProperty ("Value"), e.minValue);
    }

    // Both halves of the resonance start at the lower bounds of their ranges.
    auto& w = objectOf<stk::FormSwepWrapper<1>> (n);
    EXPECT_EQ (stk::helper::FormSwep::getFrequency (*w.getSlot (0).object), 20.0);
    EXPECT_NEAR (stk::helper::FormSwep::getRadius (*w.getSlot (0).object), 0.01, 1e-12);

    // Each parameter keeps the other half the filter holds.
    n->getParameter (0)->storeVoiceValue (800.0);
    n->getParameter (1)->storeVoiceValue (0.5);
    EXPECT_EQ (stk::helper::FormSwep::getFrequency (*w.getSlot (0).object), 800.0);
    EXPECT_EQ (stk::helper::FormSwep::getRadius (*w.getSlot (0).object), 0.5);
}

TEST (StkParameters, ARestoredReverbTimeReachesTheObjectWithoutASecondTree)
{
    Rig rig;
    auto tree = stkTree ("jc_rev", { { "Reverb Time", 3.5 } });
    auto* n = rig.add (tree);
    ASSERT_NE (n, nullptr);

    EXPECT_EQ (tree.getChildWithName (PropertyIds::Parameters).getNumChildren(), 1);
    const LibraryRate rate (44100.0);
    EXPECT_EQ (fields::combCoefficient (*objectOf<stk::JCRevWrapper> (n).getSlot (0).object), fields::combCoefficient (::stk::JCRev (3.5)));
    EXPECT_EQ (objectOf<stk::JCRevWrapper> (n).getStoredValue (0), 3.5);
}

TEST (StkParameters, NewParameterTreesAreUndoableWithUndoOn)
{
    for (bool undo : { true, false })
    {
        SCOPED_TRACE (undo ? "undo on" : "undo off");
        Rig rig;
        rig.network.setUndoEnabled (undo);
        auto& um = rig.network.getUndoManagerObject();
        um.clearUndoHistory();
        auto tree = stkTree ("chorus");
        rig.add (tree);

        const auto parameters = tree.getChildWithName (PropertyIds::Parameters);
        ASSERT_EQ (parameters.getNumChildren(), 2);
        EXPECT_EQ (um.canUndo(), undo);

        if (undo)
        {
            um.undo();
            EXPECT_EQ (parameters.getNumChildren(), 0);
        }
    }
}

TEST (StkParameters, BypassRampTimeInTheTree)
{
    struct Row
    {
        juce::var stored;
        double expectedInTree, expectedRampMs;
    };

    for (const auto& r : { Row { juce::var(), 20.0, 20.0 }, Row { 50.0, 50.0, 50.0 } })
    {
        Rig rig;
        auto tree = stkTree ("delay_a");

        if (! r.stored.isVoid())
            tree.setProperty (PropertyIds::BypassRampTimeMs, r.stored, nullptr);

        auto* n = dynamic_cast<stk::Node<stk::DelayAWrapper<1>>*> (rig.add (tree));
        ASSERT_NE (n, nullptr);
        rig.network.prepareToPlay (44100.0, 64);
        EXPECT_EQ ((double) tree.getProperty (PropertyIds::BypassRampTimeMs), r.expectedInTree);
        EXPECT_EQ (n->getWrapper().rampTimeMs, r.expectedRampMs);

        // A later change reaches the crossfade at once (with the next rendering call).
        tree.setProperty (PropertyIds::BypassRampTimeMs, 5.0, nullptr);
        rig.render (testSignal (64), 64);
        EXPECT_EQ (n->getWrapper().rampTimeMs, 5.0);
    }
}
} // namespace StkParametersTest
