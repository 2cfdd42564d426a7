// Documentation links: the url normalisation, the classification of link texts against a real
// folder tree, the conversions, and the confinement of every file a link hands out to its root.

#include "docs/markdown/MarkdownLink.h"
#include "tests/support/TestPaths.h"
#include "vq_core/util/OutsideText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <iterator>
#include <regex>

using namespace ovra;

namespace
{
// The literals hold UTF-8 bytes, while juce::String's constructor for plain char text expects
// ASCII, so non-ASCII rows have to come through here.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

/** A documentation root with a page folder, a folder without a page, pages with and without front
    matter, a picture, and beside it an outside folder that links lead to. */
struct DocTree
{
    // Builds the tree in an order that matters: write() makes the guide and images folders on its
    // way, and only then can the raw page and the symbolic links be placed in them.
    DocTree()
    {
        // The two folders are siblings, so "../outside" leads from the root to files that really
        // exist. A lookup that strayed would find them, where a made-up path would come back empty
        // anyway.
        root = temp.dir.getChildFile ("root");
        outside = temp.dir.getChildFile ("outside");

        write ("guide/Readme.md", "# Guide\n");
        write ("guide/intro.md", "Intro text\n");
        write ("guide/plain.md", "Just text\n");
        write ("guide/front.md", "---\nkeywords: Front Page\n---\nBody\n");
        // A third dash line after the body. The conversion test expects the header to run down to
        // it, which leaves only "More\n" as the body.
        write ("guide/further.md", "---\nkeywords: X\n---\nBody\n---\nMore\n");
        write ("guide/windows.md", "---\r\nk: v\r\n---\r\nBody\r\n");
        // The dashes end the file without a line end; the whole text then counts as the header.
        write ("guide/dashes-only.md", "a\n---");
        // Written as raw bytes because a JUCE text would end at the NUL. The 13 bytes are "Before"
        // (6), the NUL, "after" (5) and the line end.
        root.getChildFile ("guide/nul.md").replaceWithData ("Before\0after\n", 13);
        write ("images/pic.png", "not really a picture");
        // Has no Readme.md, so it is a folder link whose fileExists() is false.
        root.getChildFile ("folder-only").createDirectory();

        // The folder has to be there before the two files are written and before links are made to
        // it.
        outside.createDirectory();
        // Both outside files carry the same marker text. Tests search for it in what a link
        // returns, and compare it at the end to see that nothing was written there.
        outside.getChildFile ("secret.md").replaceWithText ("outside the root");
        outside.getChildFile ("y.html").replaceWithText ("outside the root");

        // Links inside the root that lead out of it: a folder, a page and a folder's readme.
        outside.createSymbolicLink (root.getChildFile ("escape"), true);
        outside.getChildFile ("secret.md").createSymbolicLink (root.getChildFile ("guide/leak.md"), true);
        root.getChildFile ("linked").createDirectory();
        // The folder itself lies inside the root and only its readme leads out, so a check of the
        // folder alone would not notice.
        outside.getChildFile ("secret.md").createSymbolicLink (root.getChildFile ("linked/Readme.md"), true);
    }

    // Makes missing parent folders, then writes the text as given. The null line end matters:
    // JUCE's default would turn every "\n" into "\r\n", and the page meant to have Windows line
    // ends would no longer differ from the others.
    void write (const juce::String& path, const juce::String& text) const
    {
        const auto f = root.getChildFile (path);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text, false, false, nullptr);
    }

    // MarkdownLink::file is compared as text, so the rows need full path names and not juce::File
    // objects.
    juce::String path (const juce::String& relative) const { return root.getChildFile (relative).getFullPathName(); }

    /** Empty, or a path inside the root (not through a link out of it). */
    bool staysInside (const juce::File& f) const
    {
        // No file at all and the root itself both count as inside; the isAChildOf test below would
        // refuse the root.
        if (f == juce::File() || f == root)
            return true;

        // The root goes through the same link resolution as the file, so that both sides of the
        // comparison are treated alike.
        const auto canonicalRoot = root.getLinkedTarget();
        // getLinkedTarget() follows a link only when the file itself is one. A page below the
        // linked folder, such as escape/secret.md, is a plain file to it, so that folder is
        // recognised by its name in the path. leak.md and linked/Readme.md are links themselves
        // and are caught by the last condition.
        return f.getFullPathName().startsWith (root.getFullPathName() + "/") && ! f.getFullPathName().contains ("..")
               && ! f.getFullPathName().contains ("/escape/") && f.getLinkedTarget().isAChildOf (canonicalRoot);
    }

    test::ScopedTempDir temp;
    juce::File root, outside;
};
} // namespace

