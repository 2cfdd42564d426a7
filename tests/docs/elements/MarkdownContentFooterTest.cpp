// The page footer over a small documentation: where "Next" and "Discussion" lead (anchors passed
// over, the last page, a page outside the documentation, no documentation), which discussion
// links may reach the browser, the deferred "Next", the metadata, the exported HTML with its
// forum address, the search entries, and a hostile page through the renderer.
#include "docs/elements/MarkdownContentFooter.h"
#include "docs/markdown/MarkdownImageProviders.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "tests/docs/elements/PageFixtures.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace MarkdownContentFooterTest
{
using namespace ovra;
using P = MarkdownParser;
using Footer = P::ContentFooter;

// The paragraph before the footer holds a link on purpose: the metadata test checks that the
// footer doesn't take over that link's span.
const char* const pageWithHeader = "---\nauthor: Ann Example\nmodified: 2026-12-01\n---\nSome text with [a link](/guide/advanced).\n";

/** Records what would reach the browser, for its lifetime. */
struct BrowserRecorder
{
    // The opener is one static hook for all resolvers, not one per renderer, so whatever a page
    // opens ends up in this list. It answers true, as an opener that has handled the address, and
    // no browser is started.
    BrowserRecorder()
    {
        P::DefaultLinkResolver::setWebLinkOpener ([this] (const juce::URL& url) {
            opened.add (url.toString (true));
            return true;
        });
    }

    // The installed lambda holds this object's address, so the hook is cleared before the object
    // goes. Two recorders must not overlap: the first to end would clear the hook for the other.
    ~BrowserRecorder() { P::DefaultLinkResolver::setWebLinkOpener ({}); }

    juce::StringArray opened;
};

/** A renderer showing the page at the link, with a footer, over the documentation (none for null). */
struct Shown
{
    // The order matters: openLink() parses the page, so the database, the footer switch and the
    // resolver that supplies the text have to be in place before it. Without a documentation the
    // link is built over an empty root folder.
    Shown (test::Documentation* docs, const juce::String& pageLink, const juce::String& text = pageWithHeader)
        : renderer (std::make_unique<MarkdownRenderer> (""))
    {
        renderer->setDatabaseHolder (docs);
        renderer->setFooterEnabled (true);
        renderer->setLinkResolver (new test::PageText (text, asked));
        renderer->openLink (docs != nullptr ? docs->link (pageLink) : MarkdownLink (juce::File(), pageLink));
        EXPECT_TRUE (renderer->getParseResult().wasOk()) << renderer->getParseResult().getErrorMessage();
    }

    // The footer is expected as the last element of the parsed page, so setFooterEnabled() must
    // have been on when the page was opened.
    Footer& footer() const
    {
        auto* f = dynamic_cast<Footer*> (renderer->getElement (renderer->getNumElements() - 1));
        EXPECT_NE (f, nullptr);
        return *f;
    }

    // Builds the footer's component at a fixed width of 400, so its buttons can be checked without
    // a window.
    Footer::Content& content() const
    {
        auto* c = dynamic_cast<Footer::Content*> (footer().createComponent (400));
        EXPECT_NE (c, nullptr);
        return *c;
    }

    // Counts the page requests. It is declared before the renderer because the page resolver keeps
    // a reference to it, and it can still be read after a test has deleted the renderer.
    int asked = 0;
    std::unique_ptr<MarkdownRenderer> renderer;
};

// The current link loses its anchor before the next page is looked for. From "/guide/intro#usage"
// the entries for Setup and Usage belong to the same page and are passed over, so "Advanced"
// follows, exactly as it does for the link without an anchor.
TEST (MarkdownContentFooter, NextSkipsThePagesOwnAnchorsAndEndsAfterTheLastPage)
{
    const struct
    {
        const char* page;
        const char* next; // "" for none
        const char* title;
        bool discussion;
    } cases[] = {
        { "/guide/intro#usage", "/guide/advanced", "Advanced", true },     // past Setup and Usage
        { "/guide/intro", "/guide/advanced", "Advanced", true },
        { "/scripting/scripting-api/engine", "/guide", "Guide", false },  // across branches
        { "/guide/advanced", "", "", false },                              // the last page
        { "/elsewhere/page", "/elsewhere/page", "", false },               // not listed: itself
    };

    test::Documentation docs;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        Shown shown (&docs, c.page);
        const auto links = shown.footer().getFooterLinks();

        // The expected value is the case's own address cut at "#": "/guide/intro#usage" becomes
        // "/guide/intro".
        EXPECT_EQ (links.currentLink.toString (MarkdownLink::UrlAndAnchor), juce::String (c.page).upToFirstOccurrenceOf ("#", false, false));
        EXPECT_EQ (links.nextLink.toString (MarkdownLink::UrlAndAnchor), c.next);
        // No next page is told by the link's type and not just by an empty text, and the button's
        // state below follows it.
        EXPECT_EQ (links.nextLink.getType() == MarkdownLink::EmptyLink, juce::String (c.next).isEmpty());
        EXPECT_EQ (links.nextTitle, c.title);
        EXPECT_EQ (links.discussionLink.getType() == MarkdownLink::WebLink, c.discussion);

        auto& content = shown.content();
        EXPECT_EQ (content.nextButton.isEnabled(), juce::String (c.next).isNotEmpty());
        EXPECT_EQ (content.discussionButton.isEnabled(), c.discussion);
        // The next page's title is drawn by the button's look and feel, while the button's own
        // text stays "Next" on every page.
        EXPECT_EQ (content.blaf.nextText, c.title);
        EXPECT_EQ (content.discussionButton.getButtonText(), "Discussion");
        EXPECT_EQ (content.nextButton.getButtonText(), "Next");
    }
}

