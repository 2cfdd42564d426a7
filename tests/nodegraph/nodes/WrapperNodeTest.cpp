// The wrapped node's size on the canvas for parameter counts, displays, fold and comment, and the
// order in which a wrapped node is built.
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"

#include "nodegraph/editor/DefaultParameterNodeComponent.h"

namespace WrapperNodeTest
{
using namespace vennet;
using namespace vennet::test;

// Builds the node directly from a tree. Count and display size have to be in the tree before the
// constructor runs, as the node is built from them; "Folded" is left out altogether for an
// unfolded node.
NodeBase::Ptr makeNode (NetworkRig& t, int numParameters, int displayWidth = 0, int displayHeight = 0, bool folded = false)
{
    auto tree = nodeTree ("p", "test.params");
    tree.setProperty ("NumTestParameters", numParameters, nullptr);
    tree.setProperty ("TestDisplayWidth", displayWidth, nullptr);
    tree.setProperty ("TestDisplayHeight", displayHeight, nullptr);

    if (folded)
        tree.setProperty (PropertyIds::Folded, true, nullptr);

    return new ParametersNode (&t.network(), tree);
}

// Expected sizes add up from a column width of 100, a row height of 66, a header of 24 and a
// margin of 20 in total. Six parameters make 3 columns and 2 rows: 300 + 20 = 320 wide, 24 + 132 +
// 20 = 176 high.
TEST (WrapperNode, CanvasBoundsFollowTheParameterGridAndTheDisplay)
{
    NetworkRig t;

    struct Case
    {
        int parameters, displayWidth, displayHeight;
        bool folded;
        int width, height;
    };

    // A display wider than the knobs sets the width (512 + 20 = 532), and its height is added to
    // theirs (176 + 60 = 236). Thirteen parameters in four columns need four rows: 24 + 264 + 20 =
    // 308. Folded nodes are 128 x 24 whatever they hold, without the margin.
    for (const auto& c : { Case { 0, 0, 0, false, 276, 44 }, Case { 1, 0, 0, false, 120, 110 }, Case { 6, 0, 0, false, 320, 176 },
                           Case { 8, 0, 0, false, 420, 176 }, Case { 10, 0, 0, false, 520, 176 }, Case { 12, 0, 0, false, 420, 242 },
                           Case { 8, 512, 0, false, 532, 176 }, Case { 8, 0, 60, false, 420, 236 }, Case { 0, 512, 100, false, 532, 144 },
                           // The counts no column rule covers lay out in four columns.
                           Case { 7, 0, 0, false, 420, 176 }, Case { 13, 0, 0, false, 420, 308 },
                           Case { 12, 0, 0, true, 128, 24 }, Case { 0, 512, 100, true, 128, 24 } })
    {
        SCOPED_TRACE (juce::String (c.parameters) + " parameters, display " + juce::String (c.displayWidth) + " x "
                      + juce::String (c.displayHeight) + (c.folded ? ", folded" : ""));
        auto node = makeNode (t, c.parameters, c.displayWidth, c.displayHeight, c.folded);
        ASSERT_EQ (node->getNumParameters(), c.parameters);

        // The given position comes back unchanged as the top left corner, also when it is
        // negative.
        const auto r = node->getCanvasBounds ({ 37, -5 });
        EXPECT_EQ (r, juce::Rectangle<int> (37, -5, c.width, c.height));
    }
}

TEST (WrapperNode, ACommentWidensTheCanvasBoundsAndAHostileDisplayDoesNotGoNegative)
{
    NetworkRig t;
    auto plain = makeNode (t, 1);
    const auto without = plain->getCanvasBounds ({});

    // A comment long enough to be higher than the node itself.
    auto commented = makeNode (t, 1);
    juce::String comment;

    for (int i = 0; i < 12; ++i)
        comment << "- row " << i << "\n";

    commented->getValueTree().setProperty (PropertyIds::Comment, comment, nullptr);
    // The comment height follows the property through the message loop, so it has to be waited
    // for.
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return commented->getCommentHeight() > 0.0f; }));

    const auto h = commented->getCommentHeight();
    // Precondition of the next check: only a comment higher than the node decides the height.
    ASSERT_GT (h + 20.0f, (float) without.getHeight());
    // The comment adds 330 to the width, but its height with the margin replaces the node's height
    // instead of being added to it: 120 becomes 450 here.
    EXPECT_EQ (commented->getCanvasBounds ({}), juce::Rectangle<int> (0, 0, without.getWidth() + 330, juce::roundToInt (h + 20.0f)));

    auto hostile = makeNode (t, 0, -100000, -100000);
    // An empty node without a display is 44 high, header and margin. Here 20 is left, so header
    // and display are summed first, the negative sum is held at 0 and the margin is added
    // afterwards.
    EXPECT_EQ (hostile->getCanvasBounds ({}).getHeight(), 20);
    EXPECT_GE (hostile->getCanvasBounds ({}).getWidth(), 0);
}

TEST (WrapperNode, ABuiltNodeHasItsObjectsParametersWithTheirStoredValues)
{
    NetworkRig t;
    auto tree = nodeTree ("r", "test.ranged");
    juce::ValueTree stored (PropertyIds::Parameter);
    stored.setProperty (PropertyIds::ID, "Frequency", nullptr);
    stored.setProperty (PropertyIds::Value, 440.0, nullptr);
    tree.getOrCreateChildWithName (PropertyIds::Parameters, nullptr).appendChild (stored, nullptr);

    NodeBase::Ptr node (new RangedNode (&t.network(), tree));
    auto& r = *dynamic_cast<RangedNode*> (node.get());
    ASSERT_EQ (r.getNumParameters(), 1);
    // The stored "Frequency" entry is used as it is; a second one would mean that the node did not
    // match it by its ID.
    EXPECT_EQ (tree.getChildWithName (PropertyIds::Parameters).getNumChildren(), 1);
    // Adding the parameter called the object's setter with the stored value.
    EXPECT_DOUBLE_EQ (r.obj.received.load(), 440.0);
    // Exactly one call: the default is not sent to the object before the stored value.
    EXPECT_EQ (r.obj.calls.load(), 1);
    EXPECT_TRUE (tree.getChildWithName (PropertyIds::ModulationTargets).isValid());

    // A fresh tree gets the object's default.
    NodeBase::Ptr fresh (new RangedNode (&t.network(), nodeTree ("f", "test.ranged")));
    // With no stored value there is nothing to override the default of 1000.
    EXPECT_DOUBLE_EQ (fresh->getParameter (0)->getValue(), 1000.0);
}

TEST (WrapperNode, AnObjectWithoutDisplayGivesTheParameterViewAlone)
{
    NetworkRig t;
    auto* r = t.add ("test.ranged", "r");
    // The test owns the created component, and the view found by the cast is the same object.
    std::unique_ptr<juce::Component> c (r->createEditorComponent());
    auto* view = dynamic_cast<DefaultParameterNodeComponent*> (c.get());
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getExtraComponent(), nullptr);
    EXPECT_EQ (view->getNumSliders(), 1);

    // The knob takes its range from the parameter's tree on the message loop.
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return view->getSlider (0)->getMaximum() == 20000.0; }));

    // Moving the slider writes the parameter's value.
    view->getSlider (0)->setValue (5000.0, juce::sendNotificationSync);
    // The synchronous notification has run the listeners by now, so no pumping is needed. The
    // range had to arrive first, because a slider holds setValue() within its current range.
    EXPECT_DOUBLE_EQ (r->getParameter (0)->getValue(), 5000.0);
}
} // namespace WrapperNodeTest
