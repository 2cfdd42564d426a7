#include "devtools/editor/JavascriptCodeEditor.h"

#include "vq_core/fonts/EmbeddedFonts.h"

#include <regex>

namespace ovra
{
namespace
{
JavascriptCodeEditor::AutoCompletePopupFactory& popupFactory()
{
    static JavascriptCodeEditor::AutoCompletePopupFactory f;
    return f;
}

bool isTokenCharacter (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '"' || c == '.' || c == '[' || c == ']' || c == '_';
}

juce::Font hoverFont() { return EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f); }

// JUCE's editor divides by the rounded font height, so the smallest height is one pixel: a
// height below one half would make its line height 0.
float clampedFontHeight (int size) { return juce::jlimit (1.0f, 10000.0f, (float) size); }
} // namespace

void JavascriptCodeEditor::setAutoCompletePopupFactory (AutoCompletePopupFactory factory)
{
    popupFactory() = std::move (factory);
}

JavascriptCodeEditor::JavascriptCodeEditor (juce::CodeDocument& doc, juce::CodeTokeniser* tokeniser,
                                            ApiProviderBase::Holder* h, const juce::Identifier& id)
    : juce::CodeEditorComponent (doc, tokeniser),
      ApiComponentBase (h),
      snippetId (id),
      popupLookAndFeel (std::make_unique<PopupLookAndFeel>())
{
    if (auto* live = holder.get())
        live->getRepaintUpdater().addComponent (this);

    connectGutter();

    setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (backgroundColour));
    setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xffcccccc));
    setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (0xffcccccc));
    setColour (juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour (0xff363636));
    setColour (juce::CodeEditorComponent::highlightColourId, juce::Colour (0xff666666));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffdddddd));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x3dffffff));

    setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular, 14.0f));
    applyCodeFontSize();
}

JavascriptCodeEditor::~JavascriptCodeEditor()
{
    currentPopup.reset();

    if (auto* h = holder.get())
        h->getRepaintUpdater().removeComponent (this);

    hoverManager.stopTimer();
    bookmarks.clear();
}

void JavascriptCodeEditor::applyCodeFontSize()
{
    if (auto* h = holder.get())
        setFont (getFont().withHeight (clampedFontHeight (h->getCodeFontSize())));
}

void JavascriptCodeEditor::changeListenerCallback (SafeChangeBroadcaster*) { applyCodeFontSize(); }

void JavascriptCodeEditor::connectGutter()
{
    for (auto* c : getChildren())
        if (dynamic_cast<juce::ScrollBar*> (c) == nullptr && dynamic_cast<juce::CaretComponent*> (c) == nullptr)
            c->addMouseListener (this, true);
}

void JavascriptCodeEditor::resized()
{
    juce::CodeEditorComponent::resized();
    connectGutter();
}

//==============================================================================
juce::Range<int> JavascriptCodeEditor::getTokenRange (const juce::CodeDocument::Position& pos) const
{
    auto& doc = getDocument();
    const int lineNumber = pos.getLineNumber();
    const auto line = doc.getLine (lineNumber);
    const int lineStart = juce::CodeDocument::Position (doc, lineNumber, 0).getPosition();
    const int length = line.length();

    int end = juce::jlimit (0, length, pos.getIndexInLine());

    while (end < length && isTokenCharacter (line[end]))
        ++end;

    int start = end;

    while (start > 0 && isTokenCharacter (line[start - 1]))
        --start;

    return { lineStart + start, lineStart + end };
}

juce::String JavascriptCodeEditor::getTokenTextAt (const juce::CodeDocument::Position& pos) const
{
    const auto r = getTokenRange (pos);
    return getDocument().getTextBetween (juce::CodeDocument::Position (getDocument(), r.getStart()),
                                         juce::CodeDocument::Position (getDocument(), r.getEnd()));
}

