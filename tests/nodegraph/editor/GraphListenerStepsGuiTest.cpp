// The editor's reactions to tree changes, installed on plain components: which component
// repaints (seen through a cached image that records every invalidation), how many rebuilds a
// burst of added nodes asks for, and a slider that follows its parameter tree without sending a
// value back (a picture goes to screenshots/SliderFollow.png).
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"

#include "nodegraph/editor/GraphListenerSteps.h"

#include <limits>

namespace GraphListenerStepsGuiTest
{
using namespace vennet;

/** Counts the repaints of the component it is installed on: whole-component repaints and
    repaints of an area (a child's repaint reaches its parent as an area). The component owns it. */
struct RepaintProbe : public juce::CachedComponentImage
{
    /** Installing repaints the component once (JUCE does so), which the counts include. */
    static RepaintProbe& installOn (juce::Component& c)
    {
        auto* p = new RepaintProbe();
        c.setCachedComponentImage (p);
        return *p;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++whole; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++areas; return true; }
    void releaseResources() override {}

    void clear() { whole = areas = 0; }

    int whole = 0, areas = 0;
};

/** A visible component inside a visible parent, both probed. */
struct Family
{
    Family()
    {
        parent.setSize (200, 200);
        child.setBounds (10, 10, 50, 50);
        parent.addAndMakeVisible (child);
        parent.setVisible (true);
    }

    /** Delivers what the asynchronous listeners recorded, then forgets earlier repaints. */
    void settle()
    {
        ovra::test::runMessageLoopFor (20);
        parentProbe.clear();
        childProbe.clear();
    }

    juce::Component parent, child;
    RepaintProbe& parentProbe = RepaintProbe::installOn (parent);
    RepaintProbe& childProbe = RepaintProbe::installOn (child);
};

struct RebuildCounter : public juce::AsyncUpdater
{
    void handleAsyncUpdate() override { ++rebuilds; }
    int rebuilds = 0;
};

TEST (GraphListenerStepsGui, OnlyABypassChangeOfADynamicBypassRepaintsTheWholeGraph)
{
    Family f;
    juce::ValueTree network ("Network");
    juce::ValueTree plain ("Node"), driven ("Node");
    driven.setProperty ("DynamicBypass", "fx.Macro", nullptr);
    network.appendChild (plain, nullptr);
    network.appendChild (driven, nullptr);

    ovra::valuetree::RecursivePropertyListener l;
    editor::installDynamicBypassRepaint (l, network, f.parent);
    f.settle();

    plain.setProperty ("Bypassed", true, nullptr);
    driven.setProperty ("Comment", "not the bypass", nullptr);
    f.settle();
    EXPECT_EQ (f.parentProbe.whole, 0);

    driven.setProperty ("Bypassed", true, nullptr);
    EXPECT_EQ (f.parentProbe.whole, 0) << "asynchronous: nothing before the message loop runs";
    ovra::test::runMessageLoopUntil ([&] { return f.parentProbe.whole > 0; });
    EXPECT_EQ (f.parentProbe.whole, 1);
}

TEST (GraphListenerStepsGui, SeveralNodesAddedBeforeTheRebuildRunsRebuildOnceAndOtherChildrenNever)
{
    juce::ValueTree graph ("Nodes");
    RebuildCounter rebuild;
    ovra::valuetree::ChildListener l;
    editor::installRebuildTrigger (l, graph, rebuild);
    rebuild.handleUpdateNowIfNeeded();
    EXPECT_EQ (rebuild.rebuilds, 0) << "an empty tree announces nothing";

    for (int i = 0; i < 5; ++i)
        graph.appendChild (juce::ValueTree ("Node"), nullptr);

    rebuild.handleUpdateNowIfNeeded();
    EXPECT_EQ (rebuild.rebuilds, 1);

    graph.appendChild (juce::ValueTree ("Comment"), nullptr);
    graph.removeChild (graph.getChildWithName ("Comment"), nullptr);
    rebuild.handleUpdateNowIfNeeded();
    EXPECT_EQ (rebuild.rebuilds, 1) << "other types are ignored";

    graph.removeChild (0, nullptr);
    graph.removeChild (0, nullptr);
    rebuild.handleUpdateNowIfNeeded();
    EXPECT_EQ (rebuild.rebuilds, 2) << "removals rebuild too";
}

TEST (GraphListenerStepsGui, NumChannelsRepaintsTheParentTooAndIdOnlyTheComponent)
{
    struct Case
    {
        const char* property;
        int childWhole, parentWhole;
    };

    for (const auto& c : { Case { "ID", 1, 0 }, Case { "NumChannels", 1, 1 }, Case { "Comment", 0, 0 } })
    {
        Family f;
        juce::ValueTree node ("Node");
        ovra::valuetree::PropertyListener l;
        editor::installNodeRepaint (l, node, f.child);
        f.settle();

        node.setProperty (c.property, 3, nullptr);
        ovra::test::runMessageLoopUntil ([&] { return f.childProbe.whole >= c.childWhole; });
        ovra::test::runMessageLoopFor (20);
        EXPECT_EQ (f.childProbe.whole, c.childWhole) << c.property;
        EXPECT_EQ (f.parentProbe.whole, c.parentWhole) << c.property;
    }

    // A component without parent repaints alone.
    juce::Component lonely;
    lonely.setSize (20, 20);
    lonely.setVisible (true);
    auto& probe = RepaintProbe::installOn (lonely);
    probe.clear();
    editor::repaintForNodeProperty (lonely, "NumChannels");
    EXPECT_EQ (probe.whole, 1);
}

TEST (GraphListenerStepsGui, ASliderFollowsItsParameterTreeWithoutSendingAValueBack)
{
    struct SentValues : public juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++count; }
        int count = 0;
    };

    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    slider.setRange (0.0, 1.0);
    slider.setSize (120, 120);
    slider.setVisible (true);
    SentValues sent;
    slider.addListener (&sent);

    juce::ValueTree parameter ("Parameter");
    parameter.setProperty ("Value", 0.2, nullptr);
    ovra::valuetree::PropertyListener l;
    editor::installSliderFollow (l, parameter, slider);
    ASSERT_TRUE (ovra::test::runMessageLoopUntil ([&] { return slider.getValue() == 0.2; }));

    auto& probe = RepaintProbe::installOn (slider);
    probe.clear();
    parameter.setProperty ("Value", 0.75, nullptr);
    ASSERT_TRUE (ovra::test::runMessageLoopUntil ([&] { return slider.getValue() == 0.75; }));
    EXPECT_EQ (sent.count, 0) << "no value reaches the parameter again";
    EXPECT_GE (probe.whole, 1);
    slider.setCachedComponentImage (nullptr); // deletes the probe: the snapshot below paints

    // A value that is no number leaves the slider; a text number (a tree read from XML) moves it.
    parameter.setProperty ("Value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    ovra::test::runMessageLoopFor (20);
    EXPECT_EQ (slider.getValue(), 0.75);
    parameter.setProperty ("Value", "0.4", nullptr);
    ASSERT_TRUE (ovra::test::runMessageLoopUntil ([&] { return slider.getValue() == 0.4; }));
    EXPECT_EQ (sent.count, 0);
    slider.removeListener (&sent);

    auto image = slider.createComponentSnapshot (slider.getLocalBounds());
    const auto png = ovra::test::screenshotFile ("SliderFollow");
    png.getParentDirectory().createDirectory();
    png.deleteFile();
    juce::FileOutputStream out (png);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
} // namespace GraphListenerStepsGuiTest
