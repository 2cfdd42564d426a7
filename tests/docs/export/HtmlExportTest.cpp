/*
 * Runs the HTML export over small documentations in temporary folders and checks the files it
 * leaves and the messages it logs. A test fills a holder's cache folder with a content tree and a
 * picture tree, makes a Site as the target, then starts the export and reads the results back from
 * disk. The cache comes first because the export reads its pages and pictures from there. Two
 * tests change or build the trees by hand, to bring in names and contents that the fixtures' own
 * sources would not give. Holders and sites delete their folders when they go out of scope, so
 * they have to outlive the checks on their files.
 */
#include "docs/browser/ProjectDocDatabaseHolder.h"
#include "docs/export/DatabaseCrawler.h"
#include "docs/export/DocumentationCache.h"
#include "tests/docs/export/DocumentationFixture.h"
#include "tests/docs/export/GeneratedDocumentation.h"
#include "tests/support/TestPaths.h"
#include "tests/support/FileSizeLimit.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/util/SafeFiles.h"

#include <gtest/gtest.h>

namespace HtmlExportTest
{
using ovra::DatabaseCrawler;
using namespace ovra::test::docs;
namespace Cache = ovra::DocumentationCache;

// Searches all subfolders but lists files only, so an empty folder, or a folder that has a
// picture's name, does not appear in the result.
juce::StringArray relativeFiles (const juce::File& folder, const juce::String& wildcard = "*")
{
    juce::StringArray names;

    for (const auto& f : ovra::SafeFiles::findChildFiles (folder, juce::File::findFiles, true, wildcard))
        names.add (f.getRelativePathFrom (folder));

    // A folder search promises no order. The case-sensitive sort makes the result comparable with
    // a list written out in the same order.
    names.sort (false);
    return names;
}

/** The paths with the platform's separators. */
juce::StringArray native (std::initializer_list<const char*> paths)
{
    juce::StringArray result;

    // getRelativePathFrom returns paths with the platform's separator, so expected paths written
    // with "/" match on every platform only after this replacement.
    for (const auto* p : paths)
        result.add (juce::String (p).replaceCharacter ('/', juce::File::getSeparatorChar()));

    return result;
}

// The target of an export, with the page templates in place. The export folder lies one level
// below the temporary folder, so a file that climbs out by one ".." still lands in parent.folder,
// where a test can list it and the destructor deletes it.
struct Site
{
    Site() : parent ("site"), folder (parent.folder.getChildFile ("export"))
    {
        // create() also makes the missing "export" and "template" folders. The templates are
        // written with bare line feeds on purpose: the page test expects them to come out as CR
        // LF.
        folder.getChildFile ("template/header.html").create();
        folder.getChildFile ("template/header.html").replaceWithText ("<html>\n<body>\n", false, false, "\n");
        folder.getChildFile ("template/footer.html").replaceWithText ("</body>\n</html>\n", false, false, "\n");
    }