juce::String JavascriptCodeEditor::getCurrentNamespace() const
{
    auto& doc = getDocument();
    const auto caret = getCaretPos();

    // The first line counts too: a script may open with its namespace.
    for (int l = caret.getLineNumber(); l >= 0; --l)
    {
        const auto line = doc.getLine (l);

        if (! line.startsWith ("namespace"))
            continue;

        std::smatch match;
        const auto text = line.toStdString();

        if (! std::regex_search (text, match, std::regex ("namespace\\s+(\\S*)")))
            return {};

        // Braces from the start of the namespace line up to the caret: the block must still be
        // open there, and closing it earlier puts the caret outside.
        const auto between = doc.getTextBetween (juce::CodeDocument::Position (doc, l, 0), caret);
        int depth = 0;

        for (auto c : between)
        {
            if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
                return {};
        }

        return depth >= 1 ? juce::String (match[1].str()) : juce::String();
    }

    return {};
}

//==============================================================================
void JavascriptCodeEditor::showAutoCompletePopup()
{
    const auto range = getCurrentTokenRange();
    auto& doc = getDocument();
    const auto token = doc.getTextBetween (juce::CodeDocument::Position (doc, range.getStart()),
                                           juce::CodeDocument::Position (doc, range.getEnd()));

    currentPopup.reset();

    if (! popupFactory())
        return;

    auto popup = popupFactory() ((int) getFont().getHeight(), *this, holder.get(), token);

    if (popup == nullptr || popup->getNumRows() == 0)
        return;

    auto* top = getTopLevelComponent();
    currentPopup = std::move (popup);
    top->addAndMakeVisible (currentPopup.get());

    // The caret rectangle at the token start, read with the caret there only for the moment.
    const auto caret = getCaretPos();
    const auto highlight = getHighlightedRegion();
    moveCaretTo (juce::CodeDocument::Position (doc, range.getStart()), false);
    const auto caretArea = top->getLocalArea (this, getCaretRectangle());
    moveCaretTo (caret, false);

    if (! highlight.isEmpty())
        setHighlightedRegion (highlight);

    const int h = currentPopup->getHeight();
    const int y = top->getHeight() - h >= caretArea.getY() ? caretArea.getBottom() : juce::jmax (0, caretArea.getY() - h);
    currentPopup->setTopLeftPosition (caretArea.getX(), y);
}

void JavascriptCodeEditor::closeAutoCompleteAndInsert (juce::String entry)
{
    if (currentPopup != nullptr)
    {
        juce::Desktop::getInstance().getAnimator().animateComponent (currentPopup.get(), currentPopup->getBounds(), 0.0f,
                                                                     200, true, 1.0, 1.0);
        currentPopup->setVisible (false);
        currentPopup.reset();
    }

    if (entry.isEmpty())
        return;

    auto& doc = getDocument();
    const auto range = getCurrentTokenRange();
    const auto ns = getCurrentNamespace();

    if (ns.isNotEmpty() && entry.startsWith (ns))
        entry = entry.replace (ns + ".", "");

    doc.insertText (range.getEnd(), entry);
    doc.deleteSection (range.getStart(), range.getEnd());

    const int caret = range.getStart() + entry.length();
    moveCaretTo (juce::CodeDocument::Position (doc, caret), false);

    const auto text = doc.getAllContent();
    const auto before = caret > 0 ? text[caret - 1] : 0;

    if (before == ')')
    {
        if (caret > 1 && text[caret - 2] == '(')
            return;

        const int open = text.substring (0, caret - 1).lastIndexOfChar ('(');

        if (open >= 0)
            selectRegion (juce::CodeDocument::Position (doc, open + 1), juce::CodeDocument::Position (doc, caret - 1));
    }
    else if (before == '\n')
    {
        const int tab = text.substring (0, caret).lastIndexOfChar ('\t');

        if (tab >= 0)
            moveCaretTo (juce::CodeDocument::Position (doc, tab + 1), false);
    }
}

MarkdownLink JavascriptCodeEditor::getLink() const
{
    if (currentPopup != nullptr)
        return currentPopup->getLink();

    return {};
}

//==============================================================================
void JavascriptCodeEditor::mouseMove (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);
    const auto token = getTokenTextAt (getPositionAt (e.x, e.y));

    if (token != hoverManager.lastToken)
    {
        hoverManager.stopTimer();
        hoverText = {};
        repaint();
        hoverManager.lastMousePosition = e.getPosition();
        hoverManager.lastToken = token;
        hoverManager.startTimer (hoverDelayMilliseconds);
    }
}

