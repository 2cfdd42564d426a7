// The link resolvers and image providers: registration order and duplicate ids, clones, the
// default resolver's web schemes, the file and folder resolvers against a tree with links out of
// its root, image scaling as a case table, SVG limits, icons from path factories, and the content
// processor with the holder's database listeners.
#include "docs/markdown/MarkdownContentProcessor.h"
#include "docs/markdown/MarkdownImageProviders.h"
#include "docs/markdown/MarkdownLinkResolvers.h"
#include "tests/support/TestPaths.h"
#include "ui/buttons/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <limits>

namespace MarkdownResolversTest
{
using namespace ovra;
using P = MarkdownParser;

/** An image provider that records that it was asked, and has nothing. */
struct RecordingProvider : P::ImageProvider
{
    RecordingProvider (juce::StringArray& log, const char* idToUse, int priorityToUse)
        : ImageProvider (nullptr), asked (log), id (idToUse), priority (priorityToUse)
    {
    }

    int getPriority() const override { return priority; }
    juce::Image getImage (const MarkdownLink&, float) override
    {
        asked.add (id);
        return {};
    }
    ImageProvider* clone (P*) const override { return new RecordingProvider (asked, id, priority); }
    juce::Identifier getId() const override { return id; }

    juce::StringArray& asked;
    const char* id;
    int priority;
};

/** A PNG of the size, filled with one colour. */
void writePng (const juce::File& f, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    f.getParentDirectory().createDirectory();
    f.deleteFile();
    juce::FileOutputStream out (f);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** An SVG whose elements nest that deep (the root and the innermost rectangle included). */
juce::String nestedSvg (int depth)
{
    juce::String s ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">");

    for (int i = 2; i < depth; ++i)
        s << "<g>";

    s << "<rect width=\"10\" height=\"10\" fill=\"red\"/>";

    for (int i = 2; i < depth; ++i)
        s << "</g>";

    return s << "</svg>";
}

const char* const squareSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\" fill=\"red\"/></svg>";

/** A root with pages, a folder with pictures, and an outside folder that links lead to. */
struct Tree
{
    Tree()
    {
        root = temp.dir.getChildFile ("root");
        outside = temp.dir.getChildFile ("outside");
        write ("page.md", "page text\r\nsecond line");
        write ("folder/readme.md", "lower-case readme");
        write ("folder/b.md", "b");
        write ("folder/a.md", "a");
        root.getChildFile ("folder/c").createDirectory();
        write ("withreadme/Readme.md", "# The folder's own page");
        write ("withreadme/x.md", "x");
        root.getChildFile ("withnul/Readme.md").getParentDirectory().createDirectory();
        root.getChildFile ("withnul/Readme.md").replaceWithData ("# Own\0page\n", 11);
        writePng (root.getChildFile ("images/pic.png"), 400, 200);
        write ("images/square.svg", squareSvg);
        write ("images/deep.svg", nestedSvg (300));

        outside.createDirectory();
        outside.getChildFile ("secret.md").replaceWithText ("SECRET");
        outside.getChildFile ("secret.svg").replaceWithText (squareSvg);
        writePng (outside.getChildFile ("secret.png"), 40, 40);
        outside.createSymbolicLink (root.getChildFile ("escape"), true);
        outside.getChildFile ("secret.md").createSymbolicLink (root.getChildFile ("leak.md"), true);
        outside.getChildFile ("secret.png").createSymbolicLink (root.getChildFile ("images/leak.png"), true);
        outside.createSymbolicLink (root.getChildFile ("folder/d"), true);
    }

    void write (const juce::String& path, const juce::String& text) const
    {
        const auto f = root.getChildFile (path);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text, false, false, nullptr);
    }

    MarkdownLink link (const juce::String& text) const { return { root, text }; }

    test::ScopedTempDir temp;
    juce::File root, outside;
};

