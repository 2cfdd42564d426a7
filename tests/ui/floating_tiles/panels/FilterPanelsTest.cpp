// The two filter panels over a real tree: "FilterDisplay" following a curve equaliser's bands and
// polling a filter effect, "DraggableFilterPanel" giving its overlay the panel's colours, their
// connection lists and what they do once their processor goes.

#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/panels/FilterPanels.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_modules/effects/CurveEq.h"
#include "vq_modules/effects/PolyFilterEffect.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"

#include <gtest/gtest.h>

namespace FilterPanelsTest
{
using namespace ovra;
using namespace ovra::test;

/** A root container whose sine synth has a polyphonic filter and a curve equaliser with two bands,
    and a second equaliser on the root. */
struct FilterPanels : public ::testing::Test
{
    FilterPanels()
    {
        auto* fx = mc.synth->getEffectChain()->getHandler();
        fx->add (filter = new PolyFilterEffect (&mc, "Filter", 8), nullptr);
        fx->add (eq = new CurveEq (&mc, "EQ"), nullptr);
        mc.root->getEffectChain()->getHandler()->add (new CurveEq (&mc, "MasterEQ"), nullptr);
        eq->addFilterBand (200.0, 6.0);
        eq->addFilterBand (4000.0, -3.0);
        root.setBounds (0, 0, 400, 300);
    }

    template <class PanelClass>
    PanelClass& build (const juce::String& json)
    {
        return ovra::test::buildPanel<PanelClass> (root, json);
    }

