// The processor-connected panels over a real tree: connection from layout JSON and back, content
// by index, deletion of the connected processor, the slider pack's whole-pixel layout,
// connectOtherPanels, and the three display panels with their contents and colours.

#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTileIterator.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/chains/ModuleChangeAnnouncer.h"
#include "ui/floating_tiles/panels/DisplayPanels.h"
#include "ui/floating_tiles/panels/ProcessorPanels.h"
#include "ui/plotter/Plotter.h"
#include "ui/widgets/Goniometer.h"
#include "ui/widgets/SliderPack.h"
#include "ui/widgets/TableEditor.h"
#include "vq_modules/effects/AnalyserEffect.h"
#include "vq_modules/effects/editors/FFTDisplay.h"
#include "vq_modules/effects/editors/Oscilloscope.h"
#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"
#include "vq_modules/modulators/envelopes/TableEnvelope.h"
#include "vq_modules/modulators/lfo/LfoModulator.h"
#include "vq_modules/synthesisers/WavetableSynth.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"

#include <gtest/gtest.h>

namespace ProcessorPanelsTest
{
using namespace ovra;
using namespace ovra::test;

/** A root container with a sine synth whose gain chain holds a table envelope, an AHDSR envelope
    and an LFO, an analyser in its effect chain, and a wavetable synth beside it. */
struct ConnectedPanels : public ::testing::Test
{
    // The handlers take over the modules, and the assignments inside the calls keep a plain
    // pointer to each for the tests to compare with. The tile gets its size here, so that panels
    // built later have room to lay out.
    ConnectedPanels()
    {
        auto* gain = mc.synth->getGainModulatorChain()->getHandler();
        gain->add (table = new TableEnvelope (&mc, "TableEnv", 8, Modulation::Mode::Gain), nullptr);
        gain->add (envelope = new AhdsrEnvelope (&mc, "Env", 8, Modulation::Mode::Gain), nullptr);
        gain->add (lfo = new LfoModulator (&mc, "LFO1", Modulation::Mode::Gain), nullptr);
        mc.synth->getEffectChain()->getHandler()->add (analyser = new AnalyserEffect (&mc, "Analyser1"), nullptr);
        mc.root->getHandler()->add (wavetable = new WavetableSynth (&mc, "Wavetable", 8), nullptr);
        root.setBounds (0, 0, 400, 300);
    }

    /** Builds the root tile from JSON and answers its panel. */
    template <class PanelClass>
    PanelClass& build (const juce::String& json)
    {
        return ovra::test::buildPanel<PanelClass> (root, json);
    }

    // Members are constructed in this order and destroyed in reverse: the home is there before the
    // controller and outlasts it, and the tile with its panels goes before the controller and the
    // processors they are connected to.
    ScopedHome home;
    AudioTestController mc;
    FloatingTile root { &mc, nullptr };
    // Not owned. Two tests delete a module and leave its pointer dangling, which does not reach
    // the others, as gtest makes a new fixture for each test.
    TableEnvelope* table = nullptr;
    AhdsrEnvelope* envelope = nullptr;
    LfoModulator* lfo = nullptr;
    AnalyserEffect* analyser = nullptr;
    WavetableSynth* wavetable = nullptr;
};

TEST_F (ConnectedPanels, ATableEditorPanelShowsTheTableOfItsIndexAndWritesBothKeysBack)
{
    // The layout below asks for index 1, so the envelope must have a second table. Index 1 rather
    // than 0 also shows that the index is really used.
    ASSERT_GE (table->getNumTables(), 2);
    auto& panel = build<TableEditorPanel> (R"({"Type": "TableEditor", "ProcessorId": "TableEnv", "Index": 1})");

    EXPECT_EQ (panel.getConnectedProcessor(), table);
    auto* editor = panel.getContent<TableEditor>();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getEditedTable(), table->getTable (1));
    EXPECT_EQ (editor->getBounds(), panel.getLocalBounds());
    // The title is the panel's type followed by the id of the connected processor; the deletion
    // test below sees it fall back to the type alone.
    EXPECT_EQ (panel.getDisplayTitle(), "TableEditor: TableEnv");

    const auto written = panel.toDynamicObject();
    EXPECT_EQ (written["ProcessorId"], juce::var ("TableEnv"));
    EXPECT_EQ (written["Index"], juce::var (1));