// Each text goes separately through removeNumberPrefixes and getSanitizedUrl. The first keeps
// case, blanks and ".md" but drops brackets, even from web addresses; the second returns a web
// address unchanged and normalises the rest.
TEST (MarkdownLink, UrlNormalisationFollowsItsStepsOnEveryExample)
{
    struct Case
    {
        // withoutPrefixes is the result of removeNumberPrefixes alone, not a stage that is passed
        // on to the second call.
        juce::String text, withoutPrefixes, sanitized;
    };

    // At the very start any run of digits and blanks goes ("2024 Notes" gives "Notes"), but after
    // a slash only exactly two digits and a blank do, so "/5 a" and "/123 a" keep theirs. One
    // closing slash is dropped, not all: "Folder//" gives "folder/". In "01 Getting Started/02
    // First Steps.md" the start is trimmed, "/02 " becomes "/", and then lower case, hyphens and
    // the loss of ".md" give "getting-started/first-steps".
    const Case cases[] = {
        // Web addresses are left alone, brackets, blanks and ".md" included.
        { "http://example.com/(a) [b] C.md", "http://example.com/a b C.md", "http://example.com/(a) [b] C.md" },
        { "https://x.org/Page", "https://x.org/Page", "https://x.org/Page" },
        { "01 Getting Started/02 First Steps.md", "Getting Started/First Steps.md", "getting-started/first-steps" },
        // The backslashes make a leading slash, so no digits are trimmed; both prefixes go.
        { "\\01 Intro\\03 Basics (old).md", "/Intro/Basics old.md", "/intro/basics-old" },
        { "Folder/", "Folder/", "folder" },
        { "Folder//", "Folder//", "folder/" },
        { "/05 a/17 b", "/a/b", "/a/b" },
        { "/5 a", "/5 a", "/5-a" },
        { "/123 a", "/123 a", "/123-a" },
        { "readme.md.md", "readme.md.md", "readme" },
        { "a:b;c?d,e(f)g", "a:b;c?d,efg", "abcdefg" },
        { "[Section] Name", "Section Name", "section-name" },
        { "2024 Notes", "Notes", "notes" },
        // Each match replaced everywhere in match order: the first pass leaves "/01 /", the second
        // pass of the same match takes the prefix that the first one made.
        { "/01 01 /01 ", "//", "/" },
        { utf8 ("Über Straße/Ärger Æon.md"), utf8 ("Über Straße/Ärger Æon.md"), utf8 ("über-straße/ärger-æon") },
        { utf8 ("Я/02 Ещё Раз"), utf8 ("Я/Ещё Раз"), utf8 ("я/ещё-раз") },
        { "", "", "" },
        { "/", "/", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (MarkdownLink::removeNumberPrefixes (c.text), c.withoutPrefixes);
        EXPECT_EQ (MarkdownLink::getSanitizedUrl (c.text), c.sanitized);
    }

    // createUrl adds the leading slash only where there is none: "/a" does not get a second one,
    // and an empty text becomes "/".
    EXPECT_EQ (MarkdownLink::createUrl ("01 Getting Started/02 First Steps.md"), "/getting-started/first-steps");
    EXPECT_EQ (MarkdownLink::createUrl ("/a"), "/a");
    EXPECT_EQ (MarkdownLink::createUrl (""), "/");
    // The split is at the first colon; later ones stay in the extra text.
    EXPECT_EQ (MarkdownLink::extractExtraString ("pic.png:50%:x"), "50%:x");
    EXPECT_EQ (MarkdownLink::extractExtraString ("pic.png"), "");
}

TEST (MarkdownLink, LongAndHostileTextsNormaliseWholeWithoutCrashing)
{
    // 100,000 characters of folder prefixes, of ".md" and of brackets: each step is one pass.
    const auto prefixes = juce::String::repeatedString ("/01 a", 20000);
    // Five characters a piece, 20,000 times. Each "/01 a" shrinks to "/a", and no new prefix
    // arises from the neighbours.
    EXPECT_EQ (MarkdownLink::getSanitizedUrl (prefixes), juce::String::repeatedString ("/a", 20000));

    // Pieces from "/00 " to "/99 ", so there are a hundred different prefixes and not one
    // repeated. Each is four characters long, and only its slash is left.
    juce::String cycling;
    for (int i = 0; i < 25000; ++i)
        cycling << "/" << juce::String (i % 100).paddedLeft ('0', 2) << " ";
    ASSERT_EQ (cycling.length(), 100000);
    EXPECT_EQ (MarkdownLink::removeNumberPrefixes (cycling), juce::String::repeatedString ("/", 25000));

    // Removing ".md" everywhere leaves nothing, and an empty result is valid here: getSanitizedUrl
    // adds no slash, unlike createUrl.
    EXPECT_EQ (MarkdownLink::getSanitizedUrl (juce::String::repeatedString (".md", 33334)), "");
    EXPECT_EQ (MarkdownLink::getSanitizedUrl (juce::String::repeatedString ("([", 50000)), "");

    // A megabyte of unbalanced brackets, parents and colons.
    const auto megabyte = juce::String::repeatedString ("[((../:", 150000);
    // Brackets and colons go, and each piece leaves "../"; the last slash is then dropped as the
    // closing one. Normalising does not resolve parent steps, so keeping a url inside the root is
    // left to the file lookup.
    EXPECT_EQ (MarkdownLink::getSanitizedUrl (megabyte), juce::String::repeatedString ("../", 150000).dropLastCharacters (1));

    // A NUL ends a JUCE text; bytes that are no UTF-8 arrive repaired, as every text from outside does.
    const char withNul[] = { 'A', ' ', 'b', '\0', 'c', '.', 'm', 'd' };
    // The text ends after "A b", so the ".md" behind the NUL never takes part.
    EXPECT_EQ (MarkdownLink::getSanitizedUrl (juce::String::fromUTF8 (withNul, (int) sizeof (withNul))), "a-b");

    // The length is passed by hand: 13 bytes, counting each escaped byte as one. How the repaired
    // characters look is not checked here, only that blanks and ".md" are gone.
    const auto invalid = OutsideText::fromBytes ("Na\xff\xfe \xc3 Me\x80.md", 13);
    const auto sanitized = MarkdownLink::getSanitizedUrl (invalid);
    EXPECT_FALSE (sanitized.containsChar (' '));
    EXPECT_FALSE (sanitized.contains (".md"));
    // A second pass changes nothing for this text. That is no general rule: "Folder//" gives
    // "folder/", which a further pass would shorten again.
    EXPECT_EQ (MarkdownLink::getSanitizedUrl (sanitized), sanitized);
}

namespace
{
/** The prefix rule as written, slow: the matches of the text, each replaced everywhere in order. */
juce::String removeNumberPrefixesByReplacing (const juce::String& text)
{
    // The order counts. Backslashes become slashes first, so a text that starts with one is not
    // trimmed; trimming comes before the brackets go, so "(12 a" keeps its digits and gives "12
    // a".
    auto s = text.replaceCharacter ('\\', '/').trimCharactersAtStart ("01234567890 ").removeCharacters ("()[]");
    // The matches are taken from this fixed copy while s changes. The iterator also points into
    // it, so it has to outlive the loop.
    const auto original = s.toStdString();
    // Static, so the expression is compiled once and not for each of the thousands of calls.
    static const std::regex prefix ("/[0-9]{2} ");

    // A match found once is replaced wherever it stands by then, including in prefixes made by
    // earlier rounds. "/01 02 /02 " has the matches "/01 " and "/02 ": the first round gives "/02
    // /02 ", the second "//". In "/01 02 a" the only match is "/01 ", so the new "/02 " stays and
    // the result is "/02 a".
    for (std::sregex_iterator it (original.begin(), original.end(), prefix), end; it != end; ++it)
        s = s.replace (juce::String (it->str()), "/");

    return s;
}
} // namespace

// Compares removeNumberPrefixes with the slow rule above on random texts, then checks one long
// text whose result is known by counting.
TEST (MarkdownLink, NumberPrefixesGoAsTheirMatchesReplacedInOrderWouldTakeThem)
{
    // Random texts of slashes, few digit pairs, blanks and letters: every way prefixes follow,
    // nest and make new ones when a match takes the one before them.
    juce::Random random (196);
    // The pieces are chosen to meet each other: a bracket between "/" and "01 " vanishes and so
    // creates a prefix, a backslash acts as a slash, and "123 " has one digit too many to match
    // after a slash.
    const char* fragments[] = { "/", "01 ", "02 ", "13 ", " ", "a", "0", "/01 ", "/02 ", "\\", "(", "123 " };

    // The generator has a fixed seed, so a failing text comes up again on the next run.
    for (int i = 0; i < 3000; ++i)
    {
        juce::String text;

        // Runs as often as the drawn number says, 0 to 23 times, so empty texts can occur too.
        for (int k = random.nextInt (24); --k >= 0;)
            text << fragments[random.nextInt ((int) std::size (fragments))];

        SCOPED_TRACE (text);
        // Stops at the first difference; the trace above then names the text that caused it.
        ASSERT_EQ (MarkdownLink::removeNumberPrefixes (text), removeNumberPrefixesByReplacing (text));
    }

    // 2L alternating tokens behind one slash, then L pairs "/01 /02 ": every match after the
    // first takes one token of the run, so all of it goes (replacing each match across the text
    // took 3.6 s at 200,000 characters).
    const int L = 15000;
    // With L = 1 the text is "/01 02 /01 /02 ". Its first match "/01 " is replaced in both places
    // and leaves "/02 //02 "; the last match "/02 " then gives "///", which is 2 * L + 1 slashes.
    const auto text = "/" + juce::String::repeatedString ("01 02 ", L) + juce::String::repeatedString ("/01 /02 ", L);
    // One slash, 6 characters for each of the L first pieces and 8 for each of the L second ones:
    // 210,001 in all.
    ASSERT_EQ (text.length(), 14 * L + 1);
    EXPECT_EQ (MarkdownLink::removeNumberPrefixes (text), juce::String::repeatedString ("/", 2 * L + 1));
}

// Compares the public parts of each link as well as its type, because the url, anchor, extra text
// and file are all split from one text in the constructor.
TEST (MarkdownLink, ConstructionClassifiesTextsAgainstARealTree)
{
    DocTree tree;
    const auto& root = tree.root;

    struct Case
    {
        const char* name;
        juce::File root;
        juce::String text;
        MarkdownLink::Type type;
        // The file is a full path as text. Empty means that no file is named, as for icons, web
        // links and unresolved links.
        juce::String url, anchor, extraString, file;
    };

    // An anchor that stands alone keeps its case and blanks, while one behind a page is
    // normalised: "#First Section" becomes "#first-section". The file of an svg link ends in ".md"
    // because a missing path has its extension replaced, so a filled file field does not prove
    // that the file exists. Without a root, or with one that is no folder, a page cannot be looked
    // up and stays unresolved, yet an image is still known by its extension.
    const Case cases[] = {
        { "empty text", root, "", MarkdownLink::EmptyLink, "", "", "", "" },
        { "anchor only, unchanged", root, "#Mixed Case Name", MarkdownLink::AnchorLink, "", "#Mixed Case Name", "", "" },
        { "web address and a word", root, "https://example.com/page:wide", MarkdownLink::WebLink, "https://example.com/page", "", "wide", "" },
        { "web address with a port", root, "http://localhost:8080/docs", MarkdownLink::WebLink, "http://localhost", "", "8080/docs", "" },
        { "web address alone", root, "https://example.com/Page (1)", MarkdownLink::WebLink, "https://example.com/Page (1)", "", "", "" },
        { "local text with a colon", root, "guide/intro:extra text", MarkdownLink::PageLink, "/guide/intro", "", "extra text", tree.path ("guide/intro.md") },
        { "folder, page and section", root, "Guide/Intro#First Section", MarkdownLink::PageLink, "/guide/intro", "#first-section", "", tree.path ("guide/intro.md") },
        { "number prefixes and .md", root, "02 Guide/01 Intro.md", MarkdownLink::PageLink, "/guide/intro", "", "", tree.path ("guide/intro.md") },
        { "icon", root, "/images/icon_Gear:24px", MarkdownLink::IconPath, "/images/icon_gear", "", "24px", "" },
        { "svg before an anchor", root, "images/Logo.svg#part", MarkdownLink::SvgImage, "/images/logo.svg", "#part", "", tree.path ("images/logo.md") },
        { "svg before a colon", root, "drawing.svg:50%", MarkdownLink::SvgImage, "/drawing.svg", "", "50%", tree.path ("drawing.md") },
        { "upper-case .PNG", root, "images/pic.PNG", MarkdownLink::BitmapImage, "/images/pic.png", "", "", tree.path ("images/pic.png") },
        { "lower-case .png with a size", root, "images/pic.png:50%", MarkdownLink::BitmapImage, "/images/pic.png", "", "50%", tree.path ("images/pic.png") },
        { "mixed-case .Jpg is a page name", root, "images/photo.Jpg", MarkdownLink::UnresolvedLink, "/images/photo.jpg", "", "", "" },
        { "mixed-case .Png of an existing file", root, "images/pic.Png", MarkdownLink::PageLink, "/images/pic.png", "", "", tree.path ("images/pic.png") },
        { "empty root: page", {}, "guide/intro", MarkdownLink::UnresolvedLink, "/guide/intro", "", "", "" },
        { "empty root: image", {}, "images/pic.png", MarkdownLink::BitmapImage, "/images/pic.png", "", "", "" },
        { "missing root folder", root.getChildFile ("nowhere"), "guide", MarkdownLink::UnresolvedLink, "/guide", "", "", "" },
        { "folder", root, "Guide/", MarkdownLink::FolderLink, "/guide", "", "", tree.path ("guide") },
        { "folder without a page", root, "folder-only", MarkdownLink::FolderLink, "/folder-only", "", "", tree.path ("folder-only") },
        { "page found only as .md", root, "guide/plain", MarkdownLink::PageLink, "/guide/plain", "", "", tree.path ("guide/plain.md") },
        { "missing page", root, "guide/missing", MarkdownLink::UnresolvedLink, "/guide/missing", "", "", "" },
        { "the root itself", root, "/", MarkdownLink::FolderLink, "/", "", "", root.getFullPathName() },
        // Out of the root: nothing found, nothing named.
        { "parent folder", root, "../outside/secret", MarkdownLink::UnresolvedLink, "/../outside/secret", "", "", "" },
        { "link out of the root", root, "escape/secret", MarkdownLink::UnresolvedLink, "/escape/secret", "", "", "" },
        { "page linked out of the root", root, "guide/leak", MarkdownLink::UnresolvedLink, "/guide/leak", "", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const MarkdownLink link (c.root, c.text);
        EXPECT_EQ (link.getType(), c.type);
        EXPECT_EQ (link.root, c.root);
        // The text as it was passed in, before any normalisation.
        EXPECT_EQ (link.sourceText, c.text);
        EXPECT_EQ (link.url, c.url);
        EXPECT_EQ (link.anchor, c.anchor);
        EXPECT_EQ (link.getExtraString(), c.extraString);
        EXPECT_EQ (link.file, c.file);
        // The constructor leaves this empty; it is filled through withAuxText.
        EXPECT_EQ (link.auxText, "");
    }

    // A default link equals what an empty text gives: the empty type and no root.
    const MarkdownLink empty;
    EXPECT_EQ (empty.getType(), MarkdownLink::EmptyLink);
    EXPECT_EQ (empty.root, juce::File());
    // The same text is a page in the tree above; without a root there is nowhere to look.
    EXPECT_EQ (MarkdownLink::createWithoutRoot ("guide/intro").getType(), MarkdownLink::UnresolvedLink);
}

TEST (MarkdownLink, HostileLinkTextsGiveAClearLinkAndNoFileOutside)
{
    DocTree tree;

    const char withNul[] = { 'g', 'u', 'i', 'd', 'e', '\0', '/', 'x' };
    // Besides sheer length and broken bytes, these are ways to name a place outside (parent steps,
    // a double slash, a home path, percent-coded dots) and bare markers without a name, such as
    // "#", "/images/icon_" and ".png".
    const juce::String texts[] = {
        juce::String::repeatedString ("[((../:", 150000), // a megabyte
        juce::String::repeatedString ("a/", 500000),
        "[[[((( ]]", ")))(((",
        juce::String::fromUTF8 (withNul, (int) sizeof (withNul)),
        OutsideText::fromBytes ("\xc3(\xff\xfe\x80:\xc0", 7),
        "../../x", "/images/../../y", "//etc/passwd", "~/x", "/%2e%2e/x", "a/../../outside",
        ":", "#", "http", "/images/icon_", ".svg", ".png",
    };

    for (const auto& text : texts)
    {
        // Only the start of the text, as some of them are around a megabyte long.
        SCOPED_TRACE (text.substring (0, 40));
        const MarkdownLink link (tree.root, text);
        EXPECT_GE ((int) link.getType(), 0);
        // An empty file text makes an empty juce::File, which staysInside accepts.
        EXPECT_TRUE (tree.staysInside (juce::File (link.file)));

        for (auto type : { MarkdownLink::HtmlFile, MarkdownLink::MarkdownFile, MarkdownLink::Directory, MarkdownLink::ImageFile })
            EXPECT_TRUE (tree.staysInside (link.toFile (type)));

        // An export folder as the root: the HTML file lies in it (or is it, for an empty path).
        const auto html = link.toFile (MarkdownLink::HtmlFile, tree.outside);
        // Here the export folder happens to be the outside folder, so results are measured against
        // it and not against the tree's root.
        EXPECT_TRUE (html == juce::File() || html == tree.outside || html.isAChildOf (tree.outside));
        EXPECT_FALSE (link.toString (MarkdownLink::FileContent).contains ("outside the root"));
        // The results are not compared; the two calls only have to come back for every one of
        // these texts.
        link.getHtmlPath();
        link.getPrettyName();
    }

    // The text ends at the NUL, so this is the link to "guide", and the "/x" behind it has no
    // effect.
    EXPECT_EQ (MarkdownLink (tree.root, juce::String::fromUTF8 (withNul, (int) sizeof (withNul))).getType(), MarkdownLink::FolderLink);

    // Bytes made into a text without a repair (as a percent-decoded URL is), a sequence cut off at
    // the very end among them: the link is the one of the repaired text.
    for (const char* raw : { "01-guide/02-\xe2\x82", "\xc3(\xff\xfe\x80:\xc0", "/images/\xf0\x9f.png", "#\xe0" })
    {
        SCOPED_TRACE (raw);
        // Keeps the raw bytes, whereas the link b below gets the same bytes after repair. The two
        // must not be told apart by type, text or file.
        const juce::String broken (juce::CharPointer_UTF8 (raw), juce::CharPointer_UTF8 (raw + std::strlen (raw)));
        const MarkdownLink a (tree.root, broken), b (tree.root, OutsideText::fromBytes (raw, std::strlen (raw)));
        EXPECT_EQ (a.getType(), b.getType());

        // Walks the formats by their numeric values from FullText to FileHeader, so a format
        // numbered outside that range would not be compared.
        for (int format = MarkdownLink::FullText; format <= MarkdownLink::FileHeader; ++format)
            EXPECT_EQ (a.toString ((MarkdownLink::Format) format), b.toString ((MarkdownLink::Format) format));

        for (auto type : { MarkdownLink::HtmlFile, MarkdownLink::MarkdownFile, MarkdownLink::Directory, MarkdownLink::ImageFile })
            EXPECT_EQ (a.toFile (type), b.toFile (type));
    }
}

TEST (MarkdownLink, FileLookupStaysInsideTheRoot)
{
    DocTree tree;
    const auto& root = tree.root;
    // The two modes differ for a folder: folderMode returns the folder itself, folderAsReadmeMode
    // the Readme.md in it, whether or not that file exists.
    constexpr auto folder = MarkdownLink::folderMode;
    constexpr auto readme = MarkdownLink::folderAsReadmeMode;

    struct Case
    {
        const char* name;
        juce::String url;
        int mode;
        juce::File expected;
    };

    // A path that does not exist gets ".md" in place of its extension, so "/guide/intro.txt" leads
    // to intro.md. Percent codes are not decoded: "%2e%2e" is an ordinary folder name below the
    // root. Where the path or a symbolic link leads out, the result is an empty file and not the
    // nearest one inside.
    const Case cases[] = {
        { "a folder, itself", "/guide", folder, root.getChildFile ("guide") },
        { "a folder, as its readme", "/guide", readme, root.getChildFile ("guide/Readme.md") },
        { "a folder whose readme is missing", "folder-only", readme, root.getChildFile ("folder-only/Readme.md") },
        { "the root", "/", folder, root },
        { "an existing file", "/guide/intro.md", folder, root.getChildFile ("guide/intro.md") },
        { "a missing file gets .md", "/guide/missing", readme, root.getChildFile ("guide/missing.md") },
        { "an extension is replaced", "/guide/intro.txt", readme, root.getChildFile ("guide/intro.md") },
        { "a literal %2e%2e folder", "/%2e%2e/x", readme, root.getChildFile ("%2e%2e/x.md") },
        // Out of the root.
        { "a parent folder", "../outside", folder, {} },
        { "a parent's file", "/../outside/secret.md", folder, {} },
        { "parents after a folder", "a/../../outside", readme, {} },
        { "an absolute path", "//etc/passwd", folder, {} },
        { "a home path", "/~/x", folder, {} },
        { "a folder linked out", "/escape", folder, {} },
        { "a page below a folder linked out", "/escape/secret.md", folder, {} },
        { "a page name linked out", "/guide/leak", readme, {} },
        { "a readme linked out", "/linked", readme, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto f = MarkdownLink::findFileForUrl (root, c.url, c.mode);
        EXPECT_EQ (f, c.expected);
        // Checks the result once more on its own terms, so that a wrong expected value in the
        // table could not hide a file outside.
        EXPECT_TRUE (tree.staysInside (f));
    }

    EXPECT_EQ (MarkdownLink::findFileForUrl ({}, "/guide", folder), juce::File());

    // What lies outside is neither read nor written through a link.
    for (auto* text : { "escape/secret", "guide/leak", "linked", "../outside/secret", "/images/../../outside/y" })
    {
        SCOPED_TRACE (text);
        const MarkdownLink link (root, text);
        // The targets do exist on disk, so false here comes from the confinement and not from a
        // missing file.
        EXPECT_FALSE (link.fileExists());
        EXPECT_EQ (link.toString (MarkdownLink::FileContent), "");

        for (auto type : { MarkdownLink::HtmlFile, MarkdownLink::MarkdownFile, MarkdownLink::Directory, MarkdownLink::ImageFile })
        {
            const auto f = link.toFile (type);
            EXPECT_TRUE (tree.staysInside (f));

            if (f == juce::File())
            {
                // An empty juce::File cannot be opened for writing, so a caller that writes to
                // whatever toFile returned fails here and creates nothing.
                juce::FileOutputStream out (f);
                EXPECT_TRUE (out.failedToOpen());
            }
        }
    }

    // Read after all the attempts above, to show that both files still hold their marker text.
    EXPECT_EQ (tree.outside.getChildFile ("secret.md").loadFileAsString(), "outside the root");
    EXPECT_EQ (tree.outside.getChildFile ("y.html").loadFileAsString(), "outside the root");
}

// Covers toString for each format and toFile for each type, then the short forms and fileExists,
// which rest on the same lookup.
TEST (MarkdownLink, ConversionsGiveTheirTextsAndFiles)
{
    DocTree tree;
    const auto& root = tree.root;
    const auto link = [&] (const char* text) { return MarkdownLink (root, text); };

    struct TextCase
    {
        const char* name;
        // The links are built together with the table, so the tree has to be complete by then.
        MarkdownLink link;
        MarkdownLink::Format format;
        juce::String expected;
    };

    // An HTML path has no leading slash; a page gets ".html", a folder "index.html", and an
    // unresolved page no extension. A lone "#" is dropped. FullText joins url, anchor and extra
    // text again with their "#" and ":". In the front matter rows header and body together make up
    // the whole page, so no line is lost between them. A format outside the enum gives an empty
    // text.
    const TextCase texts[] = {
        { "page with # alone", link ("guide/intro#"), MarkdownLink::HtmlPath, "guide/intro.html" },
        { "page with an anchor", link ("guide/intro#Set Up"), MarkdownLink::HtmlPath, "guide/intro.html#set-up" },
        { "folder", link ("guide"), MarkdownLink::HtmlPath, "guide/index.html" },
        { "icon", link ("/images/icon_gear"), MarkdownLink::HtmlPath, "images/icon_gear.png" },
        { "web link", link ("https://example.com/a/b"), MarkdownLink::HtmlPath, "https://example.com/a/b" },
        { "unresolved page", link ("guide/missing"), MarkdownLink::HtmlPath, "guide/missing" },
        { "full text", link ("guide/intro#a:50%"), MarkdownLink::FullText, "/guide/intro#a:50%" },
        { "url and anchor", link ("guide/intro#a:50%"), MarkdownLink::UrlAndAnchor, "/guide/intro#a" },
        { "last url part", link ("guide/getting-started"), MarkdownLink::LastUrlPart, "getting-started" },
        { "url only", link ("guide/intro#a"), MarkdownLink::UrlOnly, "/guide/intro" },
        { "web path", link ("https://example.com/a/b"), MarkdownLink::WebPath, "a/b" },
        { "anchor with hash", link ("guide/intro#a"), MarkdownLink::AnchorWithHash, "#a" },
        { "anchor text", link ("guide/intro#a"), MarkdownLink::AnchorText, "a" },
        { "icon name", link ("/images/icon_gear"), MarkdownLink::IconName, "gear" },
        { "icon name of a page", link ("guide/intro"), MarkdownLink::IconName, "" },
        { "header without ---", link ("guide/plain"), MarkdownLink::FileHeader, "" },
        { "body without ---", link ("guide/plain"), MarkdownLink::FileBody, "Just text\n" },
        { "header of front matter", link ("guide/front"), MarkdownLink::FileHeader, "---\nkeywords: Front Page\n---\n" },
        { "body after front matter", link ("guide/front"), MarkdownLink::FileBody, "Body\n" },
        { "header up to a further dash line", link ("guide/further"), MarkdownLink::FileHeader, "---\nkeywords: X\n---\nBody\n---\n" },
        { "body after a further dash line", link ("guide/further"), MarkdownLink::FileBody, "More\n" },
        { "line ends made \\n", link ("guide/windows"), MarkdownLink::FileContent, "---\nk: v\n---\nBody\n" },
        { "dashes without a line end", link ("guide/dashes-only"), MarkdownLink::FileHeader, "a\n---" },
        { "folder content is its readme", link ("guide"), MarkdownLink::FileContent, "# Guide\n" },
        { "missing page content", link ("guide/missing"), MarkdownLink::FileContent, "" },
        { "a NUL byte shows and the page goes on", link ("guide/nul"), MarkdownLink::FileContent, juce::String::fromUTF8 ("Before\xef\xbf\xbd" "after\n") },
        { "web link content", link ("https://example.com"), MarkdownLink::FileContent, "" },
        { "unknown format", link ("guide/intro"), (MarkdownLink::Format) 99, "" },
    };

    for (const auto& c : texts)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.link.toString (c.format), c.expected);
    }

    struct FileCase
    {
        const char* name;
        MarkdownLink link;
        MarkdownLink::FileType type;
        // An empty rootToUse means the link's own root.
        juce::File rootToUse, expected;
    };

    const auto exportFolder = tree.temp.dir.getChildFile ("export");
    // The folder must really exist: as the row with "nowhere" shows, a given root that is no
    // folder is passed over in favour of the link's own root.
    exportFolder.createDirectory();

    // For a page, HtmlFile with the link's own root gives the Markdown page itself, and only
    // another root gives "guide/intro.html" below it. Anchor and size hint do not enter the file
    // name. A Markdown file is named even when it is missing, so a caller can create it.
    const FileCase files[] = {
        { "folder's readme", link ("guide"), MarkdownLink::MarkdownFile, {}, root.getChildFile ("guide/Readme.md") },
        { "folder's missing readme", link ("folder-only"), MarkdownLink::MarkdownFile, {}, root.getChildFile ("folder-only/Readme.md") },
        { "missing page", link ("guide/missing"), MarkdownLink::MarkdownFile, {}, root.getChildFile ("guide/missing.md") },
        { "page", link ("guide/intro"), MarkdownLink::MarkdownFile, {}, root.getChildFile ("guide/intro.md") },
        { "page file whatever the type", link ("guide/intro#x"), MarkdownLink::HtmlFile, root, root.getChildFile ("guide/intro.md") },
        { "html file in the export", link ("guide/intro#x"), MarkdownLink::HtmlFile, exportFolder, exportFolder.getChildFile ("guide/intro.html") },
        { "folder's html file", link ("guide"), MarkdownLink::HtmlFile, exportFolder, exportFolder.getChildFile ("guide/index.html") },
        { "directory", link ("folder-only"), MarkdownLink::Directory, {}, root.getChildFile ("folder-only") },
        { "image", link ("images/pic.png:50%"), MarkdownLink::ImageFile, exportFolder, exportFolder.getChildFile ("images/pic.png") },
        { "icon image", link ("/images/icon_gear"), MarkdownLink::ImageFile, {}, root.getChildFile ("images/icon_gear.png") },
        { "a root that is no folder", link ("guide"), MarkdownLink::Directory, root.getChildFile ("nowhere"), root.getChildFile ("guide") },
        { "unknown file type", link ("guide"), (MarkdownLink::FileType) 7, {}, {} },
    };

    for (const auto& c : files)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.link.toFile (c.type, c.rootToUse), c.expected);
    }

    // The short forms match toFile with the type in question and no other root.
    EXPECT_EQ (link ("guide").getMarkdownFile(), root.getChildFile ("guide/Readme.md"));
    EXPECT_EQ (link ("folder-only").getDirectory(), root.getChildFile ("folder-only"));
    EXPECT_EQ (link ("images/pic.png").getImageFile(), root.getChildFile ("images/pic.png"));

    EXPECT_TRUE (link ("guide/intro").fileExists());
    // For a folder it is the readme that counts: "guide" has one, while "folder-only" exists on
    // disk and still gives false.
    EXPECT_TRUE (link ("guide").fileExists());
    EXPECT_FALSE (link ("folder-only").fileExists());
    EXPECT_FALSE (link ("/images/icon_gear").fileExists());
    EXPECT_FALSE (MarkdownLink::createWithoutRoot ("guide/intro").fileExists());

    // A page made into a FIFO would block its reader: it is no page.
    const auto fifo = root.getChildFile ("guide/fifo.md");
    // Asserted, because if the FIFO could not be made, the two checks below would pass merely
    // because the file is missing.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (link ("guide/fifo").fileExists());
    // Opening a FIFO for reading waits until a writer comes, so a lookup that took it for a page
    // would show up as a test that hangs.
    EXPECT_EQ (link ("guide/fifo").toString (MarkdownLink::FileContent), "");
}