TEST (MarkdownContentFooter, WithoutADocumentationBothButtonsAreDisabled)
{
    Shown shown (nullptr, "/guide/intro");
    const auto links = shown.footer().getFooterLinks();

    // All three links are empty, the current one included: without a database the open page isn't
    // looked up at all.
    EXPECT_EQ (links.currentLink.getType(), MarkdownLink::EmptyLink);
    EXPECT_EQ (links.nextLink.getType(), MarkdownLink::EmptyLink);
    EXPECT_EQ (links.discussionLink.getType(), MarkdownLink::EmptyLink);
    EXPECT_TRUE (links.nextTitle.isEmpty());
    EXPECT_FALSE (shown.content().nextButton.isEnabled());
    EXPECT_FALSE (shown.content().discussionButton.isEnabled());
}

TEST (MarkdownContentFooter, OnlyHttpAndHttpsDiscussionsAreEnabledAndOpened)
{
    const struct
    {
        const char* discussion;
        bool opens;
    } cases[] = {
        { "https://forum.example.org/t/intro", true },
        { "HTTP://forum.example.org/t/intro", false }, // links read only lower-case "http" as the web
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "httpx://forum.example.org", false },
        { "http:evil", false },
        { "/guide/advanced", false },
        { "#anchor", false },
    };

    test::Documentation docs;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.discussion);
        // Set before the page is opened, as the footer takes the address from the documentation.
        docs.setDiscussion (c.discussion);
        // A new recorder for each case, so the count below starts at zero.
        BrowserRecorder browser;
        Shown shown (&docs, "/guide/intro");
        auto& content = shown.content();

        EXPECT_EQ (content.discussionButton.isEnabled(), c.opens);

        // Straight to the handler as well: a disabled button is no guard of its own.
        content.buttonClicked (&content.discussionButton);
        EXPECT_EQ (browser.opened.size(), c.opens ? 1 : 0);

        if (c.opens)
        {
            // Compared with the address as the link class writes it, since the link and not the
            // raw text is what gets passed on.
            EXPECT_EQ (browser.opened[0], docs.link (c.discussion).toString (MarkdownLink::UrlAndAnchor));
        }
    }
}

