// A node's comment drawn as the editor draws it, through the help manager's renderer, into an
// image: text pixels in the comment colour within the comment's height and none below it (a
// picture goes to screenshots/NodeComment.png), and its links resolving against the project's
// documentation holder.
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

#include "docs/browser/ProjectDocDatabaseHolder.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "nodegraph/core/NodeHelpManager.h"

namespace NodeCommentGuiTest
{
using namespace vennet;
using namespace vennet::test;

const juce::Colour background (0xff202020);
const juce::Colour commentColour (0xffff8020);

bool isCommentColour (juce::Colour c)
{
    return std::abs (c.getRed() - commentColour.getRed()) <= 6 && std::abs (c.getGreen() - commentColour.getGreen()) <= 6
           && std::abs (c.getBlue() - commentColour.getBlue()) <= 6;
}

TEST (NodeCommentGui, TheCommentIsDrawnInItsColourWithinItsHeightAndNothingBelow)
{
    NetworkRig t;
    auto* g = t.add ("test.gain", "g");
    g->getValueTree().setProperty (PropertyIds::NodeColour, (juce::int64) commentColour.getARGB(), nullptr);
    g->getValueTree().setProperty (PropertyIds::Comment,
                                   "# Gain\nHalves the level of **both** channels.\n\n- keep it *first*\n- then the `filter`",
                                   nullptr);

    auto& help = g->getHelpManager();
    // The colour and the comment reach the help manager separately, so both are awaited; measuring
    // after the first alone could catch a state halfway.
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return help.getRenderer() != nullptr && help.getCommentColour() == commentColour; }));

    const auto width = help.getCommentWidth();
    const auto height = help.getCommentHeight();
    ASSERT_GT (height, 30.0f);

    // The 60 extra rows give text that overflows the measured height somewhere to show up.
    const int imageHeight = (int) std::ceil (height) + 60;
    juce::Image image (juce::Image::ARGB, (int) width, imageHeight, true);
    struct ParseCounter : ovra::MarkdownRenderer::Listener
    {
        void markdownWasParsed (const juce::Result&) override { ++parses; }
        int parses = 0;
    } counter;

    // Added after the first parse, so only parses caused by the drawing are counted.
    help.getRenderer()->addListener (&counter);
    const auto layouts = ovra::MarkdownLayout::getNumLayoutsMade();

    {
        // The block ends the Graphics context before the pixels are read.
        juce::Graphics gr (image);
        gr.fillAll (background);
        help.getRenderer()->draw (gr, { 0.0f, 0.0f, width, height });
    }

    // Drawing at the measured width neither parses nor lays out again.
    EXPECT_EQ (counter.parses, 0);
    EXPECT_EQ (ovra::MarkdownLayout::getNumLayoutsMade(), layouts);

    int inColour = 0, below = 0;
    // Rounded up, so a row that the text covers only in part still belongs to it: a height of 80.3
    // makes rows 0 to 80 text and 81 the first that must be plain background.
    const int textBottom = (int) std::ceil (height);

    for (int y = 0; y < imageHeight; ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (y < textBottom)
                inColour += isCommentColour (c) ? 1 : 0;
            else if (c != background)
                ++below;
        }
    }

    EXPECT_GT (inColour, 50) << "text pixels in the comment colour";
    EXPECT_EQ (below, 0) << "nothing is drawn below the comment's height";

    const auto png = ovra::test::screenshotFile ("NodeComment");
    png.getParentDirectory().createDirectory();
    // A FileOutputStream opens an existing file at its end, so an old picture has to go first or
    // the new one would be appended to it.
    png.deleteFile();
    juce::FileOutputStream out (png);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
// Compares the holder's pointer only; no page is loaded and the link is not followed.
TEST (NodeCommentGui, TheCommentResolvesLinksAgainstTheProjectDocumentation)
{
    // It comes before the rig so that the folder is already redirected when the controller and its
    // holder are made.
    ovra::test::ScopedHome home; // the holder reads its cache from the application-data folder
    NetworkRig t;
    auto* g = t.add ("test.gain", "g");
    g->getValueTree().setProperty (PropertyIds::Comment, "See [the manual](/manual)", nullptr);

    auto& help = g->getHelpManager();
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return help.getRenderer() != nullptr; }));

    auto* holder = t.mc.getProjectDocHolder();
    // Without this check two null pointers would compare equal below and the test would pass with
    // no holder at all.
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (help.getRenderer()->getDatabaseHolder(), holder);
}
} // namespace NodeCommentGuiTest