TEST (MarkdownLink, ComparisonsAndDerivedLinks)
{
    DocTree tree;
    const auto& root = tree.root;
    const auto link = [&] (const char* text) { return MarkdownLink (root, text); };

    EXPECT_EQ (link ("guide/getting-started").getPrettyName(), "Getting Started");
    EXPECT_EQ (link ("guide").getPrettyName(), "Guide");

    // isSamePage leaves the anchor out, while equality counts the anchor and the extra text.
    // Equality works on the normalised parts and not on the source text, so "Guide/Intro#A" equals
    // "guide/intro#a".
    const auto a = link ("guide/intro#a"), b = link ("guide/intro#b");
    EXPECT_TRUE (a.isSamePage (b));
    EXPECT_NE (a, b);
    EXPECT_EQ (a, link ("Guide/Intro#A"));
    EXPECT_NE (link ("guide/intro:x"), link ("guide/intro"));

    // The anchor may be given with or without its "#"; it is stored with it.
    EXPECT_EQ (link ("guide/intro").withAnchor ("setup"), link ("guide/intro").withAnchor ("#setup"));
    EXPECT_EQ (link ("guide/intro").withAnchor ("setup").anchor, "#setup");
    EXPECT_EQ (a.withAnchor ("").anchor, "");
    // The with... methods return a changed copy, so the link they are called on keeps its anchor.
    EXPECT_EQ (a.anchor, "#a");

    EXPECT_TRUE (a.hasAnchor());
    // A lone "#" counts as no anchor.
    EXPECT_FALSE (link ("guide/intro#").hasAnchor());
    EXPECT_FALSE (link ("guide/intro").hasAnchor());

    // A leading colon is dropped, so a hint can be passed on with or without its separator.
    EXPECT_EQ (a.withExtraString (":50%").getExtraString(), "50%");
    EXPECT_EQ (a.withExtraString ("64px").getExtraString(), "64px");
    EXPECT_EQ (a.withAuxText ("note").auxText, "note");

    EXPECT_TRUE (link ("guide/intro").isChildOf (link ("guide")));
    // The parent has no root here and the answer stays the same, so it does not depend on both
    // links sharing one.
    EXPECT_TRUE (link ("guide/intro").isChildOf (MarkdownLink::createWithoutRoot ("guide")));
    EXPECT_FALSE (link ("guide/intro").isChildOf (link ("guide/plain")));
    EXPECT_FALSE (link ("images/pic.png").isChildOf (link ("guide")));

    // Re-rooting: parsed again it is classified anew and keeps its aux text; without, only the
    // root changes.
    const auto unrooted = MarkdownLink::createWithoutRoot ("guide/intro#a").withAuxText ("kept");
    // A freshly parsed link has an empty aux text, so withRoot has to carry the old one over.
    const auto reparsed = unrooted.withRoot (root, true);
    EXPECT_EQ (reparsed.getType(), MarkdownLink::PageLink);
    EXPECT_EQ (reparsed.anchor, "#a");
    EXPECT_EQ (reparsed.auxText, "kept");
    const auto moved = unrooted.withRoot (root, false);
    // Still unresolved although the page exists below the new root: without parsing again, the
    // type is the one found without a root.
    EXPECT_EQ (moved.getType(), MarkdownLink::UnresolvedLink);
    EXPECT_EQ (moved.root, root);

    // The child's url is joined to the parent's and the result classified against the parent's
    // root, which is how it becomes a page link.
    const auto child = link ("guide").getChildUrl ("intro");
    EXPECT_EQ (child.getType(), MarkdownLink::PageLink);
    EXPECT_EQ (child.url, "/guide/intro");
    EXPECT_EQ (link ("guide").getChildUrl ("Plain", true).url, "/guide/plain");

    // The sign tells the unit: a share of the width comes back as a negative fraction, pixels as a
    // positive number. A text without a number gives 0.
    EXPECT_DOUBLE_EQ (MarkdownLink::parseSizeText ("50%"), -0.5);
    EXPECT_DOUBLE_EQ (MarkdownLink::parseSizeText ("64px"), 64.0);
    EXPECT_DOUBLE_EQ (MarkdownLink::parseSizeText ("12.5"), 12.5);
    EXPECT_DOUBLE_EQ (MarkdownLink::parseSizeText ("abc"), 0.0);

    EXPECT_EQ (MarkdownLink::getHeaderText ("no header"), "");
    EXPECT_EQ (MarkdownLink::removeHeaderText ("no header"), "no header");
}