    // The index list names the selected processor's tables after "Disconnect" (connectTo fills it
    // before the connection, so it holds the tables once rebuilt); the selectors stay hidden.
    auto& indexes = panel.getIndexSelector();
    panel.rebuildIndexList();
    // One entry more than there are tables, because "Disconnect" comes first.
    ASSERT_EQ (indexes.getNumItems(), 1 + table->getNumTables());
    EXPECT_EQ (indexes.getItemText (0), "Disconnect");
    EXPECT_EQ (indexes.getItemText (1), "Table 1");
    panel.connectTo (table, 1); // now with the list of the selected processor: item id = index + 2
    // JUCE combo boxes keep id 0 for "nothing selected", and index + 2 leaves 1 for "Disconnect".
    // Table index 1 thus has id 3, and its text counts from one: "Table 2".
    EXPECT_EQ (indexes.getSelectedId(), 3);
    EXPECT_EQ (indexes.getText(), "Table 2");
    // A change of size runs the panel's layout again, which must not bring the selectors into
    // view.
    panel.setSize (321, 123);
    EXPECT_FALSE (panel.getProcessorSelector().isVisible());
    EXPECT_FALSE (indexes.isVisible());
    // The processor list stays empty although a processor is connected, so the connection does not
    // depend on an entry in it.
    EXPECT_EQ (panel.getProcessorSelector().getNumItems(), 0);
}

// Being connected and showing content are separate states. An index of -1 leaves a table panel
// connected but empty, while a slider pack panel needs no index and shows pack 0.
TEST_F (ConnectedPanels, WithoutAnIndexOnlyPanelsWithoutASubIndexShowContent)
{
    auto& tablePanel = build<TableEditorPanel> (R"({"Type": "TableEditor", "ProcessorId": "TableEnv", "Index": -1})");
    EXPECT_EQ (tablePanel.getConnectedProcessor(), table);
    EXPECT_EQ (tablePanel.getContent(), nullptr);

    auto& packPanel = build<SliderPackPanel> (R"({"Type": "SliderPackEditor", "ProcessorId": "LFO1", "Index": -1})");
    auto* pack = packPanel.getContent<SliderPack>();
    ASSERT_NE (pack, nullptr);
    EXPECT_EQ (pack->getData(), lfo->getSliderPackData (0));
    EXPECT_TRUE (pack->isOpaque());
    // The panel's default background has full alpha, in line with the pack being opaque.
    EXPECT_EQ (pack->findColour (juce::Slider::backgroundColourId), juce::Colour (0xff333333));

    // Ids that name nothing, wrong classes and hostile indexes connect nothing or show nothing.
    struct Case { const char* json; bool connected; bool content; };
    // Only the unknown id leaves the panel unconnected. "Env" exists but has no table or slider
    // pack to show, 99 is past the last table, 1e30 does not fit an int, and "1" is text and not a
    // number; those panels stay connected without content.
    for (auto c : { Case { R"({"Type": "TableEditor", "ProcessorId": "Nobody", "Index": 0})", false, false },
                    Case { R"({"Type": "TableEditor", "ProcessorId": "Env", "Index": 0})", true, false },
                    Case { R"({"Type": "TableEditor", "ProcessorId": "TableEnv", "Index": 99})", true, false },
                    Case { R"({"Type": "TableEditor", "ProcessorId": "TableEnv", "Index": 1e30})", true, false },
                    Case { R"({"Type": "TableEditor", "ProcessorId": "TableEnv", "Index": "1"})", true, false },
                    Case { R"({"Type": "SliderPackEditor", "ProcessorId": "Env"})", true, false } })
    {
        // The rows use two panel classes, so the panel is built as the common base and then cast
        // to the connection interface they share.
        auto* p = dynamic_cast<PanelWithProcessorConnection*> (&build<FloatingTileContent> (c.json));
        ASSERT_NE (p, nullptr) << c.json;
        EXPECT_EQ (p->getConnectedProcessor() != nullptr, c.connected) << c.json;
        EXPECT_EQ (p->getContent() != nullptr, c.content) << c.json;
    }
}