// The navigation replaces the page and with it the footer whose button is being clicked, so it has
// to wait until the click handler has returned.
TEST (MarkdownContentFooter, NextNavigatesOnALaterMessageAndNotOnceTheParserIsGone)
{
    test::Documentation docs;

    {
        Shown shown (&docs, "/guide/intro");
        // Opening the first page has already used the resolver, so the counts are compared with
        // this value and not with zero.
        const auto before = shown.asked;
        shown.content().nextButton.triggerClick();

        EXPECT_EQ (shown.renderer->getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/intro") << "not inside the click";
        // Waits for the new page instead of a fixed time; the count after it shows that the page
        // was asked for once and not twice.
        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return shown.renderer->getCurrentLink().toString (MarkdownLink::UrlOnly) == "/guide/advanced"; }));
        EXPECT_EQ (shown.asked, before + 1);
        EXPECT_TRUE (shown.renderer->getUndoManager().canUndo()) << "a step of the history";
    }

    Shown shown (&docs, "/guide/intro");
    const auto before = shown.asked;
    auto& content = shown.content();
    // The handler is called directly, so the navigation is already waiting in the message queue
    // when the renderer is deleted. With triggerClick() the click itself would still be pending,
    // and the case wouldn't be reached.
    content.buttonClicked (&content.nextButton);
    // The content reference isn't used after this point. The loop below gives the waiting message
    // its chance to run without a parser.
    shown.renderer.reset();
    test::runMessageLoopFor (50);
    EXPECT_EQ (shown.asked, before) << "a deleted parser opens nothing";
}

// Both lines are always written. Without a header, or without the two entries in it, the labels
// stand there with nothing after them.
TEST (MarkdownContentFooter, MetadataNamesAuthorAndDateOrLeavesThemEmpty)
{
    const struct
    {
        const char* page;
        const char* text;
    } cases[] = {
        { pageWithHeader, "Author: Ann Example\nModified: 2026-12-01" },
        { "---\nkeywords: Intro\n---\nText\n", "Author: \nModified: " },
        { "No header at all.\n", "Author: \nModified: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        // No documentation is passed: the metadata comes from the page's own header alone.
        Shown shown (nullptr, "/guide/intro", c.page);
        auto& footer = shown.footer();
        EXPECT_EQ (footer.metadata.getText(), c.text);
        EXPECT_EQ (footer.getPlainText(), c.text);
        // Fatal, since the first attribute is read right below.
        ASSERT_GT (footer.metadata.getNumAttributes(), 0);
        EXPECT_EQ (footer.metadata.getAttribute (0).colour, juce::Colour (0xff808080));
        EXPECT_FLOAT_EQ (footer.metadata.getAttribute (0).font.getHeight(), 13.5f);
        EXPECT_TRUE (footer.linkSpans.isEmpty()) << "the last paragraph's links are not the footer's";
    }
}

// The discussion address falls back in steps: the page's own link if it is a web link, then the
// documentation's base address, then "#". A script address counts as no link, so it ends at "#"
// here because the base address is empty too.
TEST (MarkdownContentFooter, HtmlNestsTheBlocksAndFallsBackToTheForumAddress)
{
    const struct
    {
        const char* discussion;
        const char* baseUrl;
        const char* href;
    } cases[] = {
        { "https://forum.example.org/t/intro", "https://docs.example.org", "https://forum.example.org/t/intro" },
        { "", "https://docs.example.org/forum", "https://docs.example.org/forum" },
        { "", "", "#" },
        { "javascript:alert(1)", "", "#" },
    };

    test::Documentation docs;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.discussion);
        docs.setDiscussion (c.discussion);
        docs.setBaseURL (juce::URL (c.baseUrl));
        // The anchor must not change the result: the next page is still "Advanced", written as a
        // relative address with ".html" and no leading slash.
        Shown shown (&docs, "/guide/intro#setup");

        const juce::String expected = juce::String ("<div class=\"content-footer\">")
                                    + "<span class=\"content-footer-left\"><a href=\"" + c.href + "\">Join Discussion</a>\n</span>\n\n"
                                    + "<span class=\"content-footer-right\">Next: <a href=\"guide/advanced.html\">Advanced</a>\n</span>\n\n"
                                    + "<p class=\"content-footer-metadata\">Ann Example<br>2026-12-01<br></p>\n"
                                    + "</div>\n";
        EXPECT_EQ (shown.footer().getHtmlWithLinks ({}), expected);
    }

    // The last page still writes "Next: " with an empty address; page texts stay text.
    docs.setBaseURL ({});
    // The author holds markup and the text "{LINK0}" while the body has a real link, so the
    // exported author must come out escaped, with "{LINK0}" unchanged and not swapped for that
    // link.
    Shown last (&docs, "/guide/advanced", "---\nauthor: <script>{LINK0}\n---\nSee [x](/guide/intro).\n");
    const auto html = last.footer().getHtmlWithLinks ({});
    EXPECT_TRUE (html.contains ("Next: <a href=\"\"></a>")) << html;
    // The two breaks in a row come from the missing date: its place stays, empty, after the
    // author.
    EXPECT_TRUE (html.contains ("&lt;script&gt;{LINK0}<br><br>")) << html;
}