// applyImageSize takes the available width by reference and replaces it with the width to draw,
// held between 0 and the width given.
TEST (MarkdownLink, ImageSizeHintNeverExceedsTheWidthNorGoesNegative)
{
    struct Case
    {
        juce::String hint;
        float available, expected;
    };

    // "50%" is read as -0.5, and 0.5 * 600 gives 300. By the same sign rule "-20" is a share of 20
    // widths, 12,000 pixels, cut to 600, while "-20%" turns into +0.2 and so into pixels. An empty
    // hint leaves the width as it is, and a negative available width becomes 0.
    const Case cases[] = {
        { "", 600.0f, 600.0f },
        { "50%", 600.0f, 300.0f },
        { "200px", 150.0f, 150.0f },
        { "200px", 600.0f, 200.0f },
        { "120", 600.0f, 120.0f },
        { "0", 600.0f, 0.0f },
        { "-20", 600.0f, 600.0f },      // read as 2000 % of the width, then held to it
        { "-20%", 600.0f, 0.2f },       // 0.2 pixels
        { "abc", 600.0f, 0.0f },        // no number reads as 0
        { "1e9px", 600.0f, 600.0f },
        { "1e30", 600.0f, 600.0f },
        { "150%", 600.0f, 600.0f },
        { "50%", -10.0f, 0.0f },
        { "50%", 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hint + " of " + juce::String (c.available));
        // A copy, because the call overwrites it and the row's own value belongs to the table.
        auto width = c.available;
        MarkdownLink::createWithoutRoot ("pic.png").withExtraString (c.hint).applyImageSize (width);
        EXPECT_FLOAT_EQ (width, c.expected);
    }

    // The hint written in the link text.
    auto width = 600.0f;
    // The same hint, this time split off the link text by the constructor and not set through
    // withExtraString.
    MarkdownLink::createWithoutRoot ("images/pic.png:50%").applyImageSize (width);
    EXPECT_FLOAT_EQ (width, 300.0f);

    // Whatever the hint says, a finite, non-negative width comes out that is at most the one given.
    for (auto* hint : { "nan", "inf", "-inf", "infpx", "-1e308%", "1e400px", "%", "px", "--5" })
    {
        SCOPED_TRACE (hint);
        auto w = 600.0f;
        MarkdownLink::createWithoutRoot ("pic.png").withExtraString (hint).applyImageSize (w);
        // Checked by itself, so that an infinite or undefined width is named as such and not only
        // as out of range.
        EXPECT_TRUE (std::isfinite (w));
        EXPECT_GE (w, 0.0f);
        EXPECT_LE (w, 600.0f);
    }
}

// prettifyName turns each hyphen into a blank and capitalises the first letter of each word.
TEST (MarkdownLink, PrettifyNameCapitalisesWords)
{
    struct Case
    {
        juce::String name, expected;
    };

    // Letters after the first keep their case, so "mIxed" becomes "MIxed". Hyphens are replaced
    // one for one: two in a row leave two blanks and a leading one leaves a leading blank.
    // Capitals are also found for letters outside ASCII, at the start and after a hyphen or a
    // blank.
    const Case cases[] = {
        { "getting-started", "Getting Started" },
        { "already spaced words", "Already Spaced Words" },
        { "mIxed-CASE kept", "MIxed CASE Kept" },
        { "a--b", "A  B" },
        { "-lead", " Lead" },
        { utf8 ("über-straße ärger"), utf8 ("Über Straße Ärger") },
        { utf8 ("élan-вперёд"), utf8 ("Élan Вперёд") },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (prettifyName (c.name), c.expected);
    }

    // 300,000 characters; the hyphen at the very end becomes a blank too and is not trimmed.
    const auto longName = juce::String::repeatedString ("ab-", 100000);
    EXPECT_EQ (prettifyName (longName), juce::String::repeatedString ("Ab ", 100000));
}
