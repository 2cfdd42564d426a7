// The modulation strips under Xvfb: the frame and text, the drag with its image and description
// dropped onto a knob, the plotter's columns from the node's history and its repaint rule, and
// strips outside a node component. The last test writes screenshots/node-editor-parts.png:
// a chain with several node components, a macro knob and a plotter, for a person to look at.
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/EditorTestRig.h"

#include "nodegraph/editor/ModulationSourceComponents.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/ParameterSlider.h"

namespace ModulationSourceGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

/** A modulation source node's view holding a strip of type T below its header. */
template <class T>
struct SourceView
{
    SourceView (EditorRig& t, NodeBase* n, int width) : view (n), strip (&t.updater())
    {
        view.setSize (width + 20, 100);
        strip.setBounds (10, 30, width, 60);
        view.addAndMakeVisible (strip);
    }

    NodeComponent view;
    T strip;
};

/** The rig with a modulation source "lfo" in the chain, prepared so that one emitted sample is one
    value of its history. */
struct SourceRig : public EditorRig
{
    SourceRig()
    {
        lfo = addToChain ("test.modsource", "lfo");
        network().prepareToPlay (ModulationSourceNode::historyValuesPerSecond, 512);
    }

    void emit (double v, int numSamples) { dynamic_cast<ModSourceNode*> (lfo)->obj.emit (v, numSamples); }

    NodeBase* lfo = nullptr;
};

TEST (ModulationSourceGui, TheStripDrawsItsFrameAndDragsAConnectionOntoAKnob)
{
    SourceRig t;
    ASSERT_NE (t.lfo, nullptr);
    auto* target = t.addToChain ("test.ranged", "target");
    DragHost host;
    host.setSize (400, 300);
    SourceView<ModulationSourceBaseComponent> s (t, t.lfo, 200);
    host.addAndMakeVisible (s.view);
    ParameterSlider knob (target, 0);
    knob.setBounds (250, 0, 100, 90);
    host.addAndMakeVisible (knob);
    ovra::test::ScopedWindow window (host, 400, 300);

    EXPECT_EQ (s.strip.getSourceNode(), dynamic_cast<ModulationSourceNode*> (t.lfo));

    // The faint frame, and the text in the middle.
    const auto image = snapshotOf (s.strip);
    EXPECT_EQ (image.getPixelAt (0, 30), juce::Colours::white.withAlpha ((juce::uint8) 0x19));
    EXPECT_GT (countPixelsOtherThan (image, { 20, 20, 160, 20 }, juce::Colours::transparentBlack), 50);

    // The drag image: 100 x 60 in the accent colour at 0x66 with the ID in black.
    const auto dragImage = s.strip.createDragImage();
    EXPECT_EQ (dragImage.getWidth(), 100);
    EXPECT_EQ (dragImage.getHeight(), 60);
    EXPECT_TRUE (isNear (dragImage.getPixelAt (99, 59), juce::Colour (0x6690ffb1)));
    EXPECT_TRUE (isNear (dragImage.getPixelAt (2, 2), juce::Colour (0x6690ffb1)));
    int dark = 0;

    for (int y = 14; y < 34; ++y)
        for (int x = 40; x < 90; ++x)
            dark += dragImage.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;

    EXPECT_GT (dark, 10);

    // A drag carries { ID, ModulationTarget }; the knob that takes the drop becomes its target.
    PeerMouse mouse (host);
    mouse.press (s.strip, { 50, 10 });
    mouse.drag (s.strip, { 50, 40 });
    ASSERT_TRUE (host.isDragAndDropActive());
    const auto d = host.getCurrentDragDescription();
    EXPECT_EQ (d[PropertyIds::ID].toString(), "lfo");
    EXPECT_TRUE ((bool) d[PropertyIds::ModulationTarget]);
    EXPECT_FALSE (d.hasProperty (PropertyIds::ParameterId));

    const juce::DragAndDropTarget::SourceDetails details (d, &s.strip, { 10, 10 });
    ASSERT_TRUE (knob.isInterestedInDragSource (details));
    knob.itemDropped (details);
    auto targets = t.lfo->getValueTree().getChildWithName (PropertyIds::ModulationTargets);
    ASSERT_EQ (targets.getNumChildren(), 1);
    EXPECT_EQ (targets.getChild (0)[PropertyIds::NodeId].toString(), "target");
    EXPECT_TRUE (pumpUntil ([&] { return ! knob.isEnabled() && knob.isModulationDisplayActive(); }));
    EXPECT_FALSE (knob.isInterestedInDragSource (details));
    mouse.release (host, { 390, 290 });
}