// Covers two ways for a processor to go: by hand, with the message sent directly, and through the
// deferred deletion. Afterwards the index differs by panel class, 0 for the table panel and -1 for
// the slider pack panel.
TEST_F (ConnectedPanels, DeletingTheProcessorDisconnectsThePanel)
{
    auto& panel = build<TableEditorPanel> (R"({"Type": "TableEditor", "ProcessorId": "TableEnv", "Index": 1})");
    ASSERT_NE (panel.getContent(), nullptr);

    // The delete message, as the tree sends it before a processor goes.
    mc.synth->getGainModulatorChain()->getHandler()->remove (table, false);
    // The false above means removed but not deleted, so the test now owns the envelope. The
    // message has to go out before reset(), while the object it is about is still whole.
    std::unique_ptr<Processor> removed (table);
    table->sendDeleteMessage();
    removed.reset();

    // Checked before the message loop runs, so the disconnection has to happen within the delete
    // message itself. The index is -1 only until the pending notification arrives.
    EXPECT_EQ (panel.getConnectedProcessor(), nullptr);
    EXPECT_EQ (panel.getContent(), nullptr);
    EXPECT_EQ (panel.getDisplayTitle(), "TableEditor");
    EXPECT_EQ (panel.toDynamicObject()["ProcessorId"], juce::var (juce::String()));
    EXPECT_EQ (panel.toDynamicObject()["Index"], juce::var (-1));

    // The selector's asynchronous notification connects a panel with a sub-index to nothing at
    // index 0, once.
    ASSERT_TRUE (pumpUntil ([&] { return (int) panel.toDynamicObject()["Index"] == 0; }));
    EXPECT_EQ (panel.toDynamicObject()["ProcessorId"], juce::var (juce::String()));
    EXPECT_EQ (panel.getContent(), nullptr);
    // Lets the loop run on, so a second notification that changed the index again would be caught.
    runMessageLoopFor (50);
    EXPECT_EQ (panel.toDynamicObject()["Index"], juce::var (0));

    // Removed through the tree's own deferred deletion, a panel without a sub-index stays at -1.
    auto& pack = build<SliderPackPanel> (R"({"Type": "SliderPackEditor", "ProcessorId": "LFO1"})");
    ASSERT_NE (pack.getContent(), nullptr);
    mc.synth->getGainModulatorChain()->getHandler()->remove (lfo, false);
    // The deletion is handed over here, so the test makes no owner of its own as it did for the
    // table envelope, and it has to wait until the panel has let go of its content.
    ModuleChangeAnnouncer (&mc).removeProcessorDeferred (lfo);
    ASSERT_TRUE (pumpUntil ([&] { return pack.getContent() == nullptr; }));
    // Gives a late notification time to arrive. Without it, the -1 below might just be read too
    // early.
    runMessageLoopFor (50);
    EXPECT_EQ (pack.getConnectedProcessor(), nullptr);
    EXPECT_EQ (pack.toDynamicObject()["Index"], juce::var (-1));
    EXPECT_EQ (pack.getDisplayTitle(), "SliderPackEditor");
}

TEST_F (ConnectedPanels, SlidersGetWholePixelsCentredInThePanel)
{
    // The number is set before the panel is built, so the pack finds 16 sliders in its data from
    // the start.
    lfo->getSliderPackData (0)->setNumSliders (16);
    auto& panel = build<SliderPackPanel> (R"({"Type": "SliderPackEditor", "ProcessorId": "LFO1"})");
    auto* pack = panel.getContent<SliderPack>();
    ASSERT_NE (pack, nullptr);
    ASSERT_EQ (pack->getNumSliders(), 16);

    panel.setBounds (0, 0, 250, 100);
    // 250 / 16 gives 15 whole pixels for a slider, and 16 * 15 = 240. The 10 pixels left over are
    // split, so the pack starts at x = 5.
    EXPECT_EQ (pack->getBounds(), juce::Rectangle<int> (5, 0, 240, 100));
    panel.setBounds (0, 0, 256, 80);
    // 256 / 16 is exactly 16, so nothing is left over and the pack fills the width. The height is
    // always the panel's own.
    EXPECT_EQ (pack->getBounds(), juce::Rectangle<int> (0, 0, 256, 80));
}

// The type id and the module list answer different questions: the id names the LFO alone, while
// the list takes in any time modulation of the tree.
TEST_F (ConnectedPanels, APlotterPanelGivesItsModulationThePlotter)
{
    auto& panel = build<PlotterPanel> (R"({"Type": "Plotter", "ProcessorId": "LFO1"})");
    auto* plotter = panel.getContent<Plotter>();
    ASSERT_NE (plotter, nullptr);
    EXPECT_EQ (panel.getProcessorTypeId().toString(), "LFO");

    juce::StringArray ids;
    panel.fillModuleList (ids);
    EXPECT_TRUE (ids.contains ("LFO1"));
    EXPECT_TRUE (ids.contains ("TableEnv")) << "envelopes are time modulations too";
    // The synth and the analyser are in the same tree but are no modulators, so the list is
    // filtered and not simply all processors.
    EXPECT_FALSE (ids.contains ("Sine"));
    EXPECT_FALSE (ids.contains ("Analyser1"));
}

