// A node's comment: its help manager follows "Comment", "NodeColour" and "CommentWidth", renders
// the markdown, tells its listeners and widens the node on the canvas; colours read from stored
// values and from the enclosing containers.
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"

#include "docs/markdown/MarkdownElements.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "nodegraph/core/NodeHelpManager.h"

#include <cmath>
#include <limits>

namespace NodeHelpManagerTest
{
using namespace vennet;
using namespace vennet::test;
using Help = NodeBase::HelpManager;

/** The colour of the first run of the comment's first paragraph. */
juce::Colour firstRunColour (const ovra::MarkdownRenderer& r)
{
    // A first element of another kind, or one without attributes, yields the default transparent
    // colour, which no test here expects.
    auto* text = dynamic_cast<ovra::MarkdownParser::TextBlock*> (r.getElement (0));
    return text != nullptr && text->content.getNumAttributes() > 0 ? text->content.getAttribute (0).colour : juce::Colour();
}

struct ParseCounter : ovra::MarkdownRenderer::Listener
{
    void markdownWasParsed (const juce::Result&) override { ++parses; }
    int parses = 0;
};

/** Runs the message loop until every message posted before this call has been delivered. */
void deliverPendingMessages()
{
    // The flag is shared with the posted callback because a timed-out pump would return while the
    // callback is still queued; a local variable would then be gone when it runs.
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    ASSERT_TRUE (ovra::test::pumpUntil ([done] { return *done; }));
}

struct RecordingListener : public Help::Listener
{
    void onHelpResized (float w, float h) override
    {
        ++resized;
        width = w;
        height = h;
    }

    void onHelpRepaint() override { ++repaints; }