    ScopedHome home;
    AudioTestController mc;
    FloatingTile root { &mc, nullptr };
    PolyFilterEffect* filter = nullptr;
    CurveEq* eq = nullptr;
};

bool sameCoefficients (const FilterGraph::BandResponse& band, const juce::IIRCoefficients& c, double rate)
{
    const auto* k = c.coefficients;
    return band.sampleRate == rate && band.numerator == std::vector<double> { k[0], k[1], k[2] }
           && band.denominator == std::vector<double> { 1.0, k[3], k[4] };
}

TEST_F (FilterPanels, TheFilterDisplayFollowsAnEqualisersBands)
{
    auto& panel = build<FilterGraph::Panel> (
        R"({"Type": "FilterDisplay", "ProcessorId": "EQ", "ColourData": {"bgColour": "0xff102030", "itemColour1": "0xffa0b0c0", "itemColour2": "0x40ffffff"}})");
    EXPECT_EQ (FilterGraph::Panel::getPanelId().toString(), "FilterDisplay");
    EXPECT_EQ (panel.getProcessorTypeId().toString(), "PolyphonicFilter");
    EXPECT_FALSE (panel.isTimerRunning());

    auto* graph = panel.getContent<FilterGraph>();
    ASSERT_NE (graph, nullptr);
    EXPECT_TRUE (graph->isOpaque());
    EXPECT_EQ (graph->findColour (FilterGraph::bgColour), juce::Colour (0xff102030));
    EXPECT_EQ (graph->findColour (FilterGraph::lineColour), juce::Colour (0xffa0b0c0));
    EXPECT_EQ (graph->findColour (FilterGraph::fillColour), juce::Colour (0x40ffffff));

    ASSERT_EQ (graph->getNumBands(), 2);
    for (int b = 0; b < 2; ++b)
        EXPECT_TRUE (sameCoefficients (*graph->getBand (b), eq->getFilterBand (b)->getApproximateCoefficients(), eq->getBandSampleRate())) << b;

    // Changes of the bands, a disabled band, and a band added after the content was made.
    eq->setAttribute (CurveEq::Freq, 900.0f, juce::dontSendNotification);
    eq->setAttribute (CurveEq::BandOffset + CurveEq::Enabled, 0.0f, juce::dontSendNotification);
    eq->sendSynchronousChangeMessage();
    EXPECT_TRUE (sameCoefficients (*graph->getBand (0), eq->getFilterBand (0)->getApproximateCoefficients(), eq->getBandSampleRate()));
    EXPECT_FALSE (graph->getBand (1)->enabled);

    eq->addFilterBand (10000.0, 3.0);
    ASSERT_EQ (graph->getNumBands(), 3);
    EXPECT_TRUE (sameCoefficients (*graph->getBand (2), eq->getFilterBand (2)->getApproximateCoefficients(), eq->getBandSampleRate()));
    EXPECT_FALSE (graph->getBand (1)->enabled);

    // A see-through background leaves the graph see-through.
    auto& clear = build<FilterGraph::Panel> (R"({"Type": "FilterDisplay", "ProcessorId": "EQ", "ColourData": {"bgColour": "0x80000000"}})");
    ASSERT_NE (clear.getContent(), nullptr);
    EXPECT_FALSE (clear.getContent()->isOpaque());

    juce::StringArray ids;
    clear.fillModuleList (ids);
    EXPECT_EQ (ids.joinIntoString (","), "MasterEQ,EQ,Filter") << "the root first, equalisers before filters";
}

TEST_F (FilterPanels, TheFilterDisplayPollsAFilterEffectAndLetsGoOfIt)
{
    auto& panel = build<FilterGraph::Panel> (R"({"Type": "FilterDisplay", "ProcessorId": "Filter"})");
    auto* graph = panel.getContent<FilterGraph>();
    ASSERT_NE (graph, nullptr);
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (graph->getNumBands(), 1);

    filter->setAttribute (PolyFilterEffect::Frequency, 2500.0f, juce::dontSendNotification);
    panel.timerCallback();
    const double rate = filter->getSampleRate() > 0.0 ? filter->getSampleRate() : 44100.0;
    EXPECT_TRUE (sameCoefficients (*graph->getBand (0), filter->getCurrentCoefficients(), rate));

    filter->setBypassed (true);
    EXPECT_FALSE (graph->isBypassed());
    panel.timerCallback();
    EXPECT_TRUE (graph->isBypassed());

    // Deleted: the panel disconnects, stops polling and no longer listens.
    EXPECT_TRUE (filter->hasChangeListener (&panel));
    mc.synth->getEffectChain()->getHandler()->remove (filter, false);
    std::unique_ptr<Processor> removed (filter);
    filter->sendDeleteMessage();
    EXPECT_EQ (panel.getContent(), nullptr);
    EXPECT_FALSE (panel.isTimerRunning());
    EXPECT_FALSE (filter->hasChangeListener (&panel));
    removed.reset();
    panel.timerCallback(); // nothing left to read
}

TEST_F (FilterPanels, TheDraggablePanelGivesItsOverlayThePanelsColoursAndFont)
{
    auto& panel = build<FilterDragOverlay::Panel> (
        R"({"Type": "DraggableFilterPanel", "ProcessorId": "EQ", "ColourData": {"bgColour": "0xff111111", "textColour": "0xff2222ee", "itemColour1": "0x33333333", "itemColour2": "0xff444444", "itemColour3": "0x55555555"}})");
    EXPECT_EQ (FilterDragOverlay::Panel::getPanelId().toString(), "DraggableFilterPanel");
    EXPECT_EQ (panel.getTypeId().toString(), "DraggableFilterPanel");
    EXPECT_EQ (panel.getProcessorTypeId().toString(), "CurveEq");

    auto* overlay = panel.getContent<FilterDragOverlay>();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (overlay->getEq(), eq);
    EXPECT_EQ (overlay->getNumHandles(), 2);
    EXPECT_TRUE (overlay->isOpaque());
    EXPECT_EQ (overlay->findColour (FilterDragOverlay::bgColour), juce::Colour (0xff111111));
    EXPECT_EQ (overlay->findColour (FilterDragOverlay::dragColour), juce::Colour (0xff2222ee));
    EXPECT_EQ (overlay->getGraph().findColour (FilterGraph::fillColour), juce::Colour (0x33333333));
    EXPECT_EQ (overlay->getGraph().findColour (FilterGraph::lineColour), juce::Colour (0xff444444));
    EXPECT_EQ (overlay->getSpectrum().findColour (FFTDisplayBase::fillColourId), juce::Colour (0x55555555));
    EXPECT_EQ (overlay->getFont(), panel.getFont());

    juce::StringArray ids;
    panel.fillModuleList (ids);
    EXPECT_EQ (ids.joinIntoString (","), "MasterEQ,EQ");

    // Only an equaliser gets an overlay.
    auto& wrong = build<FilterDragOverlay::Panel> (R"({"Type": "DraggableFilterPanel", "ProcessorId": "Filter"})");
    EXPECT_EQ (wrong.getContent(), nullptr);

    // The overlay's equaliser deleted: the panel disconnects before it goes.
    auto& again = build<FilterDragOverlay::Panel> (R"({"Type": "DraggableFilterPanel", "ProcessorId": "EQ"})");
    ASSERT_NE (again.getContent(), nullptr);
    mc.synth->getEffectChain()->getHandler()->remove (eq, false);
    std::unique_ptr<Processor> removed (eq);
    eq->sendDeleteMessage();
    EXPECT_EQ (again.getContent(), nullptr);
    EXPECT_EQ (eq->getNumChangeListeners(), 0);
}

} // namespace FilterPanelsTest