// The caller hands its processor to the other panels whose type id matches the argument, also to
// one in a nested container. Panels of another type are left as they were.
TEST_F (ConnectedPanels, ConnectOtherPanelsConnectsTheOthersAtIndexZero)
{
    build<FloatingTileContent> (R"({"Type": "HorizontalTile", "Content": [
        {"Type": "AHDSRGraph", "ProcessorId": "Env"},
        {"Type": "TableEditor"},
        {"Type": "VerticalTile", "Content": [{"Type": "AHDSRGraph"}, {"Type": "Plotter"}]},
        {"Type": "AHDSRGraph"}]})");

    // Made after the layout, and it goes into nested tiles: three graphs, a table editor and a
    // plotter make five. The first is the graph connected to "Env".
    FloatingTile::Iterator<PanelWithProcessorConnection> it (&root);
    ASSERT_EQ (it.getNumPanels(), 5);
    auto* caller = it.getPanels()[0];
    ASSERT_EQ (caller->getConnectedProcessor(), envelope);

    caller->connectOtherPanels ("AHDSR");

    for (auto* p : it.getPanels())
    {
        const bool sameType = p->getProcessorTypeId() == juce::Identifier ("AHDSR");
        EXPECT_EQ (p->getConnectedProcessor(), sameType ? envelope : nullptr) << p->getTypeId().toString();
        // The caller keeps the -1 it got from a layout without an index, the two other graphs are
        // connected at 0, and the table editor and the plotter stay at -1 with no processor.
        EXPECT_EQ (p->getCurrentIndex(), p == caller ? -1 : (sameType ? 0 : -1)) << p->getTypeId().toString();
        if (sameType)
        {
            EXPECT_NE (p->getContent<AhdsrGraph>(), nullptr) << "no sub-index: content at index 0 too";
        }
    }

    // A panel in no container does nothing.
    FloatingTile lone (&mc, nullptr);
    // The panel sits directly in a root tile, so there is no container around it in which to look
    // for others. The call just has to return, and nothing is checked after it.
    ASSERT_TRUE (lone.setContent (juce::JSON::parse (R"({"Type": "AHDSRGraph", "ProcessorId": "Env"})")).wasOk());
    dynamic_cast<PanelWithProcessorConnection*> (lone.getCurrentFloatingPanel())->connectOtherPanels ("AHDSR");
}

// ------------------------------------------------------------------------------- display panels

TEST_F (ConnectedPanels, AnalyserPanelsShowTheirDisplayByIndex)
{
    struct Case { int index; const char* kind; };
    for (auto c : { Case { 0, "goniometer" }, Case { 1, "oscilloscope" }, Case { 2, "spectrum" }, Case { -1, "" }, Case { 3, "" } })
    {
        auto& panel = build<AudioAnalyserComponent::Panel> (
            R"({"Type": "AudioAnalyser", "ProcessorId": "Analyser1", "Index": )" + juce::String (c.index) + "}");
        auto* content = panel.getContent();
        // Turns the class of the content into a word, so a failure names what was built. "other"
        // keeps an unexpected component apart from no component at all.
        const juce::String kind = dynamic_cast<Goniometer*> (content) != nullptr     ? "goniometer"
                                  : dynamic_cast<Oscilloscope*> (content) != nullptr ? "oscilloscope"
                                  : dynamic_cast<FFTDisplay*> (content) != nullptr   ? "spectrum"
                                  : content != nullptr                               ? "other"
                                                                                     : "";
        EXPECT_EQ (kind, c.kind) << c.index;
        // The rows with -1 and 3 have no content, so there are no colours to read for them.
        if (content != nullptr)
        {
            EXPECT_TRUE (content->isOpaque()) << "the default background is opaque";
            auto* display = dynamic_cast<AudioAnalyserComponent*> (content);
            EXPECT_EQ (display->getDisplayColour (12), juce::Colour (0xff333333));
            EXPECT_EQ (display->getDisplayColour (13), juce::Colour (0xff888888));
            EXPECT_EQ (display->getDisplayColour (14), juce::Colour (0xff444444));
        }
    }

    // A transparent background leaves the display see-through.
    auto& clear = build<AudioAnalyserComponent::Panel> (
        R"({"Type": "AudioAnalyser", "ProcessorId": "Analyser1", "Index": 2, "ColourData": {"bgColour": "0x00000000"}})");
    ASSERT_NE (clear.getContent(), nullptr);
    // The alpha of the background decides: 0x00000000 has none, so a display claiming to be opaque
    // would keep JUCE from painting what lies behind it.
    EXPECT_FALSE (clear.getContent()->isOpaque());

    // Oscilloscope and spectrum need an analyser; the goniometer is built for any processor.
    auto& wrong = build<AudioAnalyserComponent::Panel> (R"({"Type": "AudioAnalyser", "ProcessorId": "Env", "Index": 1})");
    EXPECT_EQ (wrong.getContent(), nullptr);

    juce::StringArray names, ids;
    // The names are fixed and can be listed even by this panel, which shows nothing. Their order
    // is that of the indexes 0 to 2.
    wrong.fillIndexList (names);
    EXPECT_EQ (names, juce::StringArray ({ "Goniometer", "Oscilloscope", "Spectral Analyser" }));
    wrong.fillModuleList (ids);
    // Only processors of the right kind are offered, although the panel is at this moment
    // connected to an envelope.
    EXPECT_EQ (ids, juce::StringArray ({ "Analyser1" }));
}

