// Code blocks with their components: height and margin, search boxes against the editor's
// character grid, image links asked from a real worker thread (with the message loop running, and
// with the message thread stopping the worker), and a rendered page with a listing and a tile
// picture checked by pixels (screenshots/markdown-code-block-page.png).
#include "docs/code/MarkdownCodeComponentBase.h"
#include "docs/code/SnapshotMarkdownCodeComponent.h"
#include "docs/markdown/MarkdownElements.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

namespace MarkdownCodeBlockGuiTest
{
using namespace ovra;
using P = MarkdownParser;

constexpr juce::uint32 tileColour = 0xff2080ff;

/** Tile pictures: every floating-tile link gets a picture of the width asked for, `height` high. */
struct TilePictures : P::ImageProvider
{
    TilePictures (P* p, int h) : ImageProvider (p), height (h) {}

    int getPriority() const override { return 100; }
    juce::Identifier getId() const override { return "TilePictures"; }

    juce::Image getImage (const MarkdownLink& link, float width) override
    {
        ++asked;

        if (! link.toString (MarkdownLink::FullText).contains ("floating-tile_"))
            return {};

        juce::Image image (juce::Image::ARGB, juce::jmax (1, (int) width), height, false);
        image.clear (image.getBounds(), juce::Colour (tileColour));
        return image;
    }

    int height;
    std::atomic<int> asked { 0 };
};

P::CodeBlock& onlyBlock (P& p)
{
    EXPECT_TRUE (p.getParseResult().wasOk()) << p.getParseResult().getErrorMessage();

    for (int i = 0; i < p.getNumElements(); ++i)
        if (auto* b = dynamic_cast<P::CodeBlock*> (p.getElement (i)))
            return *b;

    ADD_FAILURE() << "no code block";
    static P empty ("```\n```");
    empty.parse();
    return *dynamic_cast<P::CodeBlock*> (empty.getElement (0));
}

TEST (MarkdownCodeBlock, HeightIsThePreferredHeightPlusTwentyUnderAMarginOfTwenty)
{
    // The editor's line height is the font height rounded: 18 px at the default style. A listing of
    // n lines prefers n + 2 of them, one over 20 lines two; a tile its picture, at least 50. A
    // listing is measured before it has a component, and its component agrees.
    const struct
    {
        const char* text;
        int tileHeight;
        float height;
    } cases[] = {
        { "```cpp\nint a;\nint b;\n```", 0, 4 * 18 + 20 },
        { "```\none line\n```", 0, 3 * 18 + 20 },
        { "```floating-tile\n{\"Type\": \"Keyboard\"}\n```", 300, 300 + 20 },
        { "```floating-tile\n{\"Type\": \"Keyboard\"}\n```", 30, 50 + 20 },
        { "```floating-tile\n{\"Width\": 3}\n```", 300, 50 + 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        P p (c.text);

        if (c.tileHeight > 0)
            p.setImageProvider (new TilePictures (&p, c.tileHeight));

        p.parse();
        auto& block = onlyBlock (p);

        EXPECT_EQ (block.getTopMargin(), 20);
        EXPECT_EQ (block.getHeightForWidth (500.0f), c.height);
        EXPECT_EQ (block.codeComponent != nullptr, c.tileHeight > 0) << "only a tile needs its component to be measured";

        if (block.codeComponent == nullptr)
            block.createComponent (500);

        ASSERT_NE (block.codeComponent, nullptr);
        EXPECT_EQ ((float) block.codeComponent->getPreferredHeight() + 20.0f, c.height);
        EXPECT_EQ (block.codeComponent->getBounds(), juce::Rectangle<int> (0, 0, 500, (int) c.height - 20));

        // The component is the one kept, whatever the width; hostile widths lay it out at 0.
        auto* kept = block.codeComponent.get();

        for (const auto width : { 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f })
        {
            EXPECT_EQ (block.getHeightForWidth (width), c.height);
            EXPECT_EQ (block.codeComponent.get(), kept);
            EXPECT_GE (block.codeComponent->getWidth(), 0);
        }

        EXPECT_EQ (block.createComponent (320), kept);
        EXPECT_EQ (kept->getWidth(), 320);
    }
}

TEST (MarkdownCodeBlock, ASearchGivesOneBoxPerOccurrenceTenPixelsBelowTheEditorsCharacters)
{
    P p ("```cpp\nint first = 1;\nint second = 2;\nsecond += first;\n```");
    p.parse();
    auto& block = onlyBlock (p);
    block.getHeightForWidth (600.0f);
    block.createComponent (600);
    auto* editor = block.codeComponent->getEditor();

    // The same listing in a block that has no component yet: it is searched without one.
    P other ("```cpp\nint first = 1;\nint second = 2;\nsecond += first;\n```");
    other.parse();
    auto& bare = onlyBlock (other);
    bare.getHeightForWidth (600.0f);
    ASSERT_NE (editor, nullptr);

    // The editor's grid, worked out apart from it: the 35-pixel gutter, columns of the character
    // width, lines of the line height.
    const auto cw = editor->getCharWidth();
    const auto lh = editor->getLineHeight();
    ASSERT_EQ (lh, 18);
    const auto box = [&] (int line, int firstColumn, int lastColumn)
    {
        const auto left = juce::roundToInt (35.0f + (float) firstColumn * cw);
        const auto right = juce::roundToInt (35.0f + (float) lastColumn * cw) + juce::roundToInt (cw);
        return juce::Rectangle<int> (left, line * lh, right - left, lh).toFloat().translated (0.0f, 10.0f);
    };

    const struct
    {
        const char* search;
        juce::Array<juce::Rectangle<float>> boxes;
    } cases[] = {
        // Two characters once, on the second line (line 1).
        { "2;", { box (1, 13, 14) } },
        // Twice: a box per occurrence, in order.
        { "second", { box (1, 4, 9), box (2, 0, 5) } },
        // Across a line break (line 0 ends at column 14): the bounding box of both lines' parts.
        { "1;\nint", { box (0, 0, 14).withBottom (box (1, 0, 0).getBottom()) } },
        // One character, or text the code lacks, marks nothing.
        { "s", {} },
        { "zz", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.search).replace ("\n", "\\n"));
        block.searchInContent ("2;");
        ASSERT_EQ (block.searchResults.size(), 1);

        block.searchInContent (c.search);
        EXPECT_EQ (block.searchResults, c.boxes);

        bare.searchInContent (c.search);
        EXPECT_EQ (bare.searchResults, c.boxes);
        EXPECT_EQ (bare.codeComponent, nullptr);
    }

    // The search leaves the kept component where it was laid out.
    EXPECT_EQ (block.codeComponent->getWidth(), 600);
}

/** A real worker thread that asks the block for its image links. */
struct LinkWorker : juce::Thread
{
    explicit LinkWorker (const P::CodeBlock& b) : Thread ("code block image links"), block (b) {}