TEST (MarkdownProviders, AreKeptByPriorityAndAskedInThatOrder)
{
    Tree t;
    P parser ("");
    juce::StringArray asked;
    parser.setImageProvider (new P::FileBasedImageProvider (&parser, t.root));
    parser.setImageProvider (new P::GlobalPathProvider (&parser));
    parser.setImageProvider (new RecordingProvider (asked, "DatabaseImageProvider", 4));
    parser.setImageProvider (new P::URLImageProvider (t.temp.dir.getChildFile ("web"), &parser));

    juce::Array<int> priorities;

    for (int i = 0; i < parser.getNumImageProviders(); ++i)
        priorities.add (parser.getImageProvider (i)->getPriority());

    EXPECT_EQ (priorities, juce::Array<int> ({ 5, 4, 3, 1, 0 }));
    EXPECT_NE (parser.getGlobalPathProvider(), nullptr);

    // An icon no factory knows: the path provider has nothing, the next one is asked, and the
    // placeholder at the end answers.
    const auto image = parser.findImage (t.link ("/images/icon_nothing-knows-this"), 50.0f);
    EXPECT_EQ (asked, juce::StringArray ({ "DatabaseImageProvider" }));
    EXPECT_EQ (image.getHeight(), 40) << "the placeholder";
}

TEST (MarkdownResolvers, ASecondOfOneIdIsDeletedAndClonesBindToTheNewParser)
{
    Tree t;
    bool deleted = false;

    struct Tracked : P::FileLinkResolver
    {
        Tracked (const juce::File& r, bool& flag) : FileLinkResolver (r), gone (flag) {}
        ~Tracked() override { gone = true; }
        bool& gone;
    };

    P parser ("");
    parser.setLinkResolver (new P::FileLinkResolver (t.root));
    parser.setLinkResolver (new Tracked (t.outside, deleted));
    parser.setLinkResolver (new P::FolderTocCreator (t.root));
    EXPECT_TRUE (deleted);
    ASSERT_EQ (parser.getNumLinkResolvers(), 3);
    EXPECT_EQ (parser.getLinkResolver (0)->getId().toString(), "FileLinkResolver") << "ties go after the entries there";
    EXPECT_EQ (dynamic_cast<P::FileLinkResolver*> (parser.getLinkResolver (0))->root, t.root);
    EXPECT_EQ (parser.getLinkResolver (1)->getId().toString(), "FolderTocCreator");
    EXPECT_EQ (parser.getLinkResolver (2)->getId().toString(), "DefaultLinkResolver");

    // Clones: providers bind the new parser; the default resolver hands anchors to it.
    P other ("");
    other.clearResolvers();

    for (int i = 0; i < parser.getNumLinkResolvers(); ++i)
        other.setLinkResolver (parser.getLinkResolver (i)->clone (&other));

    P::GlobalPathProvider icons (&parser);
    std::unique_ptr<P::ImageProvider> cloned (icons.clone (&other));
    EXPECT_EQ (cloned->parent, &other);
    std::unique_ptr<P::ImageProvider> clonedFile (P::FileBasedImageProvider (&parser, t.root).clone (&other));
    EXPECT_EQ (clonedFile->parent, &other);
    EXPECT_EQ (dynamic_cast<P::FileBasedImageProvider&> (*clonedFile).root, t.root);

    EXPECT_EQ (other.getNumLinkResolvers(), 3);
    EXPECT_EQ (dynamic_cast<P::FileLinkResolver*> (other.getLinkResolver (0))->root, t.root);
    other.getLinkResolver (2)->linkWasClicked (MarkdownLink::createWithoutRoot ("#somewhere"));
    EXPECT_EQ (other.getCurrentLink().toString (MarkdownLink::AnchorWithHash), "#somewhere");
    EXPECT_EQ (parser.getCurrentLink().toString (MarkdownLink::AnchorWithHash), "");
}

TEST (MarkdownResolvers, TheDefaultResolverOpensOnlyHttpAndHttpsAddresses)
{
    juce::StringArray opened;
    P::DefaultLinkResolver::setWebLinkOpener ([&] (const juce::URL& url) { opened.add (url.toString (true)); return true; });
    P parser ("");
    P::DefaultLinkResolver resolver (&parser);

    struct Case
    {
        const char* text;
        bool taken;
    };

    const Case cases[] = { { "http://example.com/page", true }, { "https://example.com", true },
                           { "httpx://example.com", false },   { "http:example", false },
                           { "https:/example", false },        { "httpjavascript:alert(1)", false },
                           { "/a/page", false } };

    for (const auto& c : cases)
    {
        opened.clear();
        EXPECT_EQ (resolver.linkWasClicked (MarkdownLink::createWithoutRoot (c.text)), c.taken) << c.text;
        EXPECT_EQ (opened.size(), c.taken ? 1 : 0) << c.text;
    }

    P::DefaultLinkResolver::setWebLinkOpener ({});
}