TEST_F (ConnectedPanels, EnvelopeAndWaveformPanelsUseTheirFlatDesignInThePanelColours)
{
    // Index 3 is given on purpose: the graph has no sub-index, so its content appears whatever the
    // number.
    auto& envelopePanel = build<AhdsrGraph::Panel> (R"({"Type": "AHDSRGraph", "ProcessorId": "Env", "Index": 3})");
    auto* graph = envelopePanel.getContent<AhdsrGraph>();
    ASSERT_NE (graph, nullptr);
    EXPECT_TRUE (graph->usesFlatDesign());
    EXPECT_TRUE (graph->isTimerRunning());
    EXPECT_FALSE (graph->isOpaque());
    // The position in the array is the colour id. The first is fully transparent, which fits the
    // graph not being opaque; the others are white with an alpha of 25, 127 and 12 out of 255.
    const juce::uint32 graphColours[] = { 0x00000000, 0x19ffffff, 0x7fffffff, 0x0cffffff };
    for (int id = 0; id < 4; ++id)
        EXPECT_EQ (graph->findColour (id), juce::Colour (graphColours[id])) << id;

    // A tile of its own, because building in `root` again would replace the envelope panel, which
    // is used once more at the end of this test.
    FloatingTile second (&mc, nullptr); // the first panel stays
    ASSERT_TRUE (second.setContent (juce::JSON::parse (
        R"({"Type": "Waveform", "ProcessorId": "Wavetable", "Index": -1, "ColourData": {"bgColour": "0xff102030"}})")).wasOk());
    auto& waveformPanel = *dynamic_cast<WaveformComponent::Panel*> (second.getCurrentFloatingPanel());
    auto* waveform = waveformPanel.getContent<WaveformComponent>();
    ASSERT_NE (waveform, nullptr);
    // The layout gave -1, and the waveform turns that into its first display.
    EXPECT_EQ (waveform->getDisplayIndex(), 0);
    EXPECT_TRUE (waveform->usesFlatDesign());
    EXPECT_TRUE (waveform->isOpaque());
    // The background comes from the layout, while the two colours after it were not given and show
    // the panel's defaults.
    EXPECT_EQ (waveform->findColour (WaveformComponent::bgColour), juce::Colour (0xff102030));
    EXPECT_EQ (waveform->findColour (WaveformComponent::fillColour), juce::Colour (0xffffffff));
    EXPECT_EQ (waveform->findColour (WaveformComponent::lineColour), juce::Colour (0x7fffffff));
    EXPECT_EQ (waveformPanel.getIndexSelector().getNumItems(), 1) << "only Disconnect";

    juce::StringArray ids;
    // Both calls add to the same list without clearing it, so the result shows in one comparison
    // that each panel offers just the processor of its own type.
    envelopePanel.fillModuleList (ids);
    waveformPanel.fillModuleList (ids);
    EXPECT_EQ (ids, juce::StringArray ({ "Env", "Wavetable" }));
    EXPECT_EQ (envelopePanel.getProcessorTypeId().toString(), "AHDSR");
    EXPECT_EQ (waveformPanel.getProcessorTypeId().toString(), "WavetableSynth");
}

} // namespace ProcessorPanelsTest