    void run() override
    {
        asking = true;
        block.appendImageLinks (links);
        finished = true;
    }

    const P::CodeBlock& block;
    juce::Array<MarkdownLink> links;
    std::atomic<bool> asking { false }, finished { false };
};

TEST (MarkdownCodeBlock, AWorkerGetsTheSnapshotLinkWhileTheMessageLoopRuns)
{
    P p ("```floating-tile\n{\"Type\": \"Keyboard\"}\n```");
    auto* tiles = new TilePictures (&p, 120);
    p.setImageProvider (tiles);
    p.parse();
    auto& block = onlyBlock (p);

    LinkWorker worker (block);
    worker.startThread();
    ASSERT_TRUE (test::pumpUntil ([&] { return worker.finished.load(); }));
    EXPECT_TRUE (worker.stopThread (1000));

    ASSERT_EQ (worker.links.size(), 1);
    EXPECT_EQ (worker.links[0].toString (MarkdownLink::UrlOnly), "/images/floating-tile_keyboard.png");
    EXPECT_EQ (worker.links[0].auxText, "{\"Type\": \"Keyboard\"}");

    // The component was made there, at the export's width, and asked for its picture once.
    ASSERT_NE (block.codeComponent, nullptr);
    EXPECT_EQ (block.codeComponent->getWidth(), 800);
    EXPECT_EQ (block.codeComponent->getHeight(), 120);
    EXPECT_EQ (tiles->asked.load(), 1);

    // The message thread itself takes the same path without waiting.
    juce::Array<MarkdownLink> links;
    block.appendImageLinks (links);
    EXPECT_EQ (links.size(), 1);
}

TEST (MarkdownCodeBlock, AWorkerStoppedByTheWaitingMessageThreadGivesUpWithoutLinks)
{
    P p ("```floating-tile\n{\"Type\": \"Keyboard\"}\n```");
    p.setImageProvider (new TilePictures (&p, 120));
    p.parse();
    auto& block = onlyBlock (p);

    LinkWorker worker (block);
    worker.startThread();

    // This thread is the message thread and dispatches nothing while it waits: the worker's lock
    // can only end by the worker being asked to exit.
    while (! worker.asking.load())
        juce::Thread::sleep (1);

    juce::Thread::sleep (50);
    EXPECT_FALSE (worker.finished.load());
    EXPECT_TRUE (worker.stopThread (10000)) << "the worker kept waiting for the message thread";
    EXPECT_TRUE (worker.finished.load());
    EXPECT_TRUE (worker.links.isEmpty());
    EXPECT_EQ (block.codeComponent, nullptr);

    // The lock request it left behind is answered harmlessly.
    test::runMessageLoopFor (50);
}

/** A page as the documentation shows it: the renderer paints, the created components sit on top. */
struct Page : juce::Component
{
    explicit Page (MarkdownRenderer& r) : renderer (r) {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff333333));
        renderer.draw (g, getLocalBounds().toFloat(), g.getClipBounds());
    }

    MarkdownRenderer& renderer;
};