void JavascriptCodeEditor::HoverManager::timerCallback() { parent.updateHover(); }

void JavascriptCodeEditor::updateHover()
{
    auto* h = holder.get();
    auto* provider = h != nullptr ? h->getProviderBase() : nullptr;

    if (provider == nullptr)
    {
        hoverManager.stopTimer();
        return;
    }

    hoverText = provider->getHoverString (hoverManager.lastToken);

    if (hoverText.isNotEmpty())
    {
        hoverPosition = hoverManager.lastMousePosition;
        repaint();
        hoverManager.startTimer (hoverRefreshMilliseconds);
    }
    else
    {
        hoverPosition = {};
        hoverManager.stopTimer();
        repaint();
    }
}

juce::Rectangle<int> JavascriptCodeEditor::getHoverBubbleBounds() const
{
    if (hoverText.isEmpty())
        return {};

    const int lineH = juce::jmax (1, getLineHeight());
    const int w = hoverFont().getStringWidth (hoverText) + 20;
    const int top = (hoverPosition.y / lineH) * lineH + lineH + 5;
    return { hoverPosition.x - w / 2, top, w, 14 + 15 };
}

void JavascriptCodeEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto e = event.getEventRelativeTo (this);

    if (e.mods.isPopupMenu())
        lastPopupEvent = std::make_unique<juce::MouseEvent> (e);

    juce::CodeEditorComponent::mouseDown (e);

    if (e.x < gutterWidth)
        if (auto* h = holder.get())
            h->gutterClicked (snippetId, this, e);
}

void JavascriptCodeEditor::paintOverChildren (juce::Graphics& g)
{
    paintOutlineIfSelected (g);

    auto* h = holder.get();

    if (h != nullptr && h->getActiveEditor() == this)
    {
        g.setColour (juce::Colour (activeEditorMarkColour));
        g.fillRect (0, 0, 4, 4);
    }

    const int first = getFirstLineOnScreen();
    const int lineH = getLineHeight();

    for (const auto& r : occurrenceRanges)
    {
        const juce::CodeDocument::Position start (getDocument(), r.getStart());
        const int line = start.getLineNumber();

        if (line < first || line >= first + getNumLinesOnScreen())
            continue;

        const auto x = (float) getCharacterBounds (start).getX() - 1.0f;
        const juce::Rectangle<float> area (x, (float) ((line - first) * lineH), (float) r.getLength() * getCharWidth() + 2.0f,
                                           (float) lineH);
        g.setColour (juce::Colour (0xff008000).withAlpha ((juce::uint8) 0x66));
        g.fillRoundedRectangle (area, 2.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x7f));
        g.drawRoundedRectangle (area, 2.0f, 1.0f);
    }

    if (h != nullptr)
        h->paintEditorOverlay (snippetId, g, this);

    if (hoverText.isNotEmpty())
    {
        const auto area = getHoverBubbleBounds().toFloat();
        g.setColour (juce::Colour (hoverBubbleColour));
        g.fillRoundedRectangle (area, 2.0f);
        g.setColour (juce::Colours::black);
        g.setFont (hoverFont());
        g.drawText (hoverText, area, juce::Justification::centred);
        g.drawRoundedRectangle (area, 2.0f, 1.0f);
    }
}

void JavascriptCodeEditor::focusGained (FocusChangeType)
{
    if (auto* h = holder.get())
        h->setActiveEditor (this, getCaretPos());
}

void JavascriptCodeEditor::focusLost (FocusChangeType)
{
    if (auto* h = holder.get())
        h->setActiveEditor (this, getCaretPos());
}

//==============================================================================
void JavascriptCodeEditor::rebuildBookmarks()
{
    bookmarks.clear();
    juce::StringArray lines;
    lines.addLines (getDocument().getAllContent());

    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trim().startsWith ("//!"))
            bookmarks.add ({ lines[i].removeCharacters ("/!=-_"), i });
}