TEST (ModulationSourceGui, ThePlotterAddsColumnsOfNewSignalAndRepaintsOnlyAfterFour)
{
    SourceRig t;

    // 68 wide: 64 columns of 1024 values each.
    SourceView<ModulationSourcePlotter> s (t, t.lfo, 68);
    auto& plotter = s.strip;
    EXPECT_TRUE (plotter.isOpaque());
    EXPECT_TRUE (plotter.isTimerRunning());

    // A full history of 0.5, then half a column of nothing new.
    t.emit (0.5, ModulationSourceNode::historySize);
    plotter.timerCallback(); // the skipped tick
    EXPECT_EQ (plotter.getBars().getNumRectangles(), 0);
    plotter.timerCallback();
    EXPECT_EQ (plotter.getBars().getNumRectangles(), 64);
    EXPECT_EQ (plotter.getBars().getRectangle (0), juce::Rectangle<float> (2.0f, 2.0f + 56.0f - 28.0f, 1.0f, 28.0f));
    EXPECT_EQ (plotter.getBars().getRectangle (63).getX(), 65.0f);
    EXPECT_EQ (plotter.getNumRepaintRequests(), 1);
    EXPECT_FLOAT_EQ (plotter.getPendingPixels(), 0.0f);

    // 2048 new values are two columns: no repaint yet.
    t.emit (1.0, 2048);
    plotter.timerCallback();
    plotter.timerCallback();
    EXPECT_FLOAT_EQ (plotter.getPendingPixels(), 2.0f);
    EXPECT_EQ (plotter.getNumRepaintRequests(), 1);

    // The newest columns stand full height at the right.
    EXPECT_EQ (plotter.getBars().getRectangle (63).getHeight(), 56.0f);
    EXPECT_EQ (plotter.getBars().getRectangle (61).getHeight(), 28.0f);

    // Nothing new keeps the plot without repainting.
    for (int i = 0; i < 6; ++i)
        plotter.timerCallback();

    EXPECT_EQ (plotter.getNumRepaintRequests(), 1);
    EXPECT_FLOAT_EQ (plotter.getPendingPixels(), 2.0f);

    // Three more columns pass four: one repaint, the remainder kept.
    t.emit (1.0, 3072);
    plotter.timerCallback();
    plotter.timerCallback();
    EXPECT_EQ (plotter.getNumRepaintRequests(), 2);
    EXPECT_FLOAT_EQ (plotter.getPendingPixels(), 1.0f);

    // Painted: the background, the bars and the frame on top.
    const auto image = snapshotOf (plotter);
    EXPECT_EQ (image.getPixelAt (30, 5), juce::Colour (0xff333333));
    EXPECT_EQ (image.getPixelAt (30, 50), juce::Colour (0xff999999));

    // Hostile values never give a bar outside the plot; over 1 is a full bar.
    t.emit (std::nan (""), ModulationSourceNode::historySize);
    plotter.timerCallback();
    plotter.timerCallback();

    for (const auto& r : plotter.getBars())
        EXPECT_TRUE (std::isfinite (r.getHeight()) && r.getHeight() <= 56.0f && r.getY() >= 2.0f);

    t.emit (1e30, ModulationSourceNode::historySize);
    plotter.timerCallback();
    plotter.timerCallback();
    EXPECT_EQ (plotter.getBars().getRectangle (10).getHeight(), 56.0f);
}