TEST (MarkdownCodeBlock, ARenderedPageShowsTheListingAndTheTilePicture)
{
    MarkdownRenderer renderer ("# Code\n\n```cpp\nint value = 42; // the answer\nreturn value;\n```\n\n"
                               "```floating-tile\n{\"Type\": \"Keyboard\"}\n```\n\nAfter the picture.\n");
    renderer.setImageProvider (new TilePictures (&renderer, 60));
    renderer.parse();
    ASSERT_TRUE (renderer.getParseResult().wasOk()) << renderer.getParseResult().getErrorMessage();

    Page page (renderer);
    const auto height = (int) renderer.getHeightForWidth (600.0f);
    test::ScopedWindow window (page, 600, height);
    renderer.setTargetComponent (&page);
    renderer.updateCreatedComponents();
    page.repaint();
    test::ScopedWindow::pump (100);
    EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("markdown-code-block-page")));

    juce::Component* listing = nullptr;
    juce::Component* tile = nullptr;

    for (int i = 0; i < renderer.getNumElements(); ++i)
        if (auto* b = dynamic_cast<P::CodeBlock*> (renderer.getElement (i)))
            (b->kind == MarkdownCodeComponentBase::cpp ? listing : tile) = b->codeComponent.get();

    ASSERT_NE (listing, nullptr);
    ASSERT_NE (tile, nullptr);
    EXPECT_EQ (listing->getParentComponent(), &page);
    EXPECT_EQ (tile->getParentComponent(), &page);
    EXPECT_EQ (listing->getHeight(), 4 * 18);
    EXPECT_EQ (tile->getBounds(), juce::Rectangle<int> (0, listing->getBottom() + 20 + 20, 600, 60));

    const auto shot = page.createComponentSnapshot (page.getLocalBounds());
    const auto at = [&] (juce::Component* c, int x, int y) { return shot.getPixelAt (c->getX() + x, c->getY() + y); };

    // The listing: its line-number gutter, the editor's background past the text, and text on the
    // first line (pixels brighter than the background).
    EXPECT_EQ (at (listing, 3, 3), juce::Colour (0xff363636));
    EXPECT_EQ (at (listing, 450, 27), juce::Colour (0xff262626));
    int lit = 0;

    for (int x = 40; x < 300; ++x)
        for (int y = 0; y < 18; ++y)
            lit += at (listing, x, y).getBrightness() > 0.4f ? 1 : 0;

    EXPECT_GT (lit, 50);

    // The tile's picture fills its component; the page background shows in the margin above.
    EXPECT_EQ (at (tile, 10, 10), juce::Colour (tileColour));
    EXPECT_EQ (at (tile, 590, 50), juce::Colour (tileColour));
    EXPECT_EQ (at (tile, 300, -10), juce::Colour (0xff333333));

    renderer.setTargetComponent (nullptr);
}
} // namespace MarkdownCodeBlockGuiTest
