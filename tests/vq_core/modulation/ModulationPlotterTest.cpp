// The link between a modulation and the display that plots it: what the plotter is given when it
// is attached, which values reach it, and that either side may go first.
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/synth/SynthTestHelpers.h"

#include "vq_core/modulation/ModulationPlotter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ModulationPlotterTest
{
using namespace ovra;
using namespace ovra::test;

struct RecordingPlotter : public juce::Component,
                          public ModulationPlotter
{
    ~RecordingPlotter() override { detach(); }

    void pushValues (const float* values, int startIndex, int count) noexcept override
    {
        received.insert (received.end(), values + startIndex, values + startIndex + count);
    }

    void setMode (int m) override { mode = m; }
    void setValueTextFunction (std::function<juce::String (float)> f) override { text = std::move (f); }

    std::vector<float> received;
    int mode = -1;
    std::function<juce::String (float)> text;
};

struct Rig
{
    Rig()
    {
        first = new FixedTimeVariant (&tree.mc, "first", Modulation::Mode::Gain, 0.5f);
        second = new FixedTimeVariant (&tree.mc, "second", Modulation::Mode::Gain, 0.5f);
        tree.synth->getGainModulatorChain()->getHandler()->add (first, nullptr);
        tree.synth->getGainModulatorChain()->getHandler()->add (second, nullptr);
    }

    SynthTree tree;
    FixedTimeVariant* first = nullptr;
    FixedTimeVariant* second = nullptr;
    const float values[6] { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f };
};

TEST (ModulationPlotter, AnAttachedPlotterGetsTheModeTheChainTextAndThePushedValues)
{
    Rig rig;
    RecordingPlotter plotter;
    rig.first->setPlotter (&plotter);

    EXPECT_EQ (rig.first->getPlotter(), &plotter);
    EXPECT_EQ (plotter.getSource(), rig.first);
    EXPECT_EQ (plotter.mode, 0);
    ASSERT_TRUE (plotter.text);
    const auto& chainText = rig.tree.synth->getGainModulatorChain()->getModulatorHandler().tableValueConverter;
    EXPECT_EQ (plotter.text (0.25f), chainText (0.25f));

    rig.first->pushPlotterValues (rig.values, 2, 3);
    EXPECT_EQ (plotter.received, (std::vector<float> { 0.3f, 0.4f, 0.5f }));

    // Nothing, or nothing to take: no call.
    rig.first->pushPlotterValues (rig.values, 0, 0);
    rig.first->pushPlotterValues (nullptr, 0, 4);
    rig.second->pushPlotterValues (rig.values, 0, 6);
    EXPECT_EQ (plotter.received.size(), 3u);

    // The chain itself hands its own text over too; a pitch chain its mode.
    RecordingPlotter chainPlotter;
    rig.tree.synth->getPitchModulatorChain()->setPlotter (&chainPlotter);
    EXPECT_EQ (chainPlotter.mode, 1);
    ASSERT_TRUE (chainPlotter.text);
    EXPECT_EQ (chainPlotter.text (0.75f),
               rig.tree.synth->getPitchModulatorChain()->getModulatorHandler().tableValueConverter (0.75f));
}

TEST (ModulationPlotter, OneModulationFeedsOnePlotterAndEitherSideMayGoFirst)
{
    Rig rig;
    auto plotter = std::make_unique<RecordingPlotter>();
    rig.first->setPlotter (plotter.get());

    // Given to another modulation, the plotter leaves the first.
    rig.second->setPlotter (plotter.get());
    EXPECT_EQ (rig.first->getPlotter(), nullptr);
    EXPECT_EQ (plotter->getSource(), rig.second);
    rig.first->pushPlotterValues (rig.values, 0, 6);
    EXPECT_TRUE (plotter->received.empty());

    // A modulation given another plotter leaves the old one.
    RecordingPlotter other;
    rig.second->setPlotter (&other);
    EXPECT_EQ (plotter->getSource(), nullptr);
    EXPECT_EQ (other.getSource(), rig.second);

    // A component that is no plotter (or null) detaches.
    juce::Component plain;
    rig.second->setPlotter (&plain);
    EXPECT_EQ (rig.second->getPlotter(), nullptr);
    EXPECT_EQ (other.getSource(), nullptr);

    // The plotter goes first: the modulation pushes into nothing.
    rig.first->setPlotter (plotter.get());
    plotter.reset();
    EXPECT_EQ (rig.first->getPlotter(), nullptr);
    rig.first->pushPlotterValues (rig.values, 0, 6);

    // The modulation goes first: the plotter is fed by nobody.
    rig.second->setPlotter (&other);
    rig.tree.synth->getGainModulatorChain()->getHandler()->remove (rig.second, true);
    EXPECT_EQ (other.getSource(), nullptr);
}

TEST (ModulationPlotter, AnEnvelopeFeedsItsPlotterOnlyForTheLastStartedVoice)
{
    SynthTree tree;
    ASSERT_NE (tree.envelope, nullptr);
    RecordingPlotter plotter;
    tree.envelope->setPlotter (&plotter);
    const float values[2] { 0.25f, 0.75f };

    tree.envelope->lastStartedVoice = 3;
    tree.envelope->currentVoice = 2;
    const bool wanted = tree.envelope->wantsPlotterValues();
    tree.envelope->pushPlotterValues (values, 0, 2);
    EXPECT_EQ (plotter.received.size(), wanted ? 2u : 0u);

    tree.envelope->currentVoice = 3;
    EXPECT_TRUE (tree.envelope->wantsPlotterValues());
    tree.envelope->pushPlotterValues (values, 0, 2);
    EXPECT_EQ (plotter.received.back(), 0.75f);
    tree.envelope->currentVoice = -1;
}

} // namespace ModulationPlotterTest