// A method is written as "Engine.getSampleRate()" and any other child as "Parent: Child". What
// makes a method is its place below the API folder together with an anchor in its address.
TEST (MarkdownContentFooter, SearchEntriesNameApiMethodsAndMatchTheDatabaseIndex)
{
    test::Documentation docs;
    auto& db = docs.getDatabase();

    // A child below the API folder without an anchor is a page, and a folder whose name only
    // begins with the API folder's holds no methods.
    db.rootItem.children[0].addChild (docs.item ("getSampleRate", "/scripting/scripting-api/engine-notes"));
    auto other = docs.item ("Extra", "/scripting/scripting-api-extra");
    // This one has an anchor, but its path merely starts with the same letters as the API folder.
    // Comparing the bare text would wrongly give "Extra.thing()".
    other.addChild (docs.item ("thing", "/scripting/scripting-api-extra#thing"));
    db.rootItem.addChild (other);

    juce::Array<juce::var> entries;
    bool anyTrue = false;

    db.rootItem.callRecursive ([&] (const MarkdownDataBase::Item& item) {
        // The call stands to the left of the "||" on purpose: on the right it would be skipped
        // once anyTrue was set, and the entries of the remaining items would be missing.
        anyTrue = Footer::addSearchEntries (item, entries) || anyTrue;
        // False lets the walk go on, so every item of the tree is visited.
        return false;
    });

    EXPECT_FALSE (anyTrue);

    juce::StringArray keys;

    for (const auto& e : entries)
        keys.add (e["key"].toString());

    // The order is part of the expectation, because the entries are compared one by one with the
    // database's index further down.
    EXPECT_EQ (keys, juce::StringArray ({ "Engine.getSampleRate()", "Engine: getSampleRate", "Guide: Intro", "Guide: Advanced",
                                          "Intro: Setup", "Intro: Usage", "Extra: thing" }));
    // The address is relative with ".html" added, and the method's name is lower-cased in the
    // anchor.
    EXPECT_EQ (entries[0]["url"].toString(), "scripting/scripting-api/engine.html#getsamplerate");
    EXPECT_EQ ((int) entries[0]["weight"], db.rootItem.children[0].children[0].getWeight());
    EXPECT_EQ (entries[0]["color"].toString(), "#000000");

    const auto index = db.createSearchIndex();
    ASSERT_TRUE (index.isArray());
    // Fatal, so the loop below doesn't compare entries that have no counterpart.
    ASSERT_EQ (index.size(), entries.size());

    for (int i = 0; i < entries.size(); ++i)
        for (auto* property : { "key", "url", "weight", "color" })
            EXPECT_EQ (index[i][property].toString(), entries[i][property].toString()) << i << " " << property;
}