TEST (MarkdownResolvers, PagesAndFolderListingsReadNothingOutsideTheRoot)
{
    Tree t;
    P::FileLinkResolver files (t.root);
    P::FolderTocCreator toc (t.root);

    EXPECT_EQ (files.getContent (t.link ("/page")), "page text\nsecond line");
    EXPECT_EQ (files.getContent (t.link ("/folder")), "") << "a folder without its own page";
    EXPECT_EQ (toc.getContent (t.link ("/page")), "") << "only folder links";

    EXPECT_EQ (toc.getContent (t.link ("/folder")), "## Content of Folder  \n[A](/folder/a)  \n[B](/folder/b)  \n[C](/folder/c)  \n")
        << "readme left out in any case, sorted, the link to the outside neither listed nor followed";
    EXPECT_EQ (toc.getContent (t.link ("/withreadme")), "# The folder's own page");
    EXPECT_EQ (toc.getContent (t.link ("/withnul")), juce::String::fromUTF8 ("# Own\xef\xbf\xbdpage\n")) << "a NUL byte does not end the page";

    const auto secretPath = t.outside.getChildFile ("secret").getFullPathName();

    for (const auto& text : { juce::String ("../outside/secret"), juce::String ("/../outside/secret"), juce::String ("/../../outside/secret"),
                              secretPath, juce::String ("/leak"), juce::String ("/escape/secret"), juce::String ("javascript:alert(1)"),
                              juce::String ("/escape"), juce::String ("../outside") })
    {
        const auto link = t.link (text);
        EXPECT_EQ (files.getContent (link), "") << text;
        EXPECT_FALSE (toc.getContent (link).contains ("secret")) << text;
        EXPECT_FALSE (toc.getContent (link).contains ("SECRET")) << text;
    }

    P::FileBasedImageProvider images (nullptr, t.root);

    for (const auto& text : { juce::String ("../outside/secret.png"), juce::String ("/../outside/secret.png"), juce::String ("/images/leak.png"),
                              juce::String ("/escape/secret.png"), juce::String ("/escape/secret.svg"),
                              t.outside.getChildFile ("secret.png").getFullPathName() })
        EXPECT_FALSE (images.getImage (t.link (text), 100.0f).isValid()) << text;
}

TEST (MarkdownImages, ScalingAFourHundredPixelImage)
{
    juce::Image image (juce::Image::ARGB, 400, 200, true);

    struct Case
    {
        float width;
        int w, h; // 0 x 0: no image
    };

    const Case cases[] = { { 1000.0f, 400, 200 }, { 400.0f, 400, 200 }, { 399.9f, 399, 199 }, { 200.0f, 200, 100 },
                           { 5.0f, 10, 10 },      { 0.5f, 10, 10 },     { 0.0f, 0, 0 },       { -3.0f, 0, 0 },
                           { std::numeric_limits<float>::quiet_NaN(), 0, 0 },                 { 1.0e30f, 400, 200 } };

    for (const auto& c : cases)
    {
        const auto scaled = P::ImageProvider::resizeImageToWidth (image, c.width);
        EXPECT_EQ (scaled.getWidth(), c.w) << c.width;
        EXPECT_EQ (scaled.getHeight(), c.h) << c.width;
    }

    EXPECT_TRUE (P::ImageProvider::resizeImageToWidth ({}, 100.0f).isNull());

    // Through the file provider, with the size hint and the SVG rule for width 0.
    Tree t;
    P::FileBasedImageProvider files (nullptr, t.root);
    EXPECT_EQ (files.getImage (t.link ("/images/pic.png"), 200.0f).getWidth(), 200);
    EXPECT_EQ (files.getImage (t.link ("/images/pic.png:50%"), 200.0f).getWidth(), 100);
    EXPECT_FALSE (files.getImage (t.link ("/images/pic.png"), 0.0f).isValid());
    EXPECT_EQ (files.getImage (t.link ("/images/square.svg"), 100.0f).getBounds(), juce::Rectangle<int> (0, 0, 100, 50));
    EXPECT_EQ (files.getImage (t.link ("/images/square.svg"), 0.0f).getWidth(), 10) << "an SVG is drawn at least 10 wide";
}