TEST (ModulationSourceGui, NarrowPlottersDrawNoBarsAndStripsOutsideANodeDoNothing)
{
    SourceRig t;

    for (int width : { 0, 4, 5 })
    {
        SCOPED_TRACE (width);
        // The source records from the moment a plotter in its node asks.
        SourceView<ModulationSourcePlotter> s (t, t.lfo, width);
        t.emit (1.0, ModulationSourceNode::historySize);
        s.strip.timerCallback();
        s.strip.timerCallback();
        EXPECT_EQ (s.strip.getBars().getNumRectangles(), width < 5 ? 0 : 1);
    }

    // Outside a node component there is no source: no drag, no plot, no crash on a right click.
    DragHost host;
    host.setSize (200, 100);
    ModulationSourcePlotter loose (&t.updater());
    loose.setBounds (0, 0, 100, 60);
    host.addAndMakeVisible (loose);
    EXPECT_EQ (loose.getSourceNode(), nullptr);
    ovra::test::ScopedWindow window (host, 200, 100);
    PeerMouse mouse (host);
    mouse.press (loose, { 50, 10 });
    mouse.drag (loose, { 50, 40 });
    EXPECT_FALSE (host.isDragAndDropActive());
    mouse.release (loose, { 50, 40 });
    loose.mouseDown (mouseEvent (loose, { 5.0f, 5.0f }, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    loose.timerCallback();
    loose.timerCallback();
    EXPECT_EQ (loose.getBars().getNumRectangles(), 0);

    // Nor inside the view of a node that is no modulation source (a container).
    SourceView<ModulationSourceBaseComponent> s (t, &t.chainNode(), 100);
    EXPECT_EQ (s.strip.getSourceNode(), nullptr);
}

TEST (NodeEditorPartsGui, AChainWithNodesAMacroKnobAndAPlotterForAPerson)
{
    SourceRig t;
    t.addMacro ("Depth");
    auto* delay = t.addToChain ("stk.delay_a", "delay");
    auto* gain = t.addToChain ("core.gain", "gain");
    ASSERT_TRUE (delay != nullptr && gain != nullptr);
    gain->getValueTree().setProperty (PropertyIds::NodeColour, "0xff3070c0", nullptr);
    gain->getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
    t.network().updateSelection (delay, 0);

    DragHost canvas;
    canvas.setSize (560, 420);
    NodeComponent chainView (&t.chainNode());
    chainView.setBounds (10, 10, 540, 400);
    canvas.addAndMakeVisible (chainView);

    MacroParameterSlider macro (&t.chainNode(), 0);
    macro.setBounds (20, 40, 100, 76);
    chainView.addAndMakeVisible (macro);

    std::vector<std::unique_ptr<juce::Component>> views;
    int y = 130;

    for (auto* n : { delay, gain })
    {
        views.emplace_back (n->createEditorComponent());
        auto& v = *views.back();
        v.setTopLeftPosition (20, y);
        chainView.addAndMakeVisible (v);
        y += v.getHeight() + 10;
    }

    NodeComponent lfoView (t.lfo);
    lfoView.setBounds (20, y, 300, 100);
    chainView.addAndMakeVisible (lfoView);
    ModulationSourcePlotter plotter (&t.updater());
    plotter.setBounds (10, 30, 280, 60);
    lfoView.addAndMakeVisible (plotter);

    // The picture is as tall as what it shows: the plotter at the bottom included.
    chainView.setSize (chainView.getWidth(), lfoView.getBottom() + 10);
    canvas.setSize (canvas.getWidth(), chainView.getBottom() + 10);

    for (int i = 0; i < 64; ++i)
        t.emit (0.5 + 0.45 * std::sin (i * 0.2), 1024);

    plotter.timerCallback();
    plotter.timerCallback();

    ovra::test::ScopedWindow window (canvas, canvas.getWidth(), canvas.getHeight());
    ovra::test::ScopedWindow::pump (200);
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("node-editor-parts")));
    EXPECT_GT (plotter.getBars().getNumRectangles(), 200);

    // The plotter is inside the picture, its bars drawn in it.
    const auto plotArea = canvas.getLocalArea (&plotter, plotter.getLocalBounds());
    ASSERT_TRUE (canvas.getLocalBounds().contains (plotArea)) << plotArea.toString();
    const auto picture = canvas.createComponentSnapshot (canvas.getLocalBounds());
    int barPixels = 0;

    for (int x = plotArea.getX(); x < plotArea.getRight(); ++x)
        for (int py = plotArea.getY(); py < plotArea.getBottom(); ++py)
            barPixels += picture.getPixelAt (x, py) == juce::Colour (0xff999999) ? 1 : 0;

    EXPECT_GT (barPixels, 1000);
}
} // namespace ModulationSourceGuiTest