void JavascriptCodeEditor::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* e)
{
    menu.setLookAndFeel (popupLookAndFeel.get());

    rebuildBookmarks();
    menu.addSectionHeader ("Code Bookmarks");

    for (int i = 0; i < bookmarks.size(); ++i)
        menu.addItem (firstBookmarkItemId + i, bookmarks.getReference (i).title);

    if (! bookmarks.isEmpty())
        menu.addSeparator();

    menu.addItem (AddCodeBookmark, "Add code bookmark");
    menu.addSeparator();
    menu.addItem (JumpToDefinition, "Jump to definition");
    menu.addItem (FindAllOccurences, "Find all occurrences");
    menu.addItem (SearchReplace, "Search & replace");

    juce::CodeEditorComponent::addPopupMenuItems (menu, e);

    if (e != nullptr)
        lastPopupEvent = std::make_unique<juce::MouseEvent> (e->getEventRelativeTo (this));

    if (auto* h = holder.get(); h != nullptr && lastPopupEvent != nullptr)
        h->addPopupMenuItems (menu, this, *lastPopupEvent);
}

void JavascriptCodeEditor::performPopupMenuAction (int menuItemId)
{
    auto* h = holder.get();

    if (menuItemId == JumpToDefinition)
    {
        if (h != nullptr)
            h->jumpToDefinition (getCurrentToken(), getCurrentNamespace());

        return;
    }

    if (menuItemId == AddCodeBookmark || menuItemId == FindAllOccurences)
        return;

    // JUCE's own items (cut, copy, ...) have ids far above the bookmarks' range: only the ids of
    // the listed bookmarks scroll, everything else goes to the holder and then to the base.
    if (const int index = menuItemId - firstBookmarkItemId; juce::isPositiveAndBelow (index, bookmarks.size()))
    {
        const int lastLine = juce::jmax (0, getDocument().getNumLines() - 1);
        scrollToLine (juce::jlimit (0, lastLine, bookmarks.getReference (index).lineNumber));
        return;
    }

    if (h != nullptr)
    {
        // A menu opened without a press (from the keyboard) hands over a press at the origin.
        const auto e = lastPopupEvent != nullptr
                           ? *lastPopupEvent
                           : juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                               0.0f, 0.0f, 0.0f, this, this, juce::Time::getCurrentTime(), {},
                                               juce::Time::getCurrentTime(), 1, false);
        h->performPopupMenuAction (menuItemId, this, e);
    }

    juce::CodeEditorComponent::performPopupMenuAction (menuItemId);
}

//==============================================================================
bool JavascriptCodeEditor::isInterestedInDragSource (const SourceDetails& details)
{
    const auto& d = details.description;
    return d.isArray() && d.size() == 3;
}

void JavascriptCodeEditor::itemDragEnter (const SourceDetails& details)
{
    const auto id = details.description[1].toString();
    auto& doc = getDocument();
    const auto text = doc.getAllContent();
    const auto closing = "// [/JSON " + id + "]";
    const int start = text.indexOf ("// [JSON " + id + "]");
    const int end = text.indexOf (closing);

    if (start >= 0 && end >= 0)
    {
        selectRegion (juce::CodeDocument::Position (doc, start),
                      juce::CodeDocument::Position (doc, juce::jmax (start, end + closing.length())));
        dragState = JsonBlockSelected;
    }
    else
    {
        dragState = JsonBlockMissing;
    }

    repaint();
}

void JavascriptCodeEditor::itemDragMove (const SourceDetails& details)
{
    if (dragState != JsonBlockMissing)
        return;

    moveCaretTo (getPositionAt (details.localPosition.x, details.localPosition.y), false);
    repaint();
}

void JavascriptCodeEditor::itemDropped (const SourceDetails& details)
{
    insertTextAtCaret (details.description[2].toString());
    dragState = NoDrag;
}

//==============================================================================
void JavascriptCodeEditor::copyAction()
{
    juce::SystemClipboard::copyTextToClipboard (getTextInRange (getHighlightedRegion()));
}

void JavascriptCodeEditor::pasteAction()
{
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    const auto selection = getHighlightedRegion();
    auto& doc = getDocument();
    doc.insertText (selection.getEnd(), text);
    doc.deleteSection (selection.getStart(), selection.getEnd());
}
} // namespace ovra
