#include "devtools/editor/JavascriptCodeEditor.h"

#include "devtools/editor/AutoCompleteList.h"

#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/OutsideText.h"

#include <regex>

namespace ovra
{
namespace
{
JavascriptCodeEditor::AutoCompletePopupFactory& popupFactory()
{
    // The editor's own list unless another factory is installed.
    static JavascriptCodeEditor::AutoCompletePopupFactory f = [] (int fontHeight, JavascriptCodeEditor& e,
                                                                 ApiProviderBase::Holder* h, const juce::String& token)
        -> std::unique_ptr<JavascriptCodeEditor::AutoCompletePopup>
    { return std::make_unique<AutoCompleteList> (fontHeight, e, h, token); };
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
        bool closed = false;

        ovra::OutsideText::forEachCharacter (between, [&] (juce::juce_wchar c)
        {
            if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
                closed = true;
        });

        return ! closed && depth >= 1 ? juce::String (match[1].str()) : juce::String();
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

    if (menuItemId == juce::StandardApplicationCommandIDs::paste)
        insertClipboardText();
    else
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

juce::String JavascriptCodeEditor::repairedText (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();
    return OutsideText::isValidUtf8 (bytes, numBytes) ? text : OutsideText::fromBytes (bytes, numBytes);
}

juce::String JavascriptCodeEditor::getClipboardText()
{
    // Another program may own the clipboard with any bytes.
    return repairedText (juce::SystemClipboard::getTextFromClipboard());
}

void JavascriptCodeEditor::insertClipboardText()
{
    const auto text = getClipboardText();

    if (text.isEmpty())
        return;

    getDocument().newTransaction();
    insertTextAtCaret (text);
    getDocument().newTransaction();
}

bool JavascriptCodeEditor::perform (const InvocationInfo& info)
{
    if (info.commandID == juce::StandardApplicationCommandIDs::paste)
    {
        insertClipboardText();
        return true;
    }

    return juce::CodeEditorComponent::perform (info);
}

void JavascriptCodeEditor::pasteAction()
{
    const auto text = getClipboardText();
    const auto selection = getHighlightedRegion();
    auto& doc = getDocument();
    doc.insertText (selection.getEnd(), text);
    doc.deleteSection (selection.getStart(), selection.getEnd());
}

//==============================================================================
namespace
{
bool isLineBreak (juce::juce_wchar c) noexcept { return c == '\n' || c == '\r'; }

bool isBlank (const juce::String& line) { return line.trim().isEmpty(); }

juce::String callbackArgument (const juce::String& name, bool& isCallback)
{
    isCallback = true;

    if (name == "setMouseCallback")
        return "event";
    if (name == "setLoadingCallback")
        return "isPreloading";
    if (name == "setTimerCallback")
        return {};
    if (name == "setPaintRoutine")
        return "g";

    isCallback = false;
    return {};
}
} // namespace

juce::String JavascriptCodeEditor::getTabString() const
{
    return areSpacesInsertedForTabs() ? juce::String::repeatedString (" ", getTabSize()) : juce::String ("\t");
}

int JavascriptCodeEditor::getBraceCount (const juce::String& text)
{
    int count = 0;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();

        if (c == '{')
            ++count;
        else if (c == '}')
            --count;
        else if (c == '"' || c == '\'')
        {
            // No escapes: the quoted text runs to the next identical quote.
            while (! p.isEmpty() && p.getAndAdvance() != c)
            {
            }
        }
        else if (c == '/' && *p == '/')
            break;
    }

    return count;
}

juce::String JavascriptCodeEditor::getLeadingWhitespace (juce::String line)
{
    line = line.removeCharacters ("\r\n");
    int n = 0;

    while (n < line.length() && (line[n] == ' ' || (line[n] >= 9 && line[n] <= 13)))
        ++n;

    return line.substring (0, n);
}

bool JavascriptCodeEditor::getIndentForCurrentBlock (juce::CodeDocument::Position pos, const juce::String& tab,
                                                     juce::String& blockIndent, juce::String& lastLineIndent) const
{
    auto& doc = getDocument();
    int sum = 0;
    bool lastLineSet = false;

    for (int l = pos.getLineNumber() - 1; l >= 0; --l)
    {
        const auto line = doc.getLine (l);
        const auto indent = getLeadingWhitespace (line);
        sum += getBraceCount (line.removeCharacters ("\r\n").substring (indent.length()));

        if (sum > 0)
        {
            blockIndent = indent;

            if (! lastLineSet)
                lastLineIndent = blockIndent + tab;

            return true;
        }

        if (! lastLineSet && ! isBlank (line))
        {
            lastLineIndent = indent;
            lastLineSet = true;
        }
    }

    return false;
}

void JavascriptCodeEditor::moveCaretToHomePosition()
{
    auto& doc = getDocument();
    const auto caret = getCaretPos();
    const auto line = doc.getLine (caret.getLineNumber()).removeCharacters ("\r\n");
    const int w = isBlank (line) ? 0 : getLeadingWhitespace (line).length();
    const int index = caret.getIndexInLine();
    const int target = (index == 0 || index > w) ? w : 0;
    moveCaretTo (juce::CodeDocument::Position (doc, caret.getLineNumber(), target), false);
}

void JavascriptCodeEditor::handleBracketPair (const juce::KeyPress& key, juce::juce_wchar open, juce::juce_wchar close)
{
    auto& doc = getDocument();
    const auto c = key.getTextCharacter();
    const auto caret = getCaretPos();
    const auto after = caret.getCharacter();

    auto insertClosing = [&] {
        juce::CodeEditorComponent::insertTextAtCaret (juce::String::charToString (close));
        moveCaretLeft (false, false);
    };

    if (c != 0 && c == open)
    {
        if (isLineBreak (after))
            insertClosing();

        int count = 0;

        ovra::OutsideText::forEachCharacter (doc.getAllContent(), [&] (juce::juce_wchar t)
        {
            if (t == open || t == close)
                ++count;
        });

        if (count % 2 == 0)
            insertClosing();
    }
    else if (c != 0 && c == close && after == close)
    {
        doc.deleteSection (caret.getPosition(), caret.getPosition() + 1);
    }

    if (key.getKeyCode() == juce::KeyPress::backspaceKey && getHighlightedRegion().isEmpty())
    {
        const auto now = getCaretPos();

        if (now.getPosition() > 0 && now.movedBy (-1).getCharacter() == open && now.getCharacter() == close)
            doc.deleteSection (now.getPosition(), now.getPosition() + 1);
    }
}

bool JavascriptCodeEditor::caretIsInFirstRange() const
{
    if (occurrenceRanges.isEmpty())
        return false;

    const int caret = getCaretPos().getPosition();
    const auto first = occurrenceRanges.getReference (0);
    return first.getStart() <= caret && caret <= first.getEnd();
}

void JavascriptCodeEditor::insertTextAtCaret (const juce::String& text)
{
    auto& doc = getDocument();

    if (getHighlightedRegion().isEmpty() && (text == "{" || text == "}") && getCaretPos().getLineNumber() > 0
        && isBlank (doc.getLine (getCaretPos().getLineNumber())))
    {
        const auto caret = getCaretPos();
        selectRegion (juce::CodeDocument::Position (doc, caret.getLineNumber(), 0), caret);

        juce::String blockIndent, lastLineIndent;

        if (getIndentForCurrentBlock (caret, getTabString(), blockIndent, lastLineIndent))
        {
            juce::CodeEditorComponent::insertTextAtCaret (blockIndent);

            if (text == "{")
                insertTabAtCaret();
        }
    }

    if (caretIsInFirstRange())
    {
        const int offset = getCaretPos().getPosition() - occurrenceRanges.getReference (0).getStart();
        const int length = occurrenceRanges.getReference (0).getLength();

        for (int i = 0; i < occurrenceRanges.size(); ++i)
        {
            auto& r = occurrenceRanges.getReference (i);
            const int start = r.getStart() + i;
            r = { start, start + length + 1 };

            if (i > 0)
                doc.insertText (start + offset - 1, text);
        }

        repaint();
    }

    juce::CodeEditorComponent::insertTextAtCaret (text);
}

void JavascriptCodeEditor::mirrorBackspace()
{
    auto& doc = getDocument();
    const int offset = getCaretPos().getPosition() - occurrenceRanges.getReference (0).getStart();
    const int newLength = juce::jmax (0, occurrenceRanges.getReference (0).getLength() - 1);

    for (int k = 0; k < occurrenceRanges.size(); ++k)
    {
        auto& r = occurrenceRanges.getReference (k);
        const int start = r.getStart() - k;
        r = { start, start + newLength };

        if (k > 0)
            doc.deleteSection (start + offset, start + offset + 1);
    }

    repaint();
}

void JavascriptCodeEditor::handleReturnKey()
{
    auto& doc = getDocument();
    insertTextAtCaret (doc.getNewLineCharacters());

    juce::String blockIndent, lastLineIndent;
    getIndentForCurrentBlock (getCaretPos(), getTabString(), blockIndent, lastLineIndent);

    const auto caret = getCaretPos();
    const auto remainder = doc.getLine (caret.getLineNumber()).removeCharacters ("\r\n");
    const int whitespace = getLeadingWhitespace (remainder).length();
    doc.deleteSection (caret.getPosition(), caret.getPosition() + whitespace);

    const bool closesBlock = remainder.trimStart().startsWith ("}");
    juce::CodeEditorComponent::insertTextAtCaret (closesBlock ? blockIndent : lastLineIndent);

    const auto above = doc.getLine (caret.getLineNumber() - 1).trim();

    if ((above.startsWith ("if ") || above.startsWith ("if(") || above.startsWith ("for ") || above.startsWith ("for(")
         || above.startsWith ("while(") || above.startsWith ("while "))
        && above.endsWith (")"))
        insertTabAtCaret();

    if (above.endsWith ("{"))
    {
        int total = 0;

        ovra::OutsideText::forEachCharacter (doc.getAllContent(),
                                             [&] (juce::juce_wchar c) { total += c == '{' ? 1 : (c == '}' ? -1 : 0); });

        if (total == 1)
        {
            const auto before = getCaretPos();
            juce::CodeEditorComponent::insertTextAtCaret (doc.getNewLineCharacters() + blockIndent + "}");
            moveCaretTo (juce::CodeDocument::Position (doc, before.getPosition()), false);
        }
    }

    resized();
}

void JavascriptCodeEditor::handleEscapeKey()
{
    if (! occurrenceRanges.isEmpty())
    {
        occurrenceRanges.clear();
        repaint();
    }
    else if (currentPopup == nullptr)
    {
        showAutoCompletePopup();
    }
    else
    {
        closeAutoCompleteAndInsert ({});
    }
}

void JavascriptCodeEditor::addNextOccurrence()
{
    occurrenceRanges.removeIf ([] (const juce::Range<int>& r) { return r.isEmpty(); });

    const auto selection = getHighlightedRegion();

    if (selection.isEmpty() || ! occurrenceRanges.isEmpty())
    {
        const auto text = getDocument().getAllContent();
        const auto last = occurrenceRanges.isEmpty() ? juce::Range<int>() : occurrenceRanges.getLast();
        const auto search = text.substring (last.getStart(), last.getEnd());
        const int found = search.isEmpty() ? last.getEnd() : text.indexOf (last.getEnd(), search);

        if (found >= 0)
        {
            const int length = occurrenceRanges.isEmpty() ? 0 : occurrenceRanges.getReference (0).getLength();
            const juce::Range<int> next (found, found + length);

            if (! occurrenceRanges.contains (next))
                occurrenceRanges.add (next);
        }

        repaint();
        return;
    }

    occurrenceRanges.add (selection);
    moveCaretTo (juce::CodeDocument::Position (getDocument(), selection.getStart()), false);
    repaint();
}

void JavascriptCodeEditor::toggleCommentsOfSelection()
{
    auto& doc = getDocument();
    const auto selection = getHighlightedRegion();
    const int first = juce::CodeDocument::Position (doc, selection.getStart()).getLineNumber();
    const int last = juce::CodeDocument::Position (doc, selection.getEnd()).getLineNumber();
    const bool commented = doc.getLine (first).startsWith ("//");

    juce::StringArray lines;
    lines.addLines (doc.getAllContent());

    for (int l = first; l <= last && l < lines.size(); ++l)
    {
        if (commented)
        {
            int n = 0;

            while (lines[l][n] == '/')
                ++n;

            lines.set (l, lines[l].substring (n));
        }
        else
        {
            lines.set (l, "//" + lines[l]);
        }
    }

    doc.replaceAllContent (lines.joinIntoString (doc.getNewLineCharacters()));
    selectRegion (juce::CodeDocument::Position (doc, first, 0),
                  juce::CodeDocument::Position (doc, last, doc.getLine (last).removeCharacters ("\r\n").length()));
}

void JavascriptCodeEditor::toggleLineComment()
{
    auto& doc = getDocument();
    auto remembered = getCaretPos();
    remembered.setPositionMaintained (true);

    moveCaretToHomePosition();
    const auto caret = getCaretPos();

    if (caret.getCharacter() == '/' && caret.movedBy (1).getCharacter() == '/')
        doc.deleteSection (caret.getPosition(), caret.getPosition() + 2);
    else
        insertTextAtCaret ("//");

    moveCaretTo (remembered, false);
}

void JavascriptCodeEditor::endStatement()
{
    juce::String blockIndent, lastLineIndent;
    getIndentForCurrentBlock (getCaretPos(), getTabString(), blockIndent, lastLineIndent);
    moveCaretToEndOfLine (false);
    insertTextAtCaret (";" + getDocument().getNewLineCharacters() + lastLineIndent);
}

void JavascriptCodeEditor::cutOrCopyWholeLine (bool cut)
{
    auto& doc = getDocument();
    const auto remembered = getCaretPos();

    moveCaretToHomePosition();
    const auto start = getCaretPos();
    moveCaretDown (true);

    if (! cut)
    {
        copyToClipboard();
        moveCaretTo (remembered, false);
        return;
    }

    cutToClipboard();

    const int line = start.getLineNumber();
    const auto target = start.movedBy (remembered.getIndexInLine());

    if (target.getLineNumber() != line)
        moveCaretTo (juce::CodeDocument::Position (doc, line, doc.getLine (line).removeCharacters ("\r\n").length()), false);
    else
        moveCaretTo (target, false);
}

bool JavascriptCodeEditor::isToggleCommentsKey (const juce::KeyPress& key)
{
    // Shift+7 as JUCE delivers it: the digit's code on Windows and macOS; on Linux the character
    // the layout puts on that key ('&' on US-like layouts, '/' on German-like ones). Compared as
    // juce::KeyPress compares, so no other modifier may be held.
    for (auto c : { '7', '&', '/' })
        if (key == juce::KeyPress (c, juce::ModifierKeys::shiftModifier, 0))
            return true;

    return false;
}

bool JavascriptCodeEditor::keyPressed (const juce::KeyPress& key)
{
    handleBracketPair (key, '(', ')');
    handleBracketPair (key, '[', ']');
    handleBracketPair (key, '"', '"');

    if (currentPopup != nullptr && currentPopup->keyPressed (key))
        return true;

    if (auto* h = holder.get(); h != nullptr && h->handleKeyPress (key, this))
        return true;

    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    const bool hasSelection = ! getHighlightedRegion().isEmpty();

    if (code == juce::KeyPress::tabKey && mods.isShiftDown() && hasSelection)
    {
        unindentSelection();
        return true;
    }

    if (code == juce::KeyPress::tabKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
        && ! mods.isCommandDown() && hasSelection)
    {
        indentSelection();
        return true;
    }

    if (isToggleCommentsKey (key) && hasSelection)
    {
        toggleCommentsOfSelection();
        return true;
    }

    if (code == juce::KeyPress::returnKey && mods.isShiftDown())
        endStatement();
    else if ((code == 'D' || code == 'd') && mods.isCommandDown())
    {
        addNextOccurrence();
        return true;
    }
    else if (code == juce::KeyPress::F4Key)
    {
        toggleLineComment();
        return true;
    }
    else if (code == juce::KeyPress::F12Key)
    {
        if (auto* h = holder.get())
            h->jumpToDefinition (getCurrentToken(), getCurrentNamespace());
    }

    if (code == juce::KeyPress::backspaceKey && ! mods.isAnyModifierKeyDown() && caretIsInFirstRange())
        mirrorBackspace();

    if (mods.isCommandDown() && (code == 'X' || code == 'x' || code == 'C' || code == 'c') && ! hasSelection)
    {
        cutOrCopyWholeLine (code == 'X' || code == 'x');
        return true;
    }

    // JUCE's editor pastes the clipboard's text as it comes; ours repairs it first.
    if (key == juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0)
        || key == juce::KeyPress (juce::KeyPress::insertKey, juce::ModifierKeys::shiftModifier, 0))
    {
        insertClipboardText();
        return true;
    }

    return juce::CodeEditorComponent::keyPressed (key);
}

juce::String JavascriptCodeEditor::createCallbackSnippet (const juce::ValueTree& method, const juce::String& objectName)
{
    const auto name = method.getProperty ("name").toString();
    bool isCallback = false;
    const auto argument = callbackArgument (name, isCallback);

    if (isCallback)
        return objectName + "." + name + "(function(" + argument + ")\n" + "{\n\t\n});\n";

    return objectName + "." + name + method.getProperty ("arguments").toString();
}

juce::AttributedString JavascriptCodeEditor::createMethodDescription (const juce::ValueTree& method, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centredLeft);
    s.setWordWrap (juce::AttributedString::byWord);

    const auto bold = EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f);
    const auto dim = colour.withAlpha ((juce::uint8) 0xcc);
    s.append (method.getProperty ("description").toString(), bold, dim);

    const auto returnType = method.getProperty ("returnType").toString();

    if (returnType.isNotEmpty())
    {
        s.append ("\nReturn Type: ", bold, colour);
        s.append (returnType, EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular, 14.0f), dim);
    }

    return s;
}
} // namespace ovra
