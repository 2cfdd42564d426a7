#include "docs/code/MarkdownCodeComponentBase.h"

#include "docs/code/SnippetTokeniser.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "ui/code/JavascriptTokeniser.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/notification/text/BoundedJson.h"

#include <cmath>
#include <limits>

namespace ovra
{
namespace
{
std::unique_ptr<juce::CodeTokeniser> createTokeniser (int syntax)
{
    using S = MarkdownCodeComponentBase::Syntax;

    switch (syntax)
    {
        case S::cpp: return std::make_unique<juce::CPlusPlusCodeTokeniser>();
        case S::xml: return std::make_unique<juce::XmlTokeniser>();
        case S::snippet: return std::make_unique<MarkdownParser::SnippetTokeniser>();
        case S::javascript:
        case S::javascriptHidden:
        case S::javascriptHiddenTwice:
        case S::floatingTile:
        case S::scriptContent: return std::make_unique<JavascriptTokeniser>();
        default: return {};
    }
}

/** Two overlapping sheets, drawn as outlines, in a 24 x 24 box. */
juce::Path createCopyIcon()
{
    juce::Path sheets;
    sheets.addRoundedRectangle (8.0f, 2.0f, 14.0f, 16.0f, 2.0f);
    sheets.startNewSubPath (5.0f, 6.0f);
    sheets.lineTo (3.0f, 6.0f);
    sheets.lineTo (3.0f, 22.0f);
    sheets.lineTo (16.0f, 22.0f);
    sheets.lineTo (16.0f, 20.0f);

    juce::Path outline;
    juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, sheets);
    return outline;
}
} // namespace

juce::Path MarkdownCodeComponentBase::Factory::createPath (const juce::String& id)
{
    registerId ("copy");

    if (id == "copy")
        return createCopyIcon();

    return {};
}

void MarkdownCodeComponentBase::Overlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (colour));
}

MarkdownCodeComponentBase::MarkdownCodeComponentBase (int syntaxToUse, const juce::String& code, float fontSizeToUse,
                                                      MarkdownParser* parserToUse)
    : syntax (syntaxToUse),
      fontSize (fontSizeToUse),
      tokeniser (createTokeniser (syntaxToUse)),
      parser (parserToUse)
{
    doc.replaceAllContent (code);
}

MarkdownCodeComponentBase::~MarkdownCodeComponentBase()
{
    // The button refers to the look-and-feel member, which goes before it otherwise.
    if (expandButton != nullptr)
        expandButton->setLookAndFeel (nullptr);
}

void MarkdownCodeComponentBase::addImageLinks (juce::Array<MarkdownLink>&) {}

juce::String MarkdownCodeComponentBase::generateHtml() const
{
    return getPreformattedHtml (syntax, doc.getAllContent());
}

void MarkdownCodeComponentBase::initialiseEditor()
{
    if (editor != nullptr)
        removeChildComponent (editor.get());

    editor = std::make_unique<juce::CodeEditorComponent> (doc, tokeniser.get());

    if (syntax == Syntax::cpp)
    {
        juce::CodeEditorComponent::ColourScheme scheme;
        scheme.set ("Error", juce::Colour (0xffbb3333));
        scheme.set ("Comment", juce::Colour (0xff77cc77));
        scheme.set ("Keyword", juce::Colour (0xffbbbbff));
        scheme.set ("Operator", juce::Colour (0xffcccccc));
        scheme.set ("Identifier", juce::Colour (0xffddddff));
        scheme.set ("Integer", juce::Colour (0xffddaadd));
        scheme.set ("Float", juce::Colour (0xffeeaa00));
        scheme.set ("String", juce::Colour (0xffddaaaa));
        scheme.set ("Bracket", juce::Colour (0xffffffff));
        scheme.set ("Punctuation", juce::Colour (0xffcccccc));
        scheme.set ("Preprocessor Text", juce::Colour (0xffcc7777));
        editor->setColourScheme (scheme);
    }

    using E = juce::CodeEditorComponent;
    editor->setColour (E::backgroundColourId, juce::Colour (0xff262626));
    editor->setColour (E::defaultTextColourId, juce::Colour (0xffcccccc));
    editor->setColour (E::lineNumberTextId, juce::Colour (0xffcccccc));
    editor->setColour (E::lineNumberBackgroundId, juce::Colour (0xff363636));
    editor->setColour (E::highlightColourId, juce::Colour (0xff666666));
    editor->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffdddddd));
    editor->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x3dffffff));
    editor->setLineNumbersShown (true);

    editor->setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular, 14.0f).withHeight (getEditorFontHeight (fontSize)));
    editor->setReadOnly (true);
}

void MarkdownCodeComponentBase::addEditorParts()
{
    if (editor != nullptr)
        addAndMakeVisible (editor.get());

    addAndMakeVisible (overlay);

    if (expandButton != nullptr)
    {
        removeChildComponent (expandButton.get());
        expandButton->setLookAndFeel (nullptr);
    }

    expandButton = std::make_unique<juce::TextButton> ("Expand this code");
    addAndMakeVisible (expandButton.get());
    expandButton->setLookAndFeel (&laf);
    expandButton->addListener (this);
}

bool MarkdownCodeComponentBase::isCollapsed() const
{
    return ! expanded && doc.getNumLines() > collapseLineLimit;
}

int MarkdownCodeComponentBase::getListingLineHeight (float fontSize)
{
    // The editor's line height: its font's height rounded (juce::CodeEditorComponent::setFont).
    return juce::roundToInt (getEditorFontHeight (fontSize));
}