    // Must stay declared before folder, whose initialiser reads parent.folder.
    TempFolder parent;
    juce::File folder;
};

// ------------------------------------------------------------------------------------ pages

TEST (HtmlExport, PagesScriptsAndTheMissingLink)
{
    FixtureHolder holder;
    writeFixtureCache (holder);
    Site site;
    Log log;
    // Starts outside the range 0 to 1, so the range checks at the end also fail if the export
    // never sets it.
    std::atomic<double> progress { -1.0 };

    DatabaseCrawler::createHtmlFilesInHtmlFolder (site.folder, holder, &log, &progress);

    // The root has no page, headline entries none; every other item one.
    juce::StringArray pages;

    // The header and footer templates are .html files as well and would otherwise be counted as
    // pages.
    for (const auto& p : relativeFiles (site.folder, "*.html"))
        if (! p.startsWith ("template"))
            pages.add (p);

    // The readme becomes the folder's index.html. "gone" is expected although its source file was
    // deleted, because its item was already in the database.
    EXPECT_EQ (pages, native ({ "guide/first.html", "guide/gone.html", "guide/index.html", "guide/second.html" }))
        << pages.joinIntoString (", ");

    const auto toc = site.folder.getChildFile ("template/scripts/toc.json").loadFileAsString();
    EXPECT_TRUE (toc.startsWith ("var rootDb = "));
    EXPECT_TRUE (toc.endsWith (";\n"));
    // toc.json is a script, not plain JSON: cutting off "var rootDb = " in front and the two
    // characters ";\n" at the end leaves the object to parse. search.json below is parsed as it
    // is.
    const auto tocValue = ovra::BoundedJson::parse (toc.fromFirstOccurrenceOf ("var rootDb = ", false, false).dropLastCharacters (2));
    ASSERT_TRUE (tocValue.isObject());
    EXPECT_EQ (tocValue["Children"][0]["URL"].toString(), "guide/index.html");
    // The fixture gives its guide folder the colour 0xff123456; the alpha byte is dropped in the
    // export.
    EXPECT_EQ (tocValue["Children"][0]["Colour"].toString(), "#123456");

    const auto search = ovra::BoundedJson::parse (site.folder.getChildFile ("template/scripts/search.json").loadFileAsString());
    ASSERT_TRUE (search.isArray());
    EXPECT_GT (search.size(), 0);

    // One error, naming the page's file and the link; the page is still written.
    const auto first = site.folder.getChildFile ("guide/first.html");
    // The two counts work together: one error in all, and that one is the missing link. The
    // deleted "gone" page must therefore not log an error either.
    EXPECT_EQ (log.countContaining ("ERROR: "), 1) << log.all();
    EXPECT_EQ (log.countContaining ("ERROR: " + first.getFullPathName() + " : Can't resolve link `/guide/nowhere`"), 1) << log.all();
    EXPECT_TRUE (log.contains ("Create HTML files"));

    const auto html = first.loadFileAsString();
    EXPECT_TRUE (html.startsWith ("<html>\r\n<body>\r\n")) << html;
    EXPECT_TRUE (html.endsWith ("</body>\r\n</html>\r\n")) << html;
    EXPECT_TRUE (html.contains ("More text.")) << html;
    // The addresses lose their leading slash, and the icon, which has no extension in the
    // Markdown, gets ".png".
    EXPECT_TRUE (html.contains ("<img src=\"images/pic.png\">")) << html;
    EXPECT_TRUE (html.contains ("<img src=\"images/shape.svg\">")) << html;
    EXPECT_TRUE (html.contains ("<img src=\"images/icon_square.png\">")) << html;
    EXPECT_TRUE (html.contains ("<div class=\"content-footer\">")) << html;

    for (int i = 0; i < html.length(); ++i)
    {
        // The test for i == 0 comes first so that html[i - 1] is never read before the start of
        // the text.
        const bool bare = html[i] == '\n' && (i == 0 || html[i - 1] != '\r');
        ASSERT_FALSE (bare) << "a bare line feed at " << i;
    }

    const auto listing = site.folder.getChildFile ("guide/second.html").loadFileAsString();
    // The source has "b < c"; an unescaped "<" would be read by a browser as the start of a tag.
    EXPECT_TRUE (listing.contains ("<pre><code class=\"language-clike line-numbers\">int a = b &lt; c;")) << listing;

    // The folder page links to a page of the table of contents through its exported name.
    EXPECT_TRUE (site.folder.getChildFile ("guide/index.html").loadFileAsString().contains ("href=\"guide/first.html\""));
    EXPECT_GE (progress.load(), 0.0);
    EXPECT_LE (progress.load(), 1.0);
}

TEST (HtmlExport, LinksSideBySideKeepTheirOwnAddressesInEveryPage)
{
    // Links side by side in a paragraph, on consecutive lines, in a list item and in a table cell:
    // JUCE merges equal adjacent text runs, and each link must still keep its own anchor.
    GeneratedHolder holder (40);
    ASSERT_TRUE (holder.writeCache().wasOk());
    Site site;
    Log log;

    DatabaseCrawler::createHtmlFilesInHtmlFolder (site.folder, holder, &log, nullptr);
    EXPECT_EQ (log.countContaining ("ERROR: "), 0) << log.all();

    // Link k of a page points k pages ahead and wraps at the end: with 40 pages, link 7 of page 35
    // points to (35 + 7) % 40 = 2 and has the text "L35x7to2".
    for (int page = 0; page < holder.numPages; ++page)
    {
        SCOPED_TRACE (page);
        const auto html = site.folder.getChildFile ("guide/page" + juce::String (page) + ".html").loadFileAsString();
        ASSERT_TRUE (html.isNotEmpty()) << relativeFiles (site.folder).joinIntoString (", ");

        auto expected = holder.linksOf (page);
        std::map<juce::String, juce::String> found;

        // Keeps just the page's own generated links and drops other anchors. The "x" closes the
        // number, so "L1x" does not match a link of page 10.
        for (const auto& [text, href] : anchorsOf (html))
            if (text.startsWith ("L" + juce::String (page) + "x"))
                found[text] = href;

        // Catches merged links: if two neighbours shared one anchor, their texts would form a
        // single key such as "L0x10to10L0x1to1", and nine entries would be found instead of ten.
        ASSERT_EQ (found.size(), expected.size()) << html;

        for (const auto& [text, to] : expected)
            EXPECT_EQ (found[text], "guide/page" + juce::String (to) + ".html") << text;

        EXPECT_TRUE (html.contains ("<img src=\"images/shape.svg\">")) << html;
    }
}

// The generated holder only supplies the cache files here; the export itself runs on the product's
// holder.
TEST (HtmlExport, TheProductsDocumentationExportsTheSvgsItsCacheHolds)
{
    // The product's documentation has no files: its root is the cache folder, and its pictures
    // are those of "images.dat".
    ovra::test::ScopedHome home;
    GeneratedHolder sources (3);
    ovra::ProjectDocDatabaseHolder product (nullptr);

    // The files have to be in the product's cache folder before setCacheForced (true) switches it
    // to them.
    ASSERT_TRUE (sources.writeCache (product.getCachedDocFolder()).wasOk());
    ASSERT_EQ (product.getDatabaseRootDirectory(), product.getCachedDocFolder());
    product.setCacheForced (true);

    Site site;
    Log log;
    DatabaseCrawler::createImagesInHtmlFolder (site.folder, product, &log, nullptr);
    // The product's root holds no SVG source, so this text can only have come from the picture
    // cache.
    EXPECT_EQ (site.folder.getChildFile ("images/shape.svg").loadFileAsString(), juce::String (svgText)) << log.all();
}

// ------------------------------------------------------------------------------------ pictures

TEST (HtmlExport, PicturesArePngInTheExportColoursAndSvgsKeepTheirBytes)
{
    FixtureHolder holder;
    writeFixtureCache (holder);
    Site site;
    Log log;

    const auto pic = site.folder.getChildFile ("images/pic.png");
    const auto shape = site.folder.getChildFile ("images/shape.svg");
    const auto icon = site.folder.getChildFile ("images/icon_square.png");

    // The first run creates the files, the second has to replace spoilt ones. An export that
    // skipped existing files would pass the first and fail the second.
    for (int run = 0; run < 2; ++run)
    {
        DatabaseCrawler::createImagesInHtmlFolder (site.folder, holder, &log, nullptr);

        EXPECT_EQ (relativeFiles (site.folder.getChildFile ("images")), juce::StringArray ({ "icon_square.png", "pic.png", "shape.svg" }));

        juce::MemoryBlock bytes;
        ASSERT_TRUE (pic.loadFileAsData (bytes));
        // Makes sure that there are enough bytes for memcmp, which compares the eight-byte PNG
        // signature.
        ASSERT_GT (bytes.getSize(), 8u);
        EXPECT_EQ (memcmp (bytes.getData(), "\x89PNG\r\n\x1a\n", 8), 0) << "run " << run;
        const auto picture = juce::ImageFileFormat::loadFrom (pic);
        EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (0, 0, 40, 20));
        EXPECT_EQ (picture.getPixelAt (20, 10), juce::Colour (fixtureRed));

        EXPECT_EQ (shape.loadFileAsString(), juce::String (svgText)) << "run " << run;

        // The cache held the icon in white; the export draws it again, dark on light.
        const auto drawn = juce::ImageFileFormat::loadFrom (icon);
        ASSERT_TRUE (drawn.isValid());
        EXPECT_EQ (drawn.getWidth(), (int) DatabaseCrawler::storedImageWidth);
        // The icon is a full square, so this point is covered by it. A smaller image would fail
        // here too, since JUCE returns a transparent colour for a point outside the bounds.
        EXPECT_EQ (drawn.getPixelAt (500, 500), juce::Colour (0xff333333));

        // Spoil every file: the second run writes them all again.
        pic.replaceWithText ("spoilt");
        shape.replaceWithText ("spoilt");
        icon.replaceWithText ("spoilt");
    }