    int resized = 0, repaints = 0;
    // Negative start values tell a listener that was never called from one told a height of 0.
    float width = -1.0f, height = -1.0f;
};

TEST (NodeHelp, ANewNodeHasTheDefaultLookAndNoComment)
{
    NetworkRig t;
    auto* g = t.add ("test.gain", "g");
    deliverPendingMessages();

    auto& help = g->getHelpManager();
    // A stored 0 has no alpha and so counts as no colour; the default is used without being
    // written back to the tree.
    EXPECT_EQ (help.getCommentColour(), juce::Colour (0xff90ffb1)) << "the stored NodeColour is 0";
    EXPECT_EQ ((int) g->getValueTree()[PropertyIds::NodeColour], 0);
    EXPECT_EQ (help.getCommentWidth(), 300.0f);
    EXPECT_EQ (help.getRenderer(), nullptr);
    EXPECT_EQ (help.getCommentHeight(), 0.0f);
    EXPECT_EQ (g->getDisplayBounds ({ 0, 0, 108, 28 }), juce::Rectangle<int> (0, 0, 108, 28));
}

TEST (NodeHelp, ACommentMakesARendererAndResizesTheListenersAndAnEmptyOneRemovesIt)
{
    NetworkRig t;
    auto* g = t.add ("test.gain", "g");
    deliverPendingMessages();
    auto& help = g->getHelpManager();

    RecordingListener a;
    auto gone = std::make_unique<RecordingListener>();
    help.addHelpListener (&a);
    // Adding a listener calls it at once, with the comment width 300 + 30 and a height of 20. The
    // later notices pass the comment's own height.
    EXPECT_EQ (a.resized, 1);
    EXPECT_EQ (a.width, 330.0f);
    EXPECT_EQ (a.height, 20.0f);
    help.addHelpListener (&a);
    help.addHelpListener (gone.get());
    // Destroyed while still registered: the next notice has to pass over it without touching the
    // freed object.
    gone = nullptr;
    // Read after all the additions, since adding may itself call the listener.
    const int before = a.resized;

    g->getValueTree().setProperty (PropertyIds::Comment, "Halves the level. **Keep** it *before* the filter.", nullptr);
    deliverPendingMessages();

    ASSERT_NE (help.getRenderer(), nullptr);
    EXPECT_GT (help.getCommentHeight(), 0.0f);
    EXPECT_EQ (a.resized, before + 1) << "a listener added twice is told once";
    EXPECT_EQ (a.width, 330.0f);
    EXPECT_EQ (a.height, help.getCommentHeight());
    EXPECT_EQ (help.getRenderer()->getStyleData().fontSize, 15.0f);
    EXPECT_EQ (help.getRenderer()->getElement (0)->getPlainText(), "Halves the level. Keep it before the filter.");

    // The comment widens the node by its width + 30 and makes it at least its height + 20 high.
    const auto h = help.getCommentHeight();
    const auto r = g->getDisplayBounds ({ 0, 0, 108, 28 });
    // The node's own 108 plus 300 + 30 for the comment gives 438.
    EXPECT_EQ (r.getWidth(), 108 + 330);
    EXPECT_EQ (r.getHeight(), juce::jmax (28, juce::roundToInt (h + 20.0f)));

    // A narrower comment is higher.
    g->getValueTree().setProperty (PropertyIds::CommentWidth, 60, nullptr);
    deliverPendingMessages();
    EXPECT_EQ (help.getCommentWidth(), 60.0f);
    EXPECT_EQ (a.width, 90.0f);
    EXPECT_GT (help.getCommentHeight(), h);

    g->getValueTree().setProperty (PropertyIds::Comment, "", nullptr);
    deliverPendingMessages();
    EXPECT_EQ (help.getRenderer(), nullptr);
    EXPECT_EQ (help.getCommentHeight(), 0.0f);
    // Removing the comment also notifies the listeners, so they can give back the space it took.
    EXPECT_EQ (a.height, 0.0f);

    help.removeHelpListener (&a);
    g->getValueTree().setProperty (PropertyIds::Comment, "again", nullptr);
    deliverPendingMessages();
    // The new comment has a height above 0, so a value still at 0 proves that no call arrived.
    EXPECT_EQ (a.height, 0.0f) << "a removed listener hears nothing";
}

TEST (NodeHelp, AStoredCommentShowsWithoutAChangeAndAColourChangeRepaintsWithoutResizing)
{
    NetworkRig t;
    auto tree = nodeTree ("c", "test.gain");
    tree.setProperty (PropertyIds::Comment, "stored", nullptr);
    tree.setProperty (PropertyIds::NodeColour, (juce::int64) 0xff3366ccu, nullptr);
    // Colour and comment are in the tree before the node exists, so no property change follows and
    // the help manager has to read them itself.
    auto* c = dynamic_cast<NodeBase*> (t.network().createNodesFromTree (false, tree, false));
    ASSERT_NE (c, nullptr);
    auto& help = c->getHelpManager();
    deliverPendingMessages();

    ASSERT_NE (help.getRenderer(), nullptr);
    EXPECT_EQ (help.getCommentColour(), juce::Colour (0xff3366cc));
    EXPECT_EQ (help.getRenderer()->getStyleData().textColour, juce::Colour (0xff3366cc));
    EXPECT_EQ (firstRunColour (*help.getRenderer()), juce::Colour (0xcc3366cc)) << "paragraphs at alpha 0xcc";

    RecordingListener a;
    help.addHelpListener (&a);
    // The addition has already counted as one resize, so the colour change is measured against
    // this number.
    const int resized = a.resized;
    ParseCounter counter;
    help.getRenderer()->addListener (&counter);
    tree.setProperty (PropertyIds::NodeColour, "0xffcc3366", nullptr);
    deliverPendingMessages();

    EXPECT_EQ (a.repaints, 1);
    EXPECT_EQ (a.resized, resized);
    // The text runs carry their colour, so a new colour costs one parse. The measurements stay the
    // same, which is why listeners get a repaint and no resize.
    EXPECT_EQ (counter.parses, 1);
    EXPECT_EQ (firstRunColour (*help.getRenderer()), juce::Colour (0xcccc3366));

    // A colour without alpha falls back to the default.
    tree.setProperty (PropertyIds::NodeColour, "1000", nullptr);
    deliverPendingMessages();
    EXPECT_EQ (help.getCommentColour(), juce::Colour (0xff90ffb1));
}

TEST (NodeHelp, HostileWidthsKeepTheWidthAndHugeCommentsStayFinite)
{
    NetworkRig t;
    auto* g = t.add ("test.gain", "g");
    auto& help = g->getHelpManager();
    g->getValueTree().setProperty (PropertyIds::Comment, "text", nullptr);

    // Not a number, infinite, negative, zero, far too large, text and void: each must leave the
    // width at 300 and the height finite, so that no bad value reaches the layout.
    for (const auto& w : { juce::var (std::numeric_limits<double>::quiet_NaN()), juce::var (std::numeric_limits<double>::infinity()),
                           juce::var (-5.0), juce::var (0), juce::var (1e30), juce::var ("wide"), juce::var() })
    {
        g->getValueTree().setProperty (PropertyIds::CommentWidth, w, nullptr);
        deliverPendingMessages();
        EXPECT_EQ (help.getCommentWidth(), 300.0f) << w.toString();
        EXPECT_TRUE (std::isfinite (help.getCommentHeight()));
        EXPECT_GT (help.getCommentHeight(), 0.0f);
    }

    juce::String huge;

    // Each pass adds a heading of 80 characters that open emphasis, code and links without ordered
    // closing, and then a list row; this strains the parser and the layout together.
    for (int i = 0; i < 2000; ++i)
        huge << "# " << juce::String::repeatedString ("#*`[", 20) << "\n- **row** " << i << "\n";

    // One word of 200000 characters offers no space to break a line at.
    huge << juce::String::repeatedString ("x", 200000);
    g->getValueTree().setProperty (PropertyIds::Comment, huge, nullptr);
    deliverPendingMessages();
    ASSERT_NE (help.getRenderer(), nullptr);
    EXPECT_TRUE (std::isfinite (help.getCommentHeight()));
    EXPECT_GT (help.getCommentHeight(), 2000.0f);
}

// Whole numbers and text keep their low 32 bits. Doubles, booleans, void and objects give 0, which
// readers of a colour treat as none.
TEST (NodeColours, ValuesReadAsTheirLow32BitsAndOtherTypesAsZero)
{
    struct Case
    {
        juce::var value;
        juce::uint32 expected;
    };

    // After a lower-case "0x", characters that are not hex digits are skipped and the last eight
    // digits win, so 0x1234567890abcdef gives 90abcdef. Other text is read as decimal up to the
    // first character that does not fit: "+12abc" is 12, and "0XFF" stops at the X with 0. Too
    // many digits wrap round: the 23 nines leave f67fffff, the low 32 bits of 10^23 - 1.
    for (const auto& c : { Case { (juce::int64) 0xff102030u, 0xff102030u }, Case { "0xff102030", 0xff102030u },
                           Case { "0xFF102030", 0xff102030u }, Case { "0x ff-10:20 30", 0xff102030u },
                           Case { "0x1234567890abcdef", 0x90abcdefu }, Case { "0x", 0u },
                           Case { "4279246896", 0xff102030u }, Case { "  -1", 0xffffffffu }, Case { "+12abc", 12u },
                           Case { "99999999999999999999999", 0xf67fffffu }, Case { "0XFF", 0u }, Case { "", 0u },
                           Case { -1, 0xffffffffu }, Case { (juce::int64) 0x1ff102030LL, 0xff102030u },
                           Case { 1.5, 0u }, Case { true, 0u }, Case { juce::var(), 0u },
                           Case { juce::var (new juce::DynamicObject()), 0u } })
    {
        EXPECT_EQ (Help::colourFromVar (c.value), c.expected) << c.value.toString();
    }
}

TEST (NodeColours, ANodeWithoutItsOwnColourTakesTheNearestContainersAndTheTopIsNeverRead)
{
    NetworkRig t;
    auto* box = t.add ("container.chain", "box");
    auto* g = dynamic_cast<NodeBase*> (t.network().create ("test.gain", "g").getObject());
    // create leaves the node outside every container, so it has to be put into box before there is
    // an enclosing colour to find.
    dynamic_cast<NodeContainer*> (box)->addNode (g);

    // With no colour on the way up the result is 0, not the default green; choosing the default is
    // left to the help manager.
    EXPECT_EQ (Help::readColour (g->getValueTree()), 0u);

    box->getValueTree().setProperty (PropertyIds::NodeColour, "0xff336699", nullptr);
    EXPECT_EQ (Help::readColour (g->getValueTree()), 0xff336699u);

    // Decimal text below 2^24 has no alpha: the container's colour still wins.
    g->getValueTree().setProperty (PropertyIds::NodeColour, "16000000", nullptr);
    EXPECT_EQ (Help::readColour (g->getValueTree()), 0xff336699u);

    g->getValueTree().setProperty (PropertyIds::NodeColour, (juce::int64) 0xff102030u, nullptr);
    // A colour of its own with alpha ends the search at the node, before box is looked at.
    EXPECT_EQ (Help::readColour (g->getValueTree()), 0xff102030u);

    // The network's tree is the top: its colour is never read, and a free tree reads nothing.
    t.network().getValueTree().setProperty (PropertyIds::NodeColour, "0xffffffff", nullptr);
    EXPECT_EQ (Help::readColour (t.root().getValueTree()), 0u);
    // Without a parent this tree is itself the top of its hierarchy, so even its own opaque colour
    // is passed over.
    juce::ValueTree free (PropertyIds::Node);
    free.setProperty (PropertyIds::NodeColour, "0xffffffff", nullptr);
    EXPECT_EQ (Help::readColour (free), 0u);
}

TEST (NodeHelp, TheCommentAreaOfTheDisplayBounds)
{
    // The width grows to 108 + 300 + 30 = 438, and the height is the larger of 28 and 40 + 20 =
    // 60.
    EXPECT_EQ (NodeBase::addCommentArea ({ 0, 0, 108, 28 }, 300.0f, 40.0f), juce::Rectangle<int> (0, 0, 438, 60));
    // A comment height of 0 means no comment, so the 300 is ignored and the width stays. The
    // minimum height of 20 applies even then, which the next case shows by raising 10 to 20.
    EXPECT_EQ (NodeBase::addCommentArea ({ 3, 4, 108, 28 }, 300.0f, 0.0f), juce::Rectangle<int> (3, 4, 108, 28));
    EXPECT_EQ (NodeBase::addCommentArea ({ 0, 0, 108, 10 }, 300.0f, 0.0f), juce::Rectangle<int> (0, 0, 108, 20));
    // Halves round to the even neighbour.
    EXPECT_EQ (NodeBase::addCommentArea ({ 0, 0, 100, 0 }, 0.5f, 0.5f), juce::Rectangle<int> (0, 0, 130, 20));
    // The width 100 + 1.5 + 30 = 131.5 goes up to 132 and the height 21.5 to 22, whereas above
    // 130.5 and 20.5 went down to 130 and 20.
    EXPECT_EQ (NodeBase::addCommentArea ({ 0, 0, 100, 0 }, 1.5f, 1.5f), juce::Rectangle<int> (0, 0, 132, 22));
}
} // namespace NodeHelpManagerTest