TEST (MarkdownImages, DeepOrLargeSvgsGiveNoImageAndNoPictureExceedsTheLargestSide)
{
    struct Case
    {
        const char* xml;
        int depth;
    };

    const Case cases[] = { { "<a><b/><c><d></d></c></a>", 3 },
                           { "<?xml version=\"1.0\"?><!-- <x><y><z> --><a x=\"<b>\" y='/>'><![CDATA[<q><q>]]></a>", 1 },
                           { "<!DOCTYPE svg><a/>", 1 },
                           { "text only", 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (P::getXmlDepth (c.xml), c.depth) << c.xml;

    EXPECT_EQ (P::getXmlDepth (nestedSvg (300)), P::maxSvgDepth + 1) << "counting stops past the limit";
    EXPECT_EQ (P::getXmlDepth (nestedSvg (256)), 256);
    EXPECT_NE (P::parseSvg (nestedSvg (256)), nullptr);
    EXPECT_EQ (P::parseSvg (nestedSvg (300)), nullptr);

    juce::String large (squareSvg);
    large = large.replace ("</svg>", "<!--" + juce::String::repeatedString ("x", 5 * 1024 * 1024) + "--></svg>");
    EXPECT_EQ (P::parseSvg (large), nullptr);

    Tree t;
    t.write ("images/large.svg", large);
    P::FileBasedImageProvider files (nullptr, t.root);
    EXPECT_FALSE (files.getImage (t.link ("/images/deep.svg"), 100.0f).isValid());
    EXPECT_FALSE (files.getImage (t.link ("/images/large.svg"), 100.0f).isValid());

    const auto drawable = P::parseSvg (squareSvg);
    ASSERT_NE (drawable, nullptr);
    const auto huge = P::renderDrawableToImage (drawable.get(), 1.0e6f);
    EXPECT_EQ (huge.getWidth(), P::maxImageSide);
    EXPECT_EQ (huge.getHeight(), P::maxImageSide / 2);
    EXPECT_FALSE (P::renderDrawableToImage (drawable.get(), std::numeric_limits<float>::quiet_NaN()).isValid());
    EXPECT_FALSE (P::renderDrawableToImage (nullptr, 100.0f).isValid());
}

TEST (MarkdownImages, DamagedPngFilesGiveNoImageInsteadOfReachingTheDecoder)
{
    Tree t;
    juce::MemoryBlock good;
    t.root.getChildFile ("images/pic.png").loadFileAsData (good);
    ASSERT_GT (good.getSize(), 60u);

    auto damaged = [&] (const char* name, const std::function<void (juce::MemoryBlock&)>& change)
    {
        auto bytes = good;
        change (bytes);
        const auto f = t.root.getChildFile ("images").getChildFile (name);
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return name;
    };

    const char* const names[] = {
        damaged ("crc.png", [] (juce::MemoryBlock& b) { b[20] = (char) (b[20] ^ 0x01); }),      // a header byte under its CRC
        damaged ("cut.png", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() / 2); }),         // cut inside the image data
        damaged ("junk.png", [] (juce::MemoryBlock& b) { b.fillWith (0x5a); b[0] = (char) 0x89; b[1] = 'P'; b[2] = 'N'; b[3] = 'G'; }),
    };

    P::FileBasedImageProvider files (nullptr, t.root);
    EXPECT_TRUE (files.getImage (t.link ("/images/pic.png"), 100.0f).isValid());

    for (auto* name : names)
        EXPECT_FALSE (files.getImage (t.link ("/images/" + juce::String (name)), 100.0f).isValid()) << name;
}

TEST (MarkdownImages, ValidPngsOfEveryLayoutPassTheCheckAndDecode)
{
    // Written by an independent encoder (fixtures/README.md): interlacing, 16 bits, palettes,
    // 1-bit grey and grey with alpha must not be refused as damaged.
    Tree t;
    const auto fixtures = test::sourceDir().getChildFile ("tests/docs/markdown/fixtures");

    struct Case
    {
        const char* name;
        int w, h;
    };

    const Case cases[] = { { "interlaced.png", 13, 7 }, { "rgba16.png", 9, 5 }, { "palette.png", 11, 3 },
                           { "grey1.png", 17, 4 },      { "grey-alpha.png", 6, 6 } };

    P::FileBasedImageProvider files (nullptr, t.root);

    for (const auto& c : cases)
    {
        ASSERT_TRUE (fixtures.getChildFile (c.name).copyFileTo (t.root.getChildFile ("images").getChildFile (c.name))) << c.name;
        const auto image = files.getImage (t.link ("/images/" + juce::String (c.name)), 1000.0f);
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h)) << c.name;
    }
}