bool MarkdownCodeComponentBase::isCollapsible (const juce::String& code)
{
    juce::CodeDocument lines;
    lines.replaceAllContent (code);
    return lines.getNumLines() > collapseLineLimit;
}

juce::Rectangle<int> MarkdownCodeComponentBase::getExpandButtonArea (int width, int height, int lineHeight)
{
    const auto g = juce::jmin (width, gutterWidth);
    return { g + (width - g - expandButtonWidth) / 2, (height - lineHeight) / 2, expandButtonWidth, lineHeight };
}

void MarkdownCodeComponentBase::setExpanded (bool shouldBeExpanded)
{
    expanded = shouldBeExpanded;
    resized();
}

float MarkdownCodeComponentBase::getEditorFontHeight (float size) noexcept
{
    // A style from a page or a stored setting may carry any number: held to 0.1 .. 10000 as every
    // font size is, then to at least one pixel, because JUCE's editor divides by its line height
    // rounded to whole pixels.
    const auto held = std::isnan (size) ? 0.1f : juce::jlimit (0.1f, 10000.0f, size);
    return juce::jmax (1.0f, held);
}

namespace
{
int listingHeight (int numLines, bool collapsed, int lineHeight)
{
    const juce::int64 lines = collapsed ? 2 : (juce::int64) numLines + 2;

    // A long listing in a large font would overflow an int.
    return (int) juce::jmin (lines * (juce::int64) lineHeight, (juce::int64) std::numeric_limits<int>::max());
}
} // namespace

int MarkdownCodeComponentBase::getPreferredHeight()
{
    return listingHeight (doc.getNumLines(), isCollapsed(), editor != nullptr ? editor->getLineHeight() : 0);
}

int MarkdownCodeComponentBase::getListingHeight (const juce::String& code, float fontSize, bool expanded)
{
    juce::CodeDocument lines;
    lines.replaceAllContent (code);

    const auto lineHeight = getListingLineHeight (fontSize);
    return listingHeight (lines.getNumLines(), ! expanded && lines.getNumLines() > collapseLineLimit, lineHeight);
}

bool MarkdownCodeComponentBase::expandAt (juce::Point<int> position)
{
    if (! isCollapsed() || expandButton == nullptr || ! expandButton->getBounds().contains (position))
        return false;

    buttonClicked (expandButton.get());
    return true;
}

void MarkdownCodeComponentBase::resized()
{
    if (editor == nullptr)
        return;

    editor->setBounds (getLocalBounds());
    editor->scrollToLine (0);

    const auto collapsed = isCollapsed();
    overlay.setVisible (collapsed);

    if (expandButton != nullptr)
        expandButton->setVisible (collapsed);

    if (! collapsed)
        return;

    const auto g = juce::jmin (getWidth(), gutterWidth);
    overlay.setBounds (g, 0, getWidth() - g, getHeight());

    if (expandButton != nullptr)
        expandButton->setBounds (getExpandButtonArea (getWidth(), getHeight(), editor->getLineHeight()));
}

void MarkdownCodeComponentBase::buttonClicked (juce::Button* b)
{
    if (b == nullptr || b != expandButton.get())
        return;

    expanded = true;
    resized();

    // The page measures the component again so that it can grow, and keeps its scroll position.
    if (auto* renderer = dynamic_cast<MarkdownRenderer*> (parser.get()))
        renderer->refreshLayout();
}

juce::String MarkdownCodeComponentBase::getPreformattedHtml (int syntax, const juce::String& code)
{
    juce::String languageClass = "language-javascript";

    if (syntax == Syntax::xml)
        languageClass = "language-xml";
    else if (syntax == Syntax::cpp)
        languageClass = "language-clike";

    // The code is page text: unescaped, an include line or an XML listing would become markup.
    juce::String html;
    html << "<pre><code class=\"" << languageClass << " line-numbers\">" << MarkdownParser::escapeHtml (code)
         << "</code></pre>\n";
    return html;
}

juce::String MarkdownCodeComponentBase::getHtmlForImage (const MarkdownLink& imageLink)
{
    const auto src = MarkdownParser::escapeHtml (imageLink.toString (MarkdownLink::HtmlPath), true);
    const auto img = MarkdownParser::writeHtmlElement ({}, "img", "src=\"" + src + "\"");
    return MarkdownParser::writeHtmlElement (img, "p");
}

juce::String MarkdownCodeComponentBase::getHtmlForCode (int syntax, const juce::String& code)
{
    if (syntax == Syntax::floatingTile)
    {
        const auto link = getTileImageLink (getTileType (code));

        if (link.getType() != MarkdownLink::EmptyLink)
            return getHtmlForImage (link);
    }

    return getPreformattedHtml (syntax, code);
}

juce::String MarkdownCodeComponentBase::getTileType (const juce::String& code)
{
    // Page text: the bounded reader refuses nesting deep enough to exhaust JUCE's recursive parser.
    const auto json = BoundedJson::parse (code);

    if (auto* object = json.getDynamicObject())
        return object->getProperty ("Type").toString();

    return {};
}

MarkdownLink MarkdownCodeComponentBase::getTileImageLink (const juce::String& tileType)
{
    if (tileType.isEmpty())
        return {};

    return MarkdownLink ({}, "/images/floating-tile_" + tileType + ".png");
}
} // namespace ovra
