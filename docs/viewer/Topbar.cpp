/*
 * Drives the viewer's toolbar, which keeps little state of its own and acts directly on its parent
 * preview. The constructor wires up the controls, and resized decides from the parent's visibility
 * flags which of them show and where. Clicks arrive in buttonClicked, which reads the button's
 * toggle state and changes the renderer, the viewport or the page. Search takes a second path:
 * opening the label's editor attaches this object to it and shows the results, after which typing
 * filters them and keys move through them. Text that starts with "/" is treated as a link and goes
 * to the renderer instead.
 */
#include "docs/viewer/MarkdownPreview.h"

namespace ovra
{
using Topbar = MarkdownPreview::Topbar;

Topbar::Topbar (MarkdownPreview& p)
    : parent (p),
      tocButton ("TOC", this, factory),
      homeButton ("Home", this, factory),
      backButton ("Back", this, factory),
      forwardButton ("Forward", this, factory),
      lightSchemeButton ("Sun", this, factory, "Night"),
      selectButton ("Select", this, factory, "Drag"),
      refreshButton ("Rebuild", this, factory),
      editButton ("Edit", this, factory, "Lock")
{
    searchPath = factory.createPath ("Search");
    // Paired with the removal in the destructor; without that, the holder would keep a pointer to
    // a destroyed toolbar.
    parent.holder.addDatabaseListener (this);

    selectButton.setToggleModeWithColourChange();
    editButton.setToggleModeWithColourChange();

    for (auto* c : std::initializer_list<juce::Component*> { &homeButton, &tocButton, &backButton, &forwardButton, &lightSchemeButton,
                                                             &searchBar, &selectButton, &editButton, &refreshButton })
        addAndMakeVisible (c);

    // The button flips its own state before buttonClicked runs, so the handler reads the new state
    // rather than the old one.
    lightSchemeButton.setClickingTogglesState (true);

    // Selecting text is the starting mode, so the button starts on.
    selectButton.setToggleStateAndUpdateIcon (true);

    const auto& style = parent.internalComponent.styleData;
    searchBar.setColour (juce::Label::backgroundColourId, juce::Colour (0x22000000));
    searchBar.setFont (style.font.withHeight (MarkdownLayout::StyleData::clampFontSize (style.fontSize)));
    // One click opens the editor, a double click adds nothing, and losing focus keeps the typed
    // text. A "/" path is therefore also opened through labelTextChanged when the user clicks
    // elsewhere.
    searchBar.setEditable (true, false, false);
    searchBar.setColour (juce::Label::textColourId, juce::Colours::white);
    searchBar.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    searchBar.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    searchBar.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff90ffb1));
    searchBar.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    searchBar.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    searchBar.addListener (this);
}

Topbar::~Topbar()
{
    parent.holder.removeDatabaseListener (this);
}

void Topbar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff444444));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb3));
    g.fillPath (searchPath);
}

// Hands out space from left to right, so the order of the blocks is the order on screen. The flags
// are read here, so a change to them shows only after the next layout.
void Topbar::resized()
{
    const auto flags = parent.visibilityFlags;
    auto area = getLocalBounds();
    const auto side = getHeight();

    // Squares are as wide as the bar is high until space runs out: at height 50 with 30 pixels
    // left, the next one is 30 wide and later ones are 0.
    const auto nextSquare = [&area, side] { return area.removeFromLeft (juce::jmin (side, area.getWidth())); };
    const auto place = [] (juce::Component& c, juce::Rectangle<int> square) {
        c.setVisible (true);
        // The margin of 12 applies to each side, so a 50 pixel square leaves a 26 pixel icon.
        c.setBounds (square.reduced (12));
    };

    for (auto* b : { &tocButton, &lightSchemeButton, &selectButton })
    {
        b->setColours (juce::Colours::white.withAlpha ((juce::uint8) 0xcc), juce::Colours::white, juce::Colours::white);
        b->refreshButtonColours();
    }

    homeButton.setVisible (false);

    if ((flags & tableOfContents) != 0)
        place (tocButton, nextSquare());
    else
        tocButton.setVisible (false);

    if ((flags & rebuildAndEdit) != 0)
        place (refreshButton, nextSquare());
    else
        refreshButton.setVisible (false);

    if ((flags & backAndForward) != 0)
    {
        place (backButton, nextSquare());
        place (forwardButton, nextSquare());
    }
    else
    {
        backButton.setVisible (false);
        forwardButton.setVisible (false);
    }

    if ((flags & (nightModeButton | topbarShown)) != 0)
        place (lightSchemeButton, nextSquare());
    else
        lightSchemeButton.setVisible (false);

    place (selectButton, nextSquare());

    // Taken from the right end before the search field is placed, because that field fills
    // whatever remains.
    if ((flags & rebuildAndEdit) != 0)
        place (editButton, area.removeFromRight (juce::jmin (side, area.getWidth())));
    else
        editButton.setVisible (false);

    if ((flags & searchField) != 0)
    {
        // Starts from a fresh shape each time, since hiding the field clears the path and scaling
        // changes it in place.
        searchPath = factory.createPath ("Search");
        // Fits the icon into the square that nextSquare removes just below. The order matters:
        // once the square is gone, area.getX() would already be the left edge of the text field.
        // The jmax calls keep the size from going negative in a narrow bar.
        searchPath.scaleToFit ((float) area.getX() + 12.0f, (float) area.getY() + 12.0f,
                               (float) juce::jmax (0, juce::jmin (side, area.getWidth()) - 24), (float) juce::jmax (0, side - 24), true);
        nextSquare();
        searchBar.setVisible (true);
        searchBar.setBounds (area.reduced (5));
    }
    else
    {
        searchBar.setVisible (false);
        searchPath.clear();
    }
}

