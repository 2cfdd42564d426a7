/*
 * Builds the end of a documentation page: a row with a discussion and a next-page button, then a
 * rule and the author and modification date from the page header. The element works out both links
 * from the parser's documentation database and feeds two outputs, a component on screen and an
 * HTML fragment. The component is made once and keeps its links, while the HTML looks them up at
 * each call. Both buttons share one look-and-feel, which tells them apart by their text.
 */
#include "docs/elements/MarkdownContentFooter.h"
#include "docs/markdown/MarkdownDatabaseHolder.h"

#include <cmath>

namespace ovra
{
namespace
{
const juce::Colour metadataGrey (0xff808080);

/** Only these schemes reach the browser: it would start anything else it knows ("javascript:",
    "file:", a program's own scheme). */
bool isWebAddress (const MarkdownLink& link)
{
    if (link.getType() != MarkdownLink::WebLink)
        return false;

    const auto address = link.toString (MarkdownLink::UrlAndAnchor);
    return address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://");
}

juce::String hrefOf (const juce::String& path)
{
    return "href=\"" + MarkdownParser::escapeHtml (path, true) + "\"";
}
} // namespace

// ------------------------------------------------------------------------------------ the element

MarkdownParser::ContentFooter::ContentFooter (MarkdownParser& p, const YamlHeader& pageHeader)
    : Element (p), header (pageHeader), styleData (p.styleData)
{
    // The parser's current links belong to the page's last block, not to the footer.
    linkSpans.clearQuick();

    // Three quarters of the page's size, then clamped: a style of 20 asks for 15. The text is laid
    // down with this font here, so a later change of style does not reach it.
    const auto size = MarkdownLayout::StyleData::clampFontSize (styleData.fontSize * 0.75f);
    const auto font = styleData.font.withHeight (size);
    metadata.append ("Author: " + header.getFirstValue ("author") + "\n", font, metadataGrey);
    metadata.append ("Modified: " + header.getFirstValue ("modified"), font, metadataGrey);
}

MarkdownParser::ContentFooter::~ContentFooter() = default;

// The cast drops the fraction before doubling: a font height of 17.6 gives 34, and the whole
// footer, four times that, 136.
int MarkdownParser::ContentFooter::getButtonHeight() const { return 2 * (int) getStyleFont().getHeight(); }

// Used for the component and the HTML alike, so both offer a discussion under the same condition:
// an address other than http or https comes back as an empty link.
MarkdownLink MarkdownParser::ContentFooter::findDiscussionLink (const MarkdownLink& pageLink) const
{
    auto* holder = parent != nullptr ? parent->getDatabaseHolder() : nullptr;

    if (holder == nullptr)
        return {};

    const auto link = holder->getDatabase().getDiscussionLink (pageLink);
    return isWebAddress (link) ? link : MarkdownLink();
}

MarkdownParser::ContentFooter::FooterLinks MarkdownParser::ContentFooter::getFooterLinks() const
{
    FooterLinks links;
    auto* holder = parent != nullptr ? parent->getDatabaseHolder() : nullptr;

    if (holder == nullptr)
        return links;

    auto& db = holder->getDatabase();
    const auto& list = db.getFlatList();
    // Without its anchor the link compares equal to the list's entries once theirs is dropped too,
    // even when the page was opened at a headline.
    links.currentLink = parent->getCurrentLink().withAnchor ({});

    const auto index = db.getFlatListIndex (links.currentLink);

    // A page the list does not hold gets itself as the next page, with no title. The last page of
    // the list finds no other page and leaves the next link empty, which disables the button.
    if (index < 0)
    {
        links.nextLink = links.currentLink;
    }
    else
    {
        // The entries right after a page are its own headlines: the next page is the first entry
        // of another page.
        for (int i = index + 1; i < list.size(); ++i)
        {
            const auto& entry = list.getReference (i);
            const auto page = entry.url.withAnchor ({});

            if (page != links.currentLink)
            {
                // Looked up without the anchor. For a list of a, a#one, a#two, b, the search from
                // a passes both headlines and links to b.
                links.nextLink = db.getLink (page.toString (MarkdownLink::UrlAndAnchor));
                links.nextTitle = entry.tocString;
                break;
            }
        }
    }

    links.discussionLink = findDiscussionLink (links.currentLink);
    return links;
}

juce::Component* MarkdownParser::ContentFooter::createComponent (int maxWidth)
{
    // The links are looked up on the first call only; later calls just resize the same component.
    if (footerContent == nullptr)
    {
        const auto links = getFooterLinks();
        footerContent = std::make_unique<Content> (*this, links.currentLink, links.nextLink, links.nextTitle);
    }

    footerContent->setSize (juce::jmax (0, maxWidth), 4 * getButtonHeight());
    return footerContent.get();
}

float MarkdownParser::ContentFooter::getHeightForWidth (float width)
{
    // Wider than any screen is as wide as the widest layout.
    const auto w = juce::jmin (sanitiseWidth (width), 100000.0f);
    // Measuring also creates or resizes the component. The height does not depend on the width,
    // and the cap above keeps the cast within the range of int.
    createComponent ((int) w);
    return (float) (4 * getButtonHeight());
}

juce::String MarkdownParser::ContentFooter::generateHtml() const
{
    const auto links = getFooterLinks();

    juce::String discussion;

    // The link falls back in two steps: the discussion, then the database's base URL, then "#", so
    // the href is not left blank for lack of a discussion.
    if (links.discussionLink.getType() != MarkdownLink::EmptyLink)
    {
        discussion = links.discussionLink.toString (MarkdownLink::HtmlPath);
    }
    else
    {
        auto* holder = parent != nullptr ? parent->getDatabaseHolder() : nullptr;
        const auto base = holder != nullptr ? holder->getBaseURL().toString (true) : juce::String();
        discussion = base.isNotEmpty() ? base : juce::String ("#");
    }

    const auto left = writeHtmlElement ("Join Discussion", "a", hrefOf (discussion));
    const auto right = "Next: " + writeHtmlElement (escapeHtml (links.nextTitle), "a", hrefOf (links.nextLink.toString (MarkdownLink::HtmlPath)));
    // The header values are escaped one by one, before the line breaks are added, so that the
    // breaks stay tags.
    const auto meta = escapeHtml (header.getFirstValue ("author")) + "<br>" + escapeHtml (header.getFirstValue ("modified")) + "<br>";

    const auto body = writeHtmlElement (left, "span", "class=\"content-footer-left\"") + "\n"
                    + writeHtmlElement (right, "span", "class=\"content-footer-right\"") + "\n"
                    + writeHtmlElement (meta, "p", "class=\"content-footer-metadata\"");

    return writeHtmlElement (body, "div", "class=\"content-footer\"");
}

bool MarkdownParser::ContentFooter::addSearchEntries (const MarkdownDataBase::Item& item, juce::Array<juce::var>& searchItems)
{
    MarkdownDataBase::appendSearchEntries (item, searchItems);
    return false;
}

// ---------------------------------------------------------------------------------- the component

MarkdownParser::ContentFooter::Content::Content (ContentFooter& parentToUse, const MarkdownLink& current, const MarkdownLink& next,
                                                 const juce::String& title)
    : nextTitle (title), parent (&parentToUse), currentLink (current), nextLink (next)
{
    for (auto* b : { &discussionButton, &nextButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
        b->setLookAndFeel (&blaf);
    }

    nextButton.setEnabled (nextLink.getType() != MarkdownLink::EmptyLink);
    discussionLink = parent->findDiscussionLink (currentLink);
    discussionButton.setEnabled (discussionLink.getType() != MarkdownLink::EmptyLink);

    // These must be set before the first resize: resized() measures the title with this font to
    // size the next button.
    blaf.textColour = parent->styleData.textColour;
    blaf.nextText = nextTitle;
    blaf.font = parent->getStyleFont();
}

MarkdownParser::ContentFooter::Content::~Content()
{
    // The look-and-feel is a member and goes with this component, and JUCE expects no component to
    // be using it by then.
    for (auto* b : { &discussionButton, &nextButton })
        b->setLookAndFeel (nullptr);
}

int MarkdownParser::ContentFooter::Content::getButtonHeight() const { return parent->getButtonHeight(); }

void MarkdownParser::ContentFooter::Content::resized()
{
    const auto b = getButtonHeight();
    const auto w = getWidth();
    const auto h = juce::jmin (getHeight(), b);
    blaf.buttonHeight = b;

    const auto discussionWidth = w / 4;
    discussionButton.setBounds (0, 0, discussionWidth, h);

    // Rounded up so that the title does not lose a fraction of a pixel. With a width of 800, a
    // button height of 34 and a title of 100, the discussion button takes 200 and the next button
    // 3 * 34 + 100 = 202, starting at 598; a long title stops at the discussion button.
    const auto titleWidth = (int) std::ceil (blaf.font.getStringWidthFloat (nextTitle));
    const auto nextWidth = juce::jmax (0, juce::jmin (w - discussionWidth, 3 * b + titleWidth));
    nextButton.setBounds (w - nextWidth, 0, nextWidth, h);
}

void MarkdownParser::ContentFooter::Content::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x19));

    auto area = getLocalBounds();
    // Cuts a strip off the top, never more than is left, so a component that is too small runs out
    // of area and draws no metadata.
    const auto take = [&area] (int amount) { return area.removeFromTop (juce::jlimit (0, area.getHeight(), amount)); };

    // With buttons 34 high in a footer of 136, the rule lies at 44 to 46 and the text gets 62 to
    // 126.
    take (juce::jmin (getHeight(), getButtonHeight()));
    take (10);
    g.setColour (blaf.textColour.withAlpha ((juce::uint8) 0x33));
    g.fillRect (take (2));
    take (6);

    take (10);
    area.removeFromLeft (juce::jmin (10, area.getWidth()));
    area.setWidth (juce::jmax (0, getWidth() - 20));
    area.removeFromBottom (juce::jmin (10, area.getHeight()));

    if (! area.isEmpty())
        parent->metadata.draw (g, area.toFloat());
}

