// Pictures in pages through the real parser and the file image provider: heights, the GIF
// overlay's size, drawing, the HTML with its width hints and its own link, and hostile pictures
// (a link out of the root, absurd hints and widths, a GIF of 100,000 frames).
#include "docs/elements/MarkdownGifPlayer.h"
#include "docs/markdown/MarkdownElements.h"
#include "docs/markdown/MarkdownImageProviders.h"
#include "tests/docs/elements/PageFixtures.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MarkdownImageElementTest
{
using namespace ovra;
using P = MarkdownParser;

using test::picColour;
using test::writeGif;
using test::writePng;

/** Records every width asked for; has no pictures itself. Asked before every other provider. */
struct RecordingProvider : P::ImageProvider
{
    RecordingProvider (P* p, juce::Array<float>& widthsToUse) : ImageProvider (p), widths (widthsToUse) {}
    int getPriority() const override { return 100; }
    juce::Identifier getId() const override { return "RecordingProvider"; }
    juce::Image getImage (const MarkdownLink&, float width) override
    {
        widths.add (width);
        // A null image counts as not found, so the search goes on to the file provider: widths are
        // recorded without changing which picture is shown.
        return {};
    }
    juce::Array<float>& widths;
};

/** Pictures under root/a/b (a PNG, a GIF and the GIF's bytes as "ANIM.GIF", each 120 x 80) and a
    PNG two folders above the root. */
struct Pictures
{
    Pictures()
    {
        // The root lies two folders deep, so ../../x.png leads to a real picture that is outside
        // the root but still inside the temporary folder.
        root = temp.dir.getChildFile ("a/b");
        writePng (root.getChildFile ("images/pic.png"), 120, 80);
        writeGif (root.getChildFile ("images/anim.gif"), 120, 80, 2);
        root.getChildFile ("images/anim.gif").copyFileTo (root.getChildFile ("images/ANIM.GIF"));
        writePng (temp.dir.getChildFile ("x.png"), 64, 64);
    }

    /** A parser whose only providers are the recorder and the files under the root. */
    std::unique_ptr<P> parse (const juce::String& text)
    {
        auto p = std::make_unique<P> ("");
        p->clearResolvers();
        // The providers go in before the text, so the pictures of the new page are looked up
        // through them. The recorder keeps a reference to asked, so the parser must not outlive
        // this fixture.
        p->setImageProvider (new RecordingProvider (p.get(), asked));
        p->setImageProvider (new P::FileBasedImageProvider (p.get(), root));
        p->setNewText (text);
        EXPECT_TRUE (p->getParseResult().wasOk()) << p->getParseResult().getErrorMessage();
        return p;
    }

    static P::ImageElement& image (P& p, int index = 0)
    {
        auto* e = dynamic_cast<P::ImageElement*> (p.getElement (index));
        EXPECT_NE (e, nullptr);
        return *e;
    }

    test::ScopedTempDir temp;
    juce::File root;
    juce::Array<float> asked;
};

/** The element drawn at (10, 40) into a cleared image. */
juce::Image drawn (P::Element& e, float height)
{
    // The area starts 40 down because the picture is drawn half the top margin above it; at 0 its
    // upper rows would fall outside the image.
    juce::Image out (juce::Image::ARGB, 300, 200, true);
    juce::Graphics g (out);
    e.draw (g, { 10.0f, 40.0f, 280.0f, height });
    return out;
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

TEST (MarkdownImageElement, GifsAreTallerAndGetAPlayerWhileOtherPicturesGetNone)
{
    // A GIF link adds 50 to the picture's height: 80 + 50 = 130. The player depends on the link
    // and not on what was loaded, so a missing GIF still gets one, 50 x 50, while the element
    // itself has height 0.
    const struct
    {
        const char* link;
        float height;
        bool player;
        int playerWidth, playerHeight;
    } cases[] = {
        { "/images/anim.gif", 130.0f, true, 120, 130 },
        { "/images/ANIM.GIF", 80.0f, false, 0, 0 },  // the extension is compared case-sensitively
        { "/images/pic.png", 80.0f, false, 0, 0 },
        { "/images/missing.gif", 0.0f, true, 50, 50 },
        { "/images/missing.png", 0.0f, false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        Pictures pictures;
        auto parser = pictures.parse ("![alt text](" + juce::String (c.link) + ")\n");
        ASSERT_EQ (parser->getNumElements(), 1);
        auto& e = Pictures::image (*parser);

        EXPECT_EQ (e.getTopMargin(), 30);
        EXPECT_EQ (e.getPlainText(), "alt text");
        EXPECT_FLOAT_EQ (e.getHeightForWidth (300.0f), c.height);

        auto* player = e.createComponent (300);
        ASSERT_EQ (player != nullptr, c.player);

        if (player != nullptr)
        {
            EXPECT_NE (dynamic_cast<P::ImageElement::GifPlayer*> (player), nullptr);
            EXPECT_EQ (player->getWidth(), c.playerWidth);
            EXPECT_EQ (player->getHeight(), c.playerHeight);
            EXPECT_EQ (e.createComponent (300), player) << "made once";
        }

        // Unscaled, half the top margin above the area; nothing at all without a picture.
        const auto image = drawn (e, c.height);

        if (c.height == 0.0f)
        {
            EXPECT_TRUE (isBlank (image));
        }
        else
        {
            // The margin of 30 moves the picture up by 15, from 40 to 25. At 120 x 80 it covers x
            // 10 to 129 and y 25 to 104, so the first two pixels are opposite corners and the
            // other two lie just outside. A GIF's extra 50 does not stretch it.
            EXPECT_EQ (image.getPixelAt (10, 25), picColour);
            EXPECT_EQ (image.getPixelAt (129, 104), picColour);
            EXPECT_EQ (image.getPixelAt (130, 60).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (10, 24).getAlpha(), 0);
        }

        juce::Array<MarkdownLink> links;
        e.appendImageLinks (links);
        ASSERT_EQ (links.size(), 1);
        EXPECT_EQ (links[0].toString (MarkdownLink::UrlOnly), juce::String (c.link).toLowerCase());
    }
}

TEST (MarkdownImageElement, APictureIsFetchedAgainOnlyForANewWidthOrWhileItIsMissing)
{
    Pictures pictures;
    auto parser = pictures.parse ("![a](/images/pic.png)\n![b](/images/missing.png)\n");
    auto& found = Pictures::image (*parser, 0);
    auto& missing = Pictures::image (*parser, 1);

    // The recorder is asked once for each search, so its count shows whether the picture from the
    // last call was used again. The same width causes no search; 200 after 300 causes a new one.
    found.getHeightForWidth (300.0f);
    found.getHeightForWidth (300.0f);
    EXPECT_EQ (pictures.asked.size(), 1);
    found.getHeightForWidth (200.0f);
    EXPECT_EQ (pictures.asked, juce::Array<float> ({ 300.0f, 200.0f }));

    pictures.asked.clear();
    missing.getHeightForWidth (300.0f);
    missing.getHeightForWidth (300.0f);
    EXPECT_EQ (pictures.asked.size(), 2) << "no picture is no cache";
}

TEST (MarkdownImageElement, HtmlWritesTheWidthHintAsMaxWidth)
{
    // The hint 0.5 is kept as a percentage, while 25% is worked out at once as 0.25 x 2000 = 500
    // pixels. A hint of 2000 writes no style, and neither does the far wider 1e9.
    const struct
    {
        const char* hint;
        const char* style;
    } cases[] = {
        { "", "" },
        { ":2000", "" },
        { ":300", "style=\"max-width:300px;\" " },
        { ":300px", "style=\"max-width:300px;\" " },
        { ":0.5", "style=\"max-width:50%;\" " },
        { ":25%", "style=\"max-width:500px;\" " }, // a quarter of 2000 is a width in pixels
        { ":1e9px", "" },                          // a hint never widens
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hint);
        Pictures pictures;
        auto parser = pictures.parse ("![a](/images/pic.png" + juce::String (c.hint) + ")\n");
        auto& e = Pictures::image (*parser);
        EXPECT_EQ (e.generateHtml(), "<img " + juce::String (c.style) + "src=\"{LINK0}\"></img>\n");
        EXPECT_EQ (e.getHtmlWithLinks ({}), "<img " + juce::String (c.style) + "src=\"images/pic.png\"></img>\n");
    }
}

TEST (MarkdownImageElement, AfterAParagraphWithLinksItExportsItsOwnLink)
{
    Pictures pictures;
    auto parser = pictures.parse ("Read [the guide](/guide/intro) and [more](/guide/more).\n![shot](/images/pic.png)\n");
    ASSERT_EQ (parser->getNumElements(), 2);
    auto& e = Pictures::image (*parser, 1);

    // The paragraph before has two links of its own. The picture must number its links from its
    // own single span; taken from the paragraph, {LINK0} would become the address of the guide.
    ASSERT_EQ (e.linkSpans.size(), 1);
    EXPECT_TRUE (e.linkSpans[0].valid);
    EXPECT_EQ (e.linkSpans[0].displayString, "shot");
    EXPECT_EQ (e.getHtmlWithLinks ({}), "<img src=\"images/pic.png\"></img>\n");
}

TEST (MarkdownImageElement, ExportedAddressesCannotLeaveTheirAttribute)
{
    // A quote in a link would end the attribute and let the page write its own into the site.
    for (const char* page : { "![a](/images/x\"onerror=\"alert(1).png)\n", "See [x](/guide/a\"b<c>&d).\n" })
    {
        SCOPED_TRACE (page);
        Pictures pictures;
        auto parser = pictures.parse (page);
        ASSERT_GE (parser->getNumElements(), 1);
        // One page puts the characters in a picture's src, the other in a text link. The checks
        // look for the raw characters next to the page's own text, so they do not depend on how
        // the characters are escaped.
        const auto html = parser->getElement (0)->getHtmlWithLinks ({});
        EXPECT_FALSE (html.contains ("\"onerror") || html.contains ("\"b") || html.contains ("<c>")) << html;
    }
}

TEST (MarkdownImageElement, HostilePicturesLayOutAndDrawWithoutReadingOutsideOrAskingTooWide)
{
    Pictures pictures;
    writeGif (pictures.root.getChildFile ("images/many.gif"), 30, 20, 100000);

    auto parser = pictures.parse ("![out](../../x.png)\n"
                                  "![huge](/images/pic.png:1e9px)\n"
                                  "![frames](/images/many.gif)\n"
                                  "![zero](/images/pic.png:0px)\n");
    ASSERT_EQ (parser->getNumElements(), 4);

    // 16385 is one more than the widest picture that may be asked for. Values that are negative or
    // not finite must be caught before a provider sees them, and 300 comes last to show that an
    // ordinary width still works after them.
    const float widths[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f, 0.0f,
                             1.0e30f, 50000.0f, 16385.0f, 300.0f };

    for (const auto w : widths)
    {
        SCOPED_TRACE (w);

        for (int i = 0; i < parser->getNumElements(); ++i)
        {
            auto& e = Pictures::image (*parser, i);
            const auto h = e.getHeightForWidth (w);
            EXPECT_TRUE (std::isfinite (h) && h >= 0.0f);
            juce::ignoreUnused (drawn (e, h));

            if (auto* c = e.createComponent (300))
            {
                EXPECT_LE (c->getWidth(), 16384);
            }
        }
    }

    // NaN fails both comparisons, so this also shows that no such width reached a provider.
    for (const auto w : pictures.asked)
        EXPECT_TRUE (w >= 0.0f && w <= 16384.0f) << w;

    // Outside the root nothing is read; the hint of 1e9 pixels leaves the width as it was; the GIF
    // shows its first frame.
    EXPECT_EQ (Pictures::image (*parser, 0).getHeightForWidth (300.0f), 0.0f);
    // x.png exists in the temporary folder, so finding no picture means that the link was refused
    // and not that its file is missing.
    EXPECT_FALSE (Pictures::image (*parser, 0).img.isValid());
    EXPECT_EQ (Pictures::image (*parser, 1).getHeightForWidth (300.0f), 80.0f);
    EXPECT_EQ (Pictures::image (*parser, 2).getHeightForWidth (300.0f), 20.0f + 50.0f);
    EXPECT_EQ (Pictures::image (*parser, 2).createComponent (300)->getHeight(), 70);
    EXPECT_EQ (Pictures::image (*parser, 1).generateHtml(), "<img src=\"{LINK0}\"></img>\n");
}
/** Small pictures whose headers declare 65500 x 65500: a JPEG (its frame header rewritten), a GIF
    (screen and image descriptor rewritten) and a BMP header. */
void writeHugeClaims (const juce::File& folder)
{
    juce::Image small (juce::Image::RGB, 8, 8, true);
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat().writeImageToStream (small, jpeg);
    auto bytes = jpeg.getMemoryBlock();
    auto* d = static_cast<juce::uint8*> (bytes.getData());

    // The scan starts after the two bytes that open a JPEG. The marker 0xff 0xc0 is followed by
    // two bytes of length and one of precision, so the height is at i + 5 and the width at i + 7,
    // high byte first: 0xffdc = 65500. The bound of i + 9 keeps these bytes inside the data.
    for (size_t i = 2; i + 9 < bytes.getSize(); ++i)
    {
        if (d[i] == 0xff && d[i + 1] == 0xc0)
        {
            d[i + 5] = d[i + 7] = 0xff;
            d[i + 6] = d[i + 8] = 0xdc;
            break;
        }
    }

    folder.getChildFile ("huge.jpg").replaceWithData (bytes.getData(), bytes.getSize());

    writeGif (folder.getChildFile ("huge.gif"), 8, 8, 1);
    juce::MemoryBlock gif;
    folder.getChildFile ("huge.gif").loadFileAsData (gif);
    auto* g = static_cast<juce::uint8*> (gif.getData());
    // 6 bytes of signature and 7 of screen make 13, the colour table has 384 and the frame control
    // 8, which puts the comma at 405. The frame's width and height follow 5 and 7 bytes after it;
    // the screen has its own at 6 and 8.
    const size_t descriptor = 13 + 128 * 3 + 8; // screen, colour table, frame control; then ','

    for (const auto at : { (size_t) 6, (size_t) 8, descriptor + 5, descriptor + 7 })
    {
        // GIF stores the low byte first, the reverse of the JPEG above.
        g[at] = 0xdc;
        g[at + 1] = 0xff;
    }
    folder.getChildFile ("huge.gif").replaceWithData (gif.getData(), gif.getSize());

    // Only the headers are written, 14 + 40 = 54 bytes, which is both the file size and the offset
    // of the pixels. No pixels follow, so the claimed size has nothing behind it.
    juce::MemoryOutputStream bmp;
    bmp.write ("BM", 2);
    bmp.writeInt (54);
    bmp.writeInt (0);
    bmp.writeInt (54);
    bmp.writeInt (40);
    bmp.writeInt (65500);
    bmp.writeInt (65500);
    bmp.writeShort (1);
    bmp.writeShort (32);
    for (int i = 0; i < 6; ++i)
        bmp.writeInt (0);
    folder.getChildFile ("huge.bmp").replaceWithData (bmp.getData(), bmp.getDataSize());
}

TEST (MarkdownImageElement, PicturesDeclaringHugeSizesAreRefusedBeforeTheyAreDecoded)
{
    Pictures pictures;
    writeHugeClaims (pictures.root.getChildFile ("images"));
    auto parser = pictures.parse ("![j](/images/huge.jpg)\n![g](/images/huge.gif)\n![b](/images/huge.bmp)\n![ok](/images/pic.png)\n");
    ASSERT_EQ (parser->getNumElements(), 4);

    // Created after the files and the parser, so that the memory used to make them does not count.
    const test::ScopedLargestAllocation largest;

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (Pictures::image (*parser, i).getHeightForWidth (300.0f), 0.0f);
        EXPECT_FALSE (Pictures::image (*parser, i).img.isValid());
    }

    EXPECT_EQ (Pictures::image (*parser, 3).getHeightForWidth (300.0f), 80.0f);
    // 16 << 20 is 16 MiB. The claimed 65500 x 65500 pixels would need over 4 GB at a single byte
    // each, so a buffer for any one of the three would show.
    EXPECT_LT (largest.get(), (size_t) 16 << 20) << "a declared size was believed";
}
} // namespace MarkdownImageElementTest