MarkdownLayout::StyleData Topbar::createLightStyle() { return MarkdownLayout::StyleData::createBrightStyle(); }

// True selects the bright style and false the default one. Page and renderer both receive the new
// style, so that they stay in step.
void Topbar::setNightMode (bool lightPage)
{
    auto& page = parent.internalComponent;
    page.styleData = lightPage ? createLightStyle() : MarkdownLayout::StyleData();
    parent.renderer.setStyleData (page.styleData);
    // Sent without notification, so setting the state here does not come back through
    // buttonClicked.
    lightSchemeButton.setToggleState (lightPage, juce::dontSendNotification);
    lightSchemeButton.refreshShape();
    parent.repaint();
    page.repaint();
}

void Topbar::buttonClicked (juce::Button* b)
{
    if (b == &refreshButton)
    {
        // Does nothing while no updater has been set.
        if (parent.startUpdater)
            parent.startUpdater (parent.editingEnabled, false);
    }
    else if (b == &editButton)
    {
        parent.setEditMode (editButton.getToggleState());
    }
    else if (b == &forwardButton)
    {
        // The renderer's undo manager serves as the navigation history: forward is a redo, back is
        // an undo.
        parent.renderer.getUndoManager().redo();
    }
    else if (b == &backButton)
    {
        parent.renderer.getUndoManager().undo();
    }
    else if (b == &tocButton)
    {
        parent.toc.setVisible (! parent.toc.isVisible());
        // The parent must lay itself out again to give up or reclaim the table's space.
        parent.resized();
    }
    else if (b == &lightSchemeButton)
    {
        setNightMode (lightSchemeButton.getToggleState());
    }
    else if (b == &selectButton)
    {
        const auto selecting = selectButton.getToggleState();
        // A drag can either select text or scroll, so the viewport's drag scrolling is off exactly
        // while selectMode is on.
        parent.viewport.setScrollOnDragMode (selecting ? juce::Viewport::ScrollOnDragMode::never
                                                       : juce::Viewport::ScrollOnDragMode::all);
        parent.internalComponent.selectMode = selecting;
    }
}

void Topbar::labelTextChanged (juce::Label* l)
{
    const auto text = l->getText();

    // Other text is only a search term and needs no action once editing ends.
    if (text.startsWith ("/"))
        parent.renderer.openLink (MarkdownLink (parent.rootDirectory, text));
}

void Topbar::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // The label creates an editor for each edit, so the listeners are attached every time one is
    // shown.
    editor.addListener (this);
    editor.addKeyListener (this);
    showSearchResults();
}

void Topbar::editorHidden (juce::Label*, juce::TextEditor& editor)
{
    editor.removeListener (this);
}

void Topbar::textEditorTextChanged (juce::TextEditor& editor)
{
    if (auto* results = parent.currentSearchResults.get())
        results->setSearchString (editor.getText());
}

void Topbar::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    parent.closeSearchResults();
}

// Sees keys before the editor does. Returning true consumes the key, even when there are no
// results to act on; false lets the editor handle it as ordinary typing.
bool Topbar::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    const auto plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    const auto code = key.getKeyCode();

    auto* results = parent.currentSearchResults.get();

    // Upper-casing the code makes "f" and "F" match alike.
    if (mods.isCtrlDown() && juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code) == 'F')
    {
        if (results == nullptr)
            showSearchResults();

        return true;
    }

    if (plain && (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey))
    {
        if (results != nullptr)
            results->selectNextItem (code == juce::KeyPress::downKey);

        return true;
    }

    if (plain && code == juce::KeyPress::tabKey)
    {
        // Tab acts as a click on the results' next button.
        if (results != nullptr)
            results->buttonClicked (&results->nextButton);

        return true;
    }

    if (plain && code == juce::KeyPress::returnKey)
    {
        // The label has an editor only while it is being edited; otherwise its own text is used.
        // The text is copied because hideEditor below destroys the editor.
        auto* editor = searchBar.getCurrentTextEditor();
        const auto text = editor != nullptr ? editor->getText() : searchBar.getText();

        if (text.startsWith ("/"))
        {
            parent.renderer.openLink (MarkdownLink (parent.rootDirectory, text));
            // True discards the edit, so labelTextChanged does not open the same link a second
            // time. The label is then emptied without notification for the same reason.
            searchBar.hideEditor (true);
            searchBar.setText ({}, juce::dontSendNotification);
            parent.closeSearchResults();
        }
        else if (results != nullptr)
        {
            if (auto* selected = results->currentSelection.get())
                selected->gotoLink();
        }

        return true;
    }

    return false;
}
} // namespace ovra