/** Knows one icon: a square. */
struct SquareIcons : PathFactory
{
    juce::String getId() const override { return "Test Squares"; }
    juce::Path createPath (const juce::String& id) override
    {
        juce::Path p;

        if (id == "square")
            p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);

        return p;
    }
};

TEST (MarkdownImages, IconsComeFromTheSharedFactoriesInTheTextColour)
{
    P parser ("");
    auto style = parser.getStyleData();
    style.textColour = juce::Colour (0xff3366cc);
    parser.setStyleData (style);

    P::GlobalPathProvider first (&parser);
    EXPECT_EQ (first.getNumPathFactories(), 0);
    first.addPathFactory (new SquareIcons());
    first.addPathFactory (new SquareIcons());
    EXPECT_EQ (first.getNumPathFactories(), 1) << "one id once";

    {
        P::GlobalPathProvider second (nullptr);
        EXPECT_EQ (second.getNumPathFactories(), 1) << "the list is shared";

        const auto white = second.getImage (MarkdownLink::createWithoutRoot ("/images/icon_square"), 30.0f);
        ASSERT_TRUE (white.isValid());
        EXPECT_EQ (white.getPixelAt (15, 15), juce::Colour (0xffffffff)) << "white without a parser";
    }

    const auto icon = first.getImage (MarkdownLink::createWithoutRoot ("/images/icon_square"), 30.0f);
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    EXPECT_EQ (icon.getPixelAt (15, 15), juce::Colour (0xff3366cc));
    EXPECT_EQ (first.getImage (MarkdownLink::createWithoutRoot ("/images/icon_square"), 3.0f).getWidth(), 10);
    EXPECT_FALSE (first.getImage (MarkdownLink::createWithoutRoot ("/images/icon_unknown"), 30.0f).isValid());
    EXPECT_FALSE (first.getImage (MarkdownLink::createWithoutRoot ("/square"), 30.0f).isValid()) << "only icon links";
}

// ------------------------------------------------------------------------------------ processors

struct Holder : MarkdownDatabaseHolder
{
    void installResolvers (MarkdownContentProcessor&) override {}
    void createItemGenerators (MarkdownDataBase&) override {}
    juce::File getCachedDocFolder() const override { return {}; }
    juce::File getDatabaseRootDirectory() const override { return {}; }
};

TEST (MarkdownContentProcessor, RegistersForItsLifeAndHandsOutItsResolvers)
{
    Holder holder;

    struct Counting : MarkdownDatabaseHolder::DatabaseListener
    {
        void databaseWasRebuilt() override { ++rebuilt; }
        int rebuilt = 0;
    };

    Counting kept;
    auto gone = std::make_unique<Counting>();
    holder.addDatabaseListener (&kept);
    holder.addDatabaseListener (&kept);
    holder.addDatabaseListener (gone.get());
    gone.reset();
    holder.sendDatabaseRebuiltMessage();
    EXPECT_EQ (kept.rebuilt, 1);

    {
        MarkdownContentProcessor processor (holder);
        EXPECT_EQ (holder.getNumDatabaseListeners(), 3);
        processor.addLinkResolver (new P::FileLinkResolver (juce::File ("/tmp")));
        processor.addImageProvider (new P::GlobalPathProvider (nullptr));

        P parser ("");
        processor.cloneResolversInto (parser);
        EXPECT_EQ (parser.getNumLinkResolvers(), 2);
        ASSERT_NE (parser.getGlobalPathProvider(), nullptr);
        EXPECT_EQ (parser.getGlobalPathProvider()->parent, &parser);

        const auto link = MarkdownLink::createWithoutRoot ("/a");
        EXPECT_EQ (processor.adjustLink (link), link);
        processor.clearResolvers();
        EXPECT_EQ (processor.linkResolvers.size() + processor.imageProviders.size(), 0);
        holder.sendDatabaseRebuiltMessage();
    }

    holder.removeDatabaseListener (&kept);
    EXPECT_EQ (holder.getNumDatabaseListeners(), 0) << "the processor deregistered, dead entries went with a removal";
    EXPECT_EQ (kept.rebuilt, 2);
}
} // namespace MarkdownResolversTest
