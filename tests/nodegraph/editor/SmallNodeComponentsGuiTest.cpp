// The small node views under Xvfb: the knob rows of a wrapped node at several widths and heights,
// the knobs following the node's parameters, the grey placeholder of a dragged node, and the
// property list that follows a network's selection.
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/EditorTestRig.h"
#include "tests/nodegraph/support/WrappedTestNodes.h"

#include "nodegraph/editor/DeactivatedComponent.h"
#include "nodegraph/editor/DefaultParameterNodeComponent.h"
#include "nodegraph/editor/NodePropertyContent.h"

namespace SmallNodeComponentsGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

NodeBase::Ptr makeNode (EditorRig& rig, int numParameters, const juce::String& id = "p")
{
    auto tree = nodeTree (id, "test.params");
    tree.setProperty ("NumTestParameters", numParameters, nullptr);
    return new ParametersNode (&rig.network(), tree);
}

TEST (SmallNodeComponentsGui, KnobsFillRowsOfTheWidthAndLaterRowsShrinkToNothing)
{
    EditorRig rig;
    auto node = makeNode (rig, 3);
    DefaultParameterNodeComponent view (node.get());
    ASSERT_EQ (view.getNumSliders(), 3);

    struct Case
    {
        int width, height;
        juce::Rectangle<int> knobs[3];
    };

    const Case cases[] = {
        // 250 / 100 = 2 a row.
        { 250, 200, { { 10, 34, 100, 66 }, { 110, 34, 100, 66 }, { 10, 100, 100, 66 } } },
        // One a row.
        { 150, 300, { { 10, 34, 100, 66 }, { 10, 100, 100, 66 }, { 10, 166, 100, 66 } } },
        // Two a row, the second only 80 wide (inner width 180).
        { 200, 200, { { 10, 34, 100, 66 }, { 110, 34, 80, 66 }, { 10, 100, 100, 66 } } },
        // Room for one row only: the second row gets no height.
        { 250, 110, { { 10, 34, 100, 66 }, { 110, 34, 100, 66 }, { 10, 100, 100, 0 } } },
        // Shorter than the header's part: every row is empty.
        { 250, 30, { { 10, 20, 100, 0 }, { 110, 20, 100, 0 }, { 10, 20, 100, 0 } } },
    };

    for (const auto& c : cases)
    {
        view.setSize (c.width, c.height);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (view.getSlider (i)->getBounds(), c.knobs[i]) << c.width << " x " << c.height << ", knob " << i;

        EXPECT_EQ (view.getHeader().getBounds(), juce::Rectangle<int> (0, 0, c.width, juce::jmin (c.height, 24)));
    }

    // An extra display comes between the header and the knobs, at most as high as there is room.
    auto* display = new juce::Component();
    display->setSize (50, 40);
    view.setExtraComponent (display);
    view.setSize (250, 200);
    EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (10, 34, 230, 40));
    EXPECT_EQ (view.getSlider (0)->getY(), 74);
    view.setSize (250, 60);
    EXPECT_EQ (display->getHeight(), 16);
    view.setSize (250, 200);
    EXPECT_EQ (display->getHeight(), 40);
}

TEST (SmallNodeComponentsGui, KnobsFollowTheNodesParameterTrees)
{
    EditorRig rig;
    auto* node = rig.addToChain ("stk.delay_a", "delay");
    ASSERT_NE (node, nullptr);
    DefaultParameterNodeComponent view (node);
    const int n = node->getNumParameters();
    ASSERT_GT (n, 0);
    EXPECT_EQ (view.getNumSliders(), n);
    EXPECT_EQ (view.getSlider (0)->getParameter(), node->getParameter (0));

    // A parameter tree added to or removed from "Parameters" rebuilds the knobs from the node's
    // parameters.
    auto parameters = node->getValueTree().getChildWithName (PropertyIds::Parameters);
    juce::Component::SafePointer<juce::Component> firstKnob (view.getSlider (0));
    juce::ValueTree extra (PropertyIds::Parameter);
    parameters.appendChild (extra, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return firstKnob == nullptr; }));
    EXPECT_EQ (view.getNumSliders(), node->getNumParameters());
    EXPECT_EQ (view.getSlider (0)->getParameter(), node->getParameter (0));
    EXPECT_TRUE (view.getSlider (n - 1)->isVisible());

    firstKnob = view.getSlider (0);
    parameters.removeChild (extra, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return firstKnob == nullptr; }));
    EXPECT_EQ (view.getNumSliders(), n);
}

TEST (SmallNodeComponentsGui, ThePlaceholderIsGreyWithItsOutline)
{
    EditorRig rig;
    auto node = makeNode (rig, 2);
    DeactivatedComponent placeholder (node.get());
    placeholder.setSize (120, 80);
    EXPECT_FALSE (placeholder.getHeader().isEnabled());
    EXPECT_TRUE (placeholder.isOpaque());
    EXPECT_TRUE (placeholder.getHeader().getBounds().isEmpty());

    const auto image = snapshotOf (placeholder);
    EXPECT_EQ (image.getPixelAt (60, 10), DeactivatedComponent::fillColour);
    EXPECT_EQ (image.getPixelAt (60, 40), DeactivatedComponent::fillColour);
    EXPECT_EQ (image.getPixelAt (0, 40), DeactivatedComponent::lineColour);
    EXPECT_EQ (image.getPixelAt (119, 79), DeactivatedComponent::lineColour);
    EXPECT_EQ (countPixelsOtherThan (image, { 1, 1, 118, 78 }, DeactivatedComponent::fillColour), 0);
}

TEST (SmallNodeComponentsGui, PropertyListFollowsTheSelection)
{
    EditorRig rig;
    auto* a = rig.addToChain ("test.params", "a");
    auto* b = rig.addToChain ("test.params", "b");
    ASSERT_TRUE (a != nullptr && b != nullptr);

    NodePropertyContent list (&rig.network());
    list.setSize (420, 300);
    ovra::test::runMessageLoopFor (20);

    rig.network().updateSelection (a, 0);
    rig.network().updateSelection (b, juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE (pumpUntil ([&] { return list.getNumEditors() == 2; }));

    auto* first = list.getEditor (0);
    auto* second = list.getEditor (1);
    EXPECT_EQ (first->getY(), 0);
    EXPECT_EQ (second->getY(), first->getHeight());
    EXPECT_EQ (list.getContent().getHeight(), first->getHeight() + second->getHeight());
    EXPECT_EQ (first->getWidth(), 420 - list.getViewport().getScrollBarThickness());

    // One column with nothing left out: every property of the node's tree has its row.
    EXPECT_GE (first->getPanel().getNumRows(), a->getValueTree().getNumProperties());

    rig.network().getSelection().deselectAll();
    ASSERT_TRUE (pumpUntil ([&] { return list.getNumEditors() == 0; }));
    EXPECT_EQ (list.getContent().getHeight(), 0);
}
} // namespace SmallNodeComponentsGuiTest