    // Both runs share the log, so two messages mean one write of the picture in each run.
    EXPECT_EQ (log.countContaining ("Writing image file " + pic.getFullPathName()), 2);
    EXPECT_EQ (log.countContaining ("ERROR: "), 0) << log.all();

    // For a person to look at.
    DatabaseCrawler::createImagesInHtmlFolder (site.folder, holder, nullptr, nullptr);
    const auto shot = ovra::test::outputDir().getChildFile ("screenshots/docs-export-icon.png");
    shot.getParentDirectory().createDirectory();
    EXPECT_TRUE (icon.copyFileTo (shot));

    // Without its source file an SVG picture is removed.
    holder.docs.getChildFile ("images/shape.svg").deleteFile();
    DatabaseCrawler::createImagesInHtmlFolder (site.folder, holder, nullptr, nullptr);
    EXPECT_FALSE (shape.exists());
}

// ------------------------------------------------------------------------------------ hostile

TEST (HtmlExport, NamesThatLeaveTheExportAreRefusedAndFailedWritesKeepOldFiles)
{
    FixtureHolder holder;
    Site site;
    // A random name keeps a file left by another run from disturbing the checks that nothing was
    // written outside.
    const auto outsideName = "ovra-export-escape-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    const auto absolute = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (outsideName);

    // Taken from the export folder, the first name would land in the site's parent folder, and the
    // second and fourth in the system's temporary folder: "guide/../../../" goes down one level
    // and up three. The third puts a full path behind the slash.
    const juce::StringArray hostile { "../" + outsideName, "/../../" + outsideName, "/" + absolute.getFullPathName(),
                                      "/guide/../../../" + outsideName };

    juce::ValueTree content ("Item"), images ("Images");
    content.setProperty ("URL", "/", nullptr);

    juce::MemoryOutputStream png;
    juce::Image red (juce::Image::ARGB, 4, 4, true);
    red.clear (red.getBounds(), juce::Colours::red);
    juce::PNGImageFormat().writeImageToStream (red, png);

    for (const auto& url : hostile)
    {
        juce::ValueTree page ("Item");
        page.setProperty ("URL", url, nullptr);
        page.setProperty ("LinkType", 3, nullptr);
        page.setProperty ("Content", "Hostile", nullptr);
        content.appendChild (page, nullptr);

        juce::ValueTree picture ("Image");
        picture.setProperty ("URL", url + ".png", nullptr);
        picture.setProperty ("Data", png.getMemoryBlock(), nullptr);
        images.appendChild (picture, nullptr);
    }

    juce::ValueTree fine ("Item");
    fine.setProperty ("URL", "/fine", nullptr);
    fine.setProperty ("LinkType", 3, nullptr);
    fine.setProperty ("Content", "A fine page.", nullptr);
    content.appendChild (fine, nullptr);

    // A page that does not parse to its end is written with what was read, and said.
    juce::ValueTree broken ("Item");
    broken.setProperty ("URL", "/broken", nullptr);
    broken.setProperty ("LinkType", 3, nullptr);
    broken.setProperty ("Content", "Intro\n\n$x", nullptr);
    content.appendChild (broken, nullptr);

    ASSERT_TRUE (Cache::writeFiles (content, images, holder.cache).wasOk());

    // Images the pages do not show are not in the rebuilt picture tree: the hostile names reach
    // the writer through a crawler that loads the cache and writes it as it is.
    Log log;

    {
        DatabaseCrawler crawler (holder);
        // Set before loading, so that messages from the loading are kept too. The log is declared
        // outside the block and so outlives the crawler that holds a pointer to it.
        crawler.setLogger (&log);
        crawler.loadDataFiles (holder.cache);
        crawler.createHtmlFiles (site.folder);
    }

    // Lists the parent rather than the export folder, so a page that climbed out by one level
    // would show up as an extra entry. The two checks on the absolute path cover the names that
    // climb further.
    const auto before = relativeFiles (site.parent.folder);
    EXPECT_EQ (before, native ({ "export/broken.html", "export/fine.html", "export/template/footer.html", "export/template/header.html" }));
    EXPECT_FALSE (absolute.exists());
    EXPECT_FALSE (absolute.withFileExtension (".html").exists());
    // One refusal for each of the four hostile pages and one parse error for "broken" make five;
    // "fine" must log none.
    EXPECT_EQ (log.countContaining ("ERROR: "), hostile.size() + 1) << log.all();

    const auto brokenPage = site.folder.getChildFile ("broken.html");
    EXPECT_EQ (log.countContaining ("ERROR: " + brokenPage.getFullPathName() + " : Line 3 - Error at 'x'"), 1) << log.all();
    EXPECT_TRUE (brokenPage.loadFileAsString().contains ("Intro"));

    for (const auto& url : hostile)
        EXPECT_EQ (log.countContaining ("ERROR: " + url + " : refused"), 1) << url << "\n" << log.all();

    // A write that fails (the disk fills up) keeps the old page and says which file.
    const auto page = site.folder.getChildFile ("fine.html");
    const auto old = page.loadFileAsString();
    Log failed;

    {
        DatabaseCrawler crawler (holder);
        crawler.setLogger (&failed);
        crawler.loadDataFiles (holder.cache);

        // Declared after the loading, so that it applies to the writing alone, and gone at the end
        // of the block before the results are read. If the limit could not be set, the writes
        // would succeed and the test would show nothing, hence the assertion.
        const ovra::test::ScopedFileSizeLimit limit (8);
        ASSERT_TRUE (limit.isActive());
        crawler.createHtmlFiles (site.folder);
    }

    // Writing straight into the page would have left it cut short. The unchanged text shows that
    // the old page stayed whole, and the message shows that a write was tried and failed.
    EXPECT_EQ (page.loadFileAsString(), old);
    EXPECT_EQ (failed.countContaining ("ERROR: " + page.getFullPathName() + " : could not be written"), 1) << failed.all();
    EXPECT_EQ (relativeFiles (site.parent.folder), before) << "no temporary file is left";
}