void MarkdownParser::ContentFooter::Content::buttonClicked (juce::Button* b)
{
    if (b == &nextButton)
    {
        // Opening a page parses anew, which deletes this footer: never inside its own click.
        juce::WeakReference<MarkdownParser> parser (parent->parent);
        // Copied because this component, and its nextLink, may be gone when the message runs.
        const auto link = nextLink;

        juce::MessageManager::callAsync ([parser, link]
        {
            if (auto* p = parser.get())
                p->openLink (link);
        });
    }
    else if (b == &discussionButton && isWebAddress (discussionLink))
    {
        // The default resolver's opener: the browser, or what a test or headless host installed.
        DefaultLinkResolver (parent->parent).linkWasClicked (discussionLink);
    }
}

// ------------------------------------------------------------------------- the buttons' drawing

juce::Colour MarkdownParser::ContentFooter::Content::ButtonLookAndFeel::getColourFor (const juce::Button& b) const
{
    return b.isEnabled() ? textColour.withAlpha (1.0f) : textColour.withAlpha (disabledAlpha);
}

void MarkdownParser::ContentFooter::Content::ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                                                                      bool isOver, bool isDown)
{
    const auto bounds = b.getLocalBounds();
    g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x19));

    if (isOver)
        g.fillRect (bounds);

    if (isDown)
        g.fillRect (bounds);

    // The icon sits in a square at the button's outer edge, left for the discussion and right for
    // the next page. The button text decides the side and also names the icon, so changing it
    // affects both.
    const auto s = juce::jmax (0, juce::jmin (b.getWidth(), buttonHeight));
    const auto square = b.getButtonText() == "Discussion" ? juce::Rectangle<int> (0, 0, s, s)
                                                          : juce::Rectangle<int> (b.getWidth() - s, 0, s, s);
    // A margin of an eighth of the height, at most half the square: 34 gives 4 and an icon of 26
    // by 26.
    const auto m = b.getHeight() / 8;
    const auto iconArea = square.reduced (juce::jmin (m, s / 2)).toFloat();

    auto icon = factory.createPath (b.getButtonText());

    // A path can have segments and still cover no area, such as a straight horizontal line, so its
    // bounds are tested as well.
    if (icon.isEmpty() || iconArea.isEmpty() || icon.getBounds().isEmpty())
        return;

    icon.applyTransform (icon.getTransformToScaleToFit (iconArea, true));
    g.setColour (getColourFor (b));
    g.fillPath (icon);
}

void MarkdownParser::ContentFooter::Content::ButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    // The same square as for the background, which keeps the text clear of the icon. In a next
    // button 202 wide with a square of 34 the text spans 5 to 163 and the square starts at 168.
    const auto s = juce::jmax (0, juce::jmin (b.getWidth(), buttonHeight));
    const auto w = juce::jmax (0, b.getWidth() - s - 10);
    const auto h = juce::jmax (0, b.getHeight() - 10);

    g.setFont (font);
    g.setColour (getColourFor (b));

    // The button's own text serves only as a key here; the words shown are these.
    if (b.getButtonText() == "Discussion")
        g.drawText ("Read the discussion", juce::Rectangle<int> (s + 5, 5, w, h), juce::Justification::centredLeft, true);
    else
        g.drawText ("Next: " + nextText, juce::Rectangle<int> (5, 5, w, h), juce::Justification::centredRight, true);
}
} // namespace ovra
