// The expression editor of the simple_jit node under Xvfb: white before the first compilation,
// green after a success, red with the compiler's message after a failure, driven by typing and
// Return; on a node the text goes into the stored "Code" and can be undone. A screenshot of a
// failed compile goes to build/screenshots/.
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/core/SimpleJitComponent.h"
#include "vq_modules/nodes/core/SimpleJitNode.h"

namespace SimpleJitComponentGuiTest
{
using namespace vennet;
using namespace vennet::sourcetest;
using ovra::test::pumpUntil;

using JitNode = OvraDspNodeBase<core::simple_jit>;

const juce::Colour white = juce::Colours::white;
const juce::Colour green = juce::Colour (0xff008000).withSaturation (0.2f).withBrightness (0.4f);
const juce::Colour red = juce::Colour (0xffff0000).withSaturation (0.2f).withBrightness (0.2f);

juce::Image paintOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** Types the text over the editor's and presses Return as the editor handles keys. */
void typeAndReturn (core::SimpleJitComponent& c, const juce::String& text)
{
    auto& editor = c.getEditor();
    editor.selectAll();
    editor.insertTextAtCaret (text);
    editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}

int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

    return n;
}

TEST (SimpleJitComponentGui, TheBackgroundTellsTheLastCompileResult)
{
    core::simple_jit object;
    std::unique_ptr<juce::Component> display (object.createDisplay (nullptr));
    auto* c = dynamic_cast<core::SimpleJitComponent*> (display.get());
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getWidth(), 384);
    EXPECT_EQ (c->getHeight(), 32);
    EXPECT_EQ (c->getEditor().getBounds(), juce::Rectangle<int> (0, 0, 384, 24));

    // Nothing compiled yet.
    EXPECT_TRUE (object.getCompileResult().isVoid());
    EXPECT_EQ (paintOf (*c).getPixelAt (200, 28), white);

    c->setSize (384, 50);
    typeAndReturn (*c, "input * 2.0");
    ASSERT_TRUE (pumpUntil ([&] { return object.getCompileResult().isObject(); }));
    EXPECT_TRUE ((bool) object.getCompileResult().getProperty ("success", false));
    EXPECT_EQ (paintOf (*c).getPixelAt (200, 40), green);
    EXPECT_EQ (object.getExpression()->getValue (0.25), 0.5);

    typeAndReturn (*c, "input +");
    ASSERT_TRUE (pumpUntil ([&] { return ! (bool) object.getCompileResult().getProperty ("success", true); }));
    EXPECT_EQ (c->getMessage(), object.getErrorMessage());
    EXPECT_TRUE (c->getMessage().startsWith ("Line ")) << c->getMessage();

    // Red, with the message drawn in the strip below the editor.
    const auto image = paintOf (*c);
    EXPECT_EQ (image.getPixelAt (383, 49), red);
    EXPECT_GT (brightPixels (image, { 2, 26, 120, 22 }), 10);

    ovra::test::ScopedWindow window (*c, c->getWidth(), c->getHeight());
    ovra::test::ScopedWindow::pump (100);
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("simple-jit-failed-compile")));
}

TEST (SimpleJitComponentGui, OnANodeTheTextGoesIntoTheStoredCodeAndCanBeUndone)
{
    Rig rig (false);
    rig.network.setUndoEnabled (true);
    auto* node = dynamic_cast<JitNode*> (rig.add (withProperty (nodeTree ("j", "core.simple_jit"), "Code", "input * 0.5")));
    ASSERT_NE (node, nullptr);
    auto& object = node->getObject();

    std::unique_ptr<juce::Component> display (node->createEditorComponent());
    ASSERT_NE (display, nullptr);

    std::unique_ptr<juce::Component> own (object.createDisplay (nullptr));
    auto* c = dynamic_cast<core::SimpleJitComponent*> (own.get());
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getEditor().getText(), "input * 0.5");

    // The stored text compiled when the node was made.
    EXPECT_EQ (paintOf (*c).getPixelAt (200, 28), green);

    auto code = node->getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "Code");
    ASSERT_TRUE (code.isValid());

    rig.network.getUndoManagerObject().beginNewTransaction();
    typeAndReturn (*c, "input *");
    ASSERT_TRUE (pumpUntil ([&] { return code.getProperty (PropertyIds::Value).toString() == "input *"; }));
    EXPECT_FALSE ((bool) object.getCompileResult().getProperty ("success", true));
    EXPECT_EQ (paintOf (*c).getPixelAt (383, 31), red);

    rig.network.getUndoManagerObject().undo();
    EXPECT_EQ (code.getProperty (PropertyIds::Value).toString(), "input * 0.5");
    EXPECT_TRUE ((bool) object.getCompileResult().getProperty ("success", false));

    // The same text again compiles again (and stays a success).
    typeAndReturn (*c, "input * 0.5");
    ovra::test::runMessageLoopFor (20);
    EXPECT_EQ (paintOf (*c).getPixelAt (200, 28), green);
}
} // namespace SimpleJitComponentGuiTest