// Layout, drawing and clicks run over extreme sizes and an image path that leaves the root. The
// image widths asked for have to stay within limits, and neither an outside file nor the browser
// may be reached.
TEST (MarkdownContentFooter, AHostilePageLaysOutDrawsAndOpensNothing)
{
    test::Documentation docs;
    docs.setDiscussion ("javascript:alert(1)");
    // A real picture lies where "../../x.png" could lead, so an image that stays empty shows that
    // the path was refused and not that the file was missing.
    test::writePng (docs.temp.dir.getChildFile ("x.png"), 64, 64);
    test::writePng (docs.root.getChildFile ("images/pic.png"), 120, 80);
    test::writeGif (docs.root.getChildFile ("images/many.gif"), 30, 20, 100000);

    // Declared, like the list of widths, before the renderer that uses it, so both are still there
    // when the renderer is destroyed.
    BrowserRecorder browser;
    juce::Array<float> asked;

    struct Recorder : P::ImageProvider
    {
        Recorder (P* p, juce::Array<float>& w) : ImageProvider (p), widths (w) {}
        int getPriority() const override { return 100; }
        juce::Identifier getId() const override { return "Recorder"; }
        // Notes the width it is asked for and supplies no picture.
        juce::Image getImage (const MarkdownLink&, float width) override
        {
            widths.add (width);
            return {};
        }
        juce::Array<float>& widths;
    };

    Shown shown (&docs, "/guide/intro",
                 "![out](../../x.png)\n![huge](/images/pic.png:1e9px)\n![frames](/images/many.gif)\nText.\n");
    auto& r = *shown.renderer;
    // The page is already parsed at this point, so the resolvers it was opened with can make way
    // for the recorder and a provider tied to the root folder.
    r.clearResolvers();
    r.setImageProvider (new Recorder (&r, asked));
    r.setImageProvider (new P::FileBasedImageProvider (&r, docs.root));

    juce::Component host;
    host.setSize (400, 2000);
    // The host receives the components that the page's elements create; they are counted at the
    // end.
    r.setTargetComponent (&host);

    // An enormous, a too large and a negative width come before an ordinary one. The last is 400,
    // so the checks after the loop look at a page laid out normally.
    for (const auto w : { 1.0e30f, 50000.0f, -3.0f, 400.0f })
    {
        SCOPED_TRACE (w);
        const auto h = r.getHeightForWidth (w, true);
        EXPECT_TRUE (std::isfinite (h) && h > 0.0f);
        r.updateCreatedComponents();

        // The image keeps its size whatever the layout width is, so an extreme width doesn't turn
        // into an extreme allocation here.
        juce::Image image (juce::Image::ARGB, 400, 600, true);
        juce::Graphics g (image);
        r.draw (g, { 0.0f, 0.0f, 400.0f, h }, { 0, 0, 400, 600 });
    }

    // The limit holds for each request, both for the layout widths above and for the "1e9px"
    // written in the page.
    for (const auto w : asked)
        EXPECT_TRUE (w >= 0.0f && w <= 16384.0f) << w;

    auto* out = dynamic_cast<P::ImageElement*> (r.getElement (0));
    ASSERT_NE (out, nullptr);
    EXPECT_FALSE (out->img.isValid()) << "nothing read outside the root";

    auto& content = shown.content();
    EXPECT_FALSE (content.discussionButton.isEnabled());
    // Tried both directly and through a click, because the handler has to refuse the address even
    // when the button's disabled state is passed by.
    content.buttonClicked (&content.discussionButton);
    content.discussionButton.triggerClick();
    test::runMessageLoopFor (20);
    EXPECT_TRUE (browser.opened.isEmpty());
    EXPECT_EQ (host.getNumChildComponents(), 2) << "the GIF's player and the footer";
}
} // namespace MarkdownContentFooterTest