TEST (HtmlExport, HostilePictureNamesAndUnwritablePicturesAreSkipped)
{
    FixtureHolder holder;
    writeFixtureCache (holder);

    // The pictures' names come from the cache too: a page of the cache shows them.
    juce::ValueTree content, images;
    ASSERT_TRUE (Cache::readTree (holder.cache.getChildFile (Cache::contentFileName), Cache::contentRootType, content).wasOk());
    ASSERT_TRUE (Cache::readTree (holder.cache.getChildFile (Cache::imagesFileName), Cache::imagesRootType, images).wasOk());

    const auto outsideName = "ovra-export-escape-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    const juce::String hostileUrl = "../../" + outsideName + ".png";
    // A ValueTree refers to shared data, so setting the property on this child changes the content
    // tree that is written back below.
    auto first = content.getChild (0);
    first.setProperty ("Content", first["Content"].toString() + "\n\n![Evil](" + hostileUrl + ")\n", nullptr);

    // The deep copy is needed for the same reason: without it the new URL would rename the
    // fixture's own picture, which the failed write below depends on.
    auto copy = images.getChildWithProperty ("URL", "/images/pic.png").createCopy();
    copy.setProperty ("URL", hostileUrl, nullptr);
    images.appendChild (copy, nullptr);
    ASSERT_TRUE (Cache::writeFiles (content, images, holder.cache).wasOk());

    Site site;
    const auto pic = site.folder.getChildFile ("images/pic.png");
    // A folder in the file's place makes the write fail without any change to permissions or disk
    // space.
    pic.createDirectory(); // a folder where the picture should go: the write fails
    Log log;
    DatabaseCrawler::createImagesInHtmlFolder (site.folder, holder, &log, nullptr);

    EXPECT_TRUE (pic.isDirectory());
    EXPECT_EQ (log.countContaining ("ERROR: " + pic.getFullPathName() + " : could not be written"), 1) << log.all();
    EXPECT_EQ (log.countContaining (" : refused"), 1) << log.all();
    // Neither the refused name nor the failed write may end the export early.
    EXPECT_TRUE (site.folder.getChildFile ("images/icon_square.png").existsAsFile()) << "the others are still written";

    // Finds a picture that climbed out by one level; the last check looks two levels up, where
    // "../../" leads from the export folder.
    for (const auto& f : relativeFiles (site.parent.folder))
        EXPECT_TRUE (f.startsWith ("export")) << f;

    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (outsideName + ".png").exists());
}
} // namespace HtmlExportTest
