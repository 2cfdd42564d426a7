// The displays of send and receive nodes under Xvfb, painted into images: a linked send and its
// receive node show bars of the receive node's colour, unlinked ones nothing; the displays follow
// a change of "Connection" on the next tick; a send display that outlives its node ticks and
// paints safely. A screenshot of a linked pair goes to build/screenshots/.
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/vq_modules/nodes/routing/SendReceiveTestRig.h"

#include "vq_core/notification/updaters/PooledUIUpdater.h"
#include "vq_modules/nodes/routing/SendBaseComponent.h"

namespace SendBaseComponentGuiTest
{
using namespace vennet;
using namespace vennet::routingtest;

juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** The colour in the middle of the display painted at the editor's size, transparent black when
    it draws nothing there. */
juce::Colour middleOf (routing::SendBaseComponent& display)
{
    display.setSize (64, 5);
    return paintOf (display).getPixelAt (32, 2);
}

struct Displays
{
    Displays()
    {
        s = rig.add (sendTree ("s", ""));
        a = rig.add (receiveTree ("a", 0.5));
        b = rig.add (receiveTree ("b", 0.5));
        connectionTree (s).setProperty (PropertyIds::Value, "a", nullptr);

        for (auto* node : { s, a, b })
            displays.add (dynamic_cast<routing::SendBaseComponent*> (objectOf (node)->createDisplay (&updater)));
    }

    static OvraDspBase* objectOf (NodeBase* node)
    {
        if (auto* send = sendObject (node))
            return send;

        return receiveObject (node);
    }

    juce::Colour colourOf (NodeBase* node) { return receiveObject (node)->getColour(); }

    ovra::PooledUIUpdater updater;
    Rig rig;
    NodeBase *s = nullptr, *a = nullptr, *b = nullptr;
    juce::OwnedArray<routing::SendBaseComponent> displays;
};

TEST (SendBaseComponentGui, LinkedPairsShowBarsOfOneColourAndFollowConnectionOnTheNextTick)
{
    Displays t;
    ASSERT_EQ (t.displays.size(), 3);
    auto& send = *t.displays[0];
    auto& a = *t.displays[1];
    auto& b = *t.displays[2];

    for (auto* d : t.displays)
    {
        ASSERT_NE (d, nullptr);
        EXPECT_EQ (d->getWidth(), 128);
        EXPECT_EQ (d->getHeight(), 5);
        EXPECT_TRUE (d->isTimerRunning());
    }

    // Built linked: both show the receive node's opaque colour, across the bar.
    const auto colourA = t.colourOf (t.a);
    const auto colourB = t.colourOf (t.b);
    EXPECT_EQ (colourA.getAlpha(), 0xff);
    EXPECT_TRUE (send.isShownConnected() && a.isShownConnected() && ! b.isShownConnected());
    EXPECT_EQ (middleOf (send), colourA);
    EXPECT_EQ (middleOf (a), colourA);
    EXPECT_EQ (paintOf (send).getPixelAt (5, 2), colourA);
    EXPECT_EQ (paintOf (send).getPixelAt (58, 2), colourA);
    EXPECT_EQ (middleOf (b).getAlpha(), 0);

    // From A to B: nothing changes before the tick, then A is empty and both others show B.
    connectionTree (t.s).setProperty (PropertyIds::Value, "b", nullptr);
    EXPECT_EQ (middleOf (send), colourA);
    t.updater.timerCallback();
    EXPECT_EQ (middleOf (send), colourB);
    EXPECT_EQ (middleOf (b), colourB);
    EXPECT_EQ (middleOf (a).getAlpha(), 0);

    // Unlinked, every display is empty.
    connectionTree (t.s).setProperty (PropertyIds::Value, "nothing", nullptr);
    t.updater.timerCallback();

    for (auto* d : t.displays)
    {
        EXPECT_FALSE (d->isShownConnected());
        EXPECT_EQ (middleOf (*d).getAlpha(), 0);
    }

    EXPECT_EQ (send.getShownColour(), juce::Colour (0x00000000));
}

TEST (SendBaseComponentGui, ASendDisplayOutlivingItsNodesTicksAndPaintsSafely)
{
    // The updater outlives the nodes, so the display goes on ticking without them.
    ovra::PooledUIUpdater updater;
    auto t = std::make_unique<Displays>();
    std::unique_ptr<routing::SendBaseComponent> send (dynamic_cast<routing::SendBaseComponent*> (Displays::objectOf (t->s)->createDisplay (&updater)));
    ASSERT_NE (send, nullptr);
    ASSERT_TRUE (send->isShownConnected());

    // The receive node goes first: the send display empties on its next tick.
    auto nodes = t->rig.network.getRootNode()->getValueTree().getChildWithName (PropertyIds::Nodes);
    nodes.removeChild (t->a->getValueTree(), nullptr);
    ASSERT_TRUE (t->rig.network.deleteIfUnused ("a"));
    updater.timerCallback();
    EXPECT_FALSE (send->isShownConnected());
    EXPECT_EQ (middleOf (*send).getAlpha(), 0);

    // Linked again, then the whole network goes with the send node.
    connectionTree (t->s).setProperty (PropertyIds::Value, "b", nullptr);
    updater.timerCallback();
    ASSERT_TRUE (send->isShownConnected());
    t = nullptr;
    EXPECT_EQ (send->getObject(), nullptr);

    for (int i = 0; i < 3; ++i)
        updater.timerCallback();

    EXPECT_EQ (send->getNumTicks(), 5);
    middleOf (*send);
    send = nullptr;
    updater.timerCallback();
}

TEST (SendBaseComponentGui, ScreenshotOfALinkedPair)
{
    Displays t;
    ASSERT_EQ (t.displays.size(), 3);

    // Send and receive side by side at a readable size, on a dark strip as in the editor.
    struct Strip : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
    } strip;

    strip.setSize (176, 21);
    strip.addAndMakeVisible (t.displays[0]);
    strip.addAndMakeVisible (t.displays[1]);
    t.displays[0]->setBounds (8, 8, 64, 5);
    t.displays[1]->setBounds (104, 8, 64, 5);

    ovra::test::ScopedWindow window (strip, strip.getWidth(), strip.getHeight());
    ovra::test::ScopedWindow::pump (100);
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("send-receive-pair")));

    const auto image = paintOf (strip);
    EXPECT_EQ (image.getPixelAt (40, 10), t.colourOf (t.a));
    EXPECT_EQ (image.getPixelAt (136, 10), t.colourOf (t.a));
    EXPECT_EQ (image.getPixelAt (88, 10), juce::Colour (0xff202020));

    strip.removeAllChildren();
}
} // namespace SendBaseComponentGuiTest
