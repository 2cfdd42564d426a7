/*
 * Shows one markdown page in a scrolling viewport, with a contents tree at the left and a bar on
 * top, and offers link and editing tools for it. Text reaches the renderer through setPageText or
 * an opened link; the renderer reports the parse to the page component, which selects the page in
 * the tree and takes its new height. Scrolling goes the other way: the viewport turns the top edge
 * into an anchor for the tree, then tells its scroll listeners. Back and forward run through the
 * renderer's undo history, which the viewer and the page component share.
 */
#include "docs/viewer/MarkdownPreview.h"
#include "docs/editor/MarkdownEditorTarget.h"
#include "ui/floating_tiles/FloatingTileIterator.h"

#include "docs/browser/DocUpdater.h"
#include "ui/windows/ModalBaseWindow.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_core/main/MainController.h"

#include "ui/look_and_feel/PopupLookAndFeel.h"
#include "ui/markdown/MarkdownUrl.h"
#include "vq_core/util/ModalDialogs.h"

namespace ovra
{
MarkdownPreview::MarkdownPreview (MarkdownDatabaseHolder& h)
    : MarkdownContentProcessor (h),
      renderer ("", &layoutCache),
      toc (*this),
      viewport (*this),
      internalComponent (*this),
      topbar (*this),
      rootDirectory (h.getDatabaseRootDirectory())
{
    // Set before the first page text, so the renderer knows the database when it begins to work.
    renderer.setDatabaseHolder (&holder);
    setLookAndFeel (&laf);

    // A silent updater owns itself and shows nothing; a dialog is the popup of the window the
    // viewer sits in, or a window of its own when it sits in none.
    startUpdater = [this] (bool editing, bool silent)
    {
        auto* updater = new DocUpdater (holder, silent, editing);

        if (silent)
            return;

        if (ModalBaseWindow::findFor (this) != nullptr)
            updater->showInModalBaseWindow (this);
        else
            updater->showAsModalWindow (this);
    };

    // False leaves ownership here: the page component is a member and must not be deleted by the
    // viewport.
    viewport.setViewedComponent (&internalComponent, false);
    viewport.addListener (&renderer);

    addAndMakeVisible (viewport);
    addAndMakeVisible (toc);
    addAndMakeVisible (topbar);
    topbar.database = &holder.getDatabase();

    setWantsKeyboardFocus (true);
    holder.addContentProcessor (this);
    // Even a blank page matters, since setPageText is where the page component registers as the
    // renderer's listener. Without it, pages opened by link would not report their parse.
    internalComponent.setPageText (" ");
}

MarkdownPreview::~MarkdownPreview()
{
    viewport.removeListener (&renderer);
    currentSearchResults.reset();
    // JUCE requires a look and feel to be released before it is destroyed, and laf is a member of
    // this object.
    setLookAndFeel (nullptr);
}

// --- Content processor -----------------------------------------------------------------------

void MarkdownPreview::databaseWasRebuilt()
{
    rootDirectory = holder.getDatabaseRootDirectory();
}

void MarkdownPreview::resolversUpdated()
{
    // The renderer's registration rules keep the highest priority first and delete a clone whose
    // id is already there, so the first of two with one id stays.
    renderer.clearResolvers();

    // The renderer gets clones bound to itself, so the processor's own resolvers and providers
    // stay where they are.
    for (auto* r : linkResolvers)
        renderer.setLinkResolver (r->clone (&renderer));

    for (auto* p : imageProviders)
        renderer.setImageProvider (p->clone (&renderer));

    // A page shown while its documentation was missing (before the first download, say) stays
    // blank: opening the same link again only scrolls. After a rebuild such a page is read again
    // through the new resolvers, and its parse shows the page area once the cache is there.
    const auto link = renderer.getCurrentLink();

    // A hidden viewport is the mark markdownWasParsed leaves when the cache was missing. Line ends
    // are reduced to a single newline before the text is set.
    if (link.getType() != MarkdownLink::EmptyLink && (! viewport.isVisible() || renderer.getNumElements() == 0))
        renderer.setNewText (MarkdownUrl::replaceAll (renderer.resolveLinkContent (link), "\r\n", "\n"));
}

// --- Component -------------------------------------------------------------------------------

void MarkdownPreview::paint (juce::Graphics& g)
{
    g.fillAll (internalComponent.styleData.backgroundColour);
}

void MarkdownPreview::setViewOptions (int newFlags)
{
    // Keeps the low eight bits alone: 0x1ff becomes 0xff. Visibility is set before the layout
    // because resized() asks the tree whether it is visible.
    visibilityFlags = newFlags & 0xff;
    toc.setVisible ((visibilityFlags & tableOfContents) != 0);
    topbar.setVisible ((visibilityFlags & topbarShown) != 0);
    resized();
    // Setting bounds calls resized() on a child when its size changes, so the bar is laid out
    // explicitly for a change of flags alone.
    topbar.resized();
}

void MarkdownPreview::resized()
{
    // Each part is cut from what is left of the area, and the jmin guards keep a cut from
    // exceeding it. With bar and tree hidden, 800 x 600 leaves a viewport of 752 x 568 after the
    // margins.
    auto area = getLocalBounds();

    if ((visibilityFlags & topbarShown) != 0)
        topbar.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), topbarHeight)));

    if ((visibilityFlags & tableOfContents) != 0 && toc.isVisible())
    {
        auto width = toc.fixedWidth;

        // A fixed width of -1 means the column follows its widest entry but does not go below
        // defaultTreeWidth. The root item is null until the first asynchronous rebuild.
        if (width == -1)
            width = toc.rootItem != nullptr ? juce::jmax (defaultTreeWidth, toc.rootItem->getItemWidth()) : defaultTreeWidth;

        toc.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), juce::jmax (0, width))));
    }

    renderer.updateCreatedComponents();

    area.removeFromLeft (juce::jmin (area.getWidth(), 32));
    area.removeFromTop (juce::jmin (area.getHeight(), 16));
    area.removeFromRight (juce::jmin (area.getWidth(), 16));
    area.removeFromBottom (juce::jmin (area.getHeight(), 16));
    viewport.setBounds (area);

    // Room for the scroll bar is taken off whether or not it shows, so the text does not reflow
    // when it appears. A 600 wide viewport with a bar of 10 gives 590, unless maxPageWidth is
    // smaller.
    const auto pageWidth = juce::jmax (0, juce::jmin (viewport.getWidth() - viewport.getScrollBarThickness(), maxPageWidth));
    const auto height = pageWidth > 0 ? (int) std::ceil (renderer.getHeightForWidth ((float) pageWidth)) : 0;
    // A changed size runs the page component's resized(), which refreshes the layout and moves to
    // the anchor.
    internalComponent.setSize (pageWidth, juce::jmax (height, 0));
}

// Blocks until the menu closes and returns the chosen id, or 0 if it was dismissed. The look and
// feel is local, so it is taken off the caller's menu before it goes out of scope.
int MarkdownPreview::showPopupMenu (juce::PopupMenu& m)
{
    PopupLookAndFeel plaf;
    m.setLookAndFeel (&plaf);
    const auto result = m.show();
    m.setLookAndFeel (nullptr);
    return result;
}

// Receives clicks that land beside the page, such as in the margins; the page component has its
// own handler. Raw flag 0x80 goes back and 0x100 forward, and either one returns before the menu.
void MarkdownPreview::mouseDown (const juce::MouseEvent& e)
{
    currentSearchResults.reset();

    const auto flags = e.mods.getRawFlags();

    if ((flags & 0x80) != 0)
    {
        renderer.getUndoManager().undo();
        return;
    }

    if ((flags & 0x100) != 0)
    {
        renderer.getUndoManager().redo();
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        juce::PopupMenu m;
        addEditingTools (m);
        // Outside the page there is no section under the mouse, so the tools get the current link
        // as it is.
        const auto link = renderer.getCurrentLink();
        performEditingTool (showPopupMenu (m), link);
    }
}

bool MarkdownPreview::keyPressed (const juce::KeyPress& key)
{
    if (! key.getModifiers().isCtrlDown())
        return false;

    // Upper case makes the test independent of the case in which the key code arrives.
    const auto code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());

    if (code == 'C')
    {
        const auto text = renderer.getSelectedText();

        if (text.isNotEmpty())
            juce::SystemClipboard::copyTextToClipboard (text);

        // The shortcut counts as handled even with nothing selected; the clipboard then keeps its
        // content.
        return true;
    }

    if (code == 'F')
    {
        topbar.searchBar.showEditor();
        return true;
    }

    return false;
}

void MarkdownPreview::setNewText (const juce::String& markdownText, const juce::File& rootFolder)
{
    // Clicked links are resolved against this folder, so it is set before the text. The next
    // database rebuild replaces it with the holder's root.
    rootDirectory = rootFolder;
    internalComponent.setPageText (markdownText);
}

// --- Menus ---------------------------------------------------------------------------------------

void MarkdownPreview::addEditingTools (juce::PopupMenu& m) const
{
    m.addItem (copyLink, "Copy link");

    // The menu offers these while editing is on; performEditingTool does not check the mode
    // itself.
    if (editingEnabled)
    {
        m.addSectionHeader ("Editing Tools");
        m.addItem (editPageInNewTab, "Edit this page in new editor tab");
        m.addItem (createMarkdownLink, "Create markdown formatted link");
        m.addItem (showFile, "Show file");
        m.addItem (debugCurrentContent, "Debug current content");
    }
}

// Returns whether a tool ran. A dismissed menu passes 0, which falls to the default case and
// changes nothing.
bool MarkdownPreview::performEditingTool (int menuId, const MarkdownLink& link)
{
    switch (menuId)
    {
        case editPageInNewTab:
            editCurrentPage (link, false);
            return true;

        case createMarkdownLink:
            juce::SystemClipboard::copyTextToClipboard (link.toString (MarkdownLink::MarkdownLinkText));
            return true;

        case copyLink:
        {
            auto text = link.toString (MarkdownLink::UrlAndAnchor);

            // The extra text follows a colon: /page#part with the extra text x is copied as
            // /page#part:x.
            if (link.getExtraString().isNotEmpty())
                text << ":" << link.getExtraString();

            juce::SystemClipboard::copyTextToClipboard (text);
            return true;
        }

        case showFile:
        {
            if (link.getType() == MarkdownLink::EmptyLink)
                return false;

            // A link may name a folder or a page, so the folder is tried first and the markdown
            // file after it. If neither exists on disk the tool reports false.
            const auto folder = link.getDirectory (rootDirectory);

            if (folder != juce::File() && folder.isDirectory())
            {
                revealFile (folder);
                return true;
            }

            const auto file = link.getMarkdownFile (rootDirectory);

            if (file != juce::File() && file.existsAsFile())
            {
                revealFile (file);
                return true;
            }

            return false;
        }

        case debugCurrentContent:
            // The link is left empty because this mode works on the renderer's text and does not
            // look for a file.
            editCurrentPage ({}, true);
            return true;

        default:
            return false;
    }
}

// --- Editing -------------------------------------------------------------------------------------

void MarkdownPreview::setEditMode (bool shouldBeEnabled)
{
    // Asking for the present state must end here, or it would start another updater and call
    // editModeChanged again.
    if (shouldBeEnabled == editingEnabled)
        return;

    if (shouldBeEnabled && ! holder.databaseRootDirectoryExists())
    {
        if (! showYesNoWindow ("Setup documentation repository for editing",
                               "You haven't setup a folder for the ovra_documentation repository. Do you want to do this now?\n"
                               "If you want to edit this documentation, you have to clone the ovra_documentation repository and select the folder here.",
                               2))
        {
            // The mode has not changed, so the button is put back to match it.
            topbar.editButton.setToggleStateAndUpdateIcon (false);
            return;
        }

        const auto folder = chooseFolderWindow ("Select ovra_documentation repository folder", {}, "*");

        // A chosen folder counts as the repository root if it holds an ovra-modules subfolder;
        // otherwise the mode stays as it was.
        if (folder != juce::File() && ! folder.getChildFile ("ovra-modules").isDirectory())
        {
            showMessageWindow ("Invalid folder",
                               "The directory you specified isn't the repository root folder.\nPlease pull the latest state and select the root folder",
                               3);
            topbar.editButton.setToggleStateAndUpdateIcon (false);
            return;
        }

        // The holder keeps no settings store, so a valid folder is not stored and no success is
        // reported.
    }

    editingEnabled = shouldBeEnabled;
    topbar.editButton.setToggleStateAndUpdateIcon (editingEnabled);

    auto silent = true;

    // Turning editing on updates silently. Turning it off asks first: yes gives the updater its
    // dialog, and no still starts it, but silently.
    if (! shouldBeEnabled)
        silent = ! showYesNoWindow ("Update local cached documentation",
                                    "Do you want to update the local cached documentation from your edited files", 2);

    if (startUpdater)
        startUpdater (editingEnabled, silent);

    // Told last, when the flag and the button already show the new mode.
    if (editModeChanged)
        editModeChanged (editingEnabled);
}

void MarkdownPreview::openInCurrentViewer (ControlledObject* owner, const MarkdownLink& link)
{
    // Without an owner or a main controller the call does nothing, and likewise when the current
    // viewer is of another type.
    auto* mc = owner != nullptr ? owner->getMainController() : nullptr;

    if (mc == nullptr)
        return;

    if (auto* viewer = dynamic_cast<MarkdownPreview*> (mc->getCurrentDocumentationViewer()))
        viewer->getRenderer().openLink (link);
}

// Climbs from the tile that holds this viewer to the root tile and takes the first editor panel
// found below it. Returns null when the viewer sits in no tile or the layout has no editor, so
// callers must check.
MarkdownEditorTarget* MarkdownPreview::findEditorInLayout() const
{
    auto* tile = findParentComponentOfClass<FloatingTile>();
    auto* root = tile != nullptr ? tile->getRootFloatingTile() : nullptr;

    if (root == nullptr)
        return nullptr;

    FloatingTile::Iterator<MarkdownEditorTarget> it (root);
    return it.getNextPanel();
}

void MarkdownPreview::editCurrentPage (const MarkdownLink& link, bool useCurrentText)
{
    // With the current text the link is ignored and no file is touched.
    if (useCurrentText)
    {
        if (auto* editor = findEditorInLayout())
        {
            editor->setPreview (this);
            editor->loadText (renderer.getCurrentText());
        }

        return;
    }

    juce::File file;

    for (int i = 0; i < renderer.getNumLinkResolvers(); ++i)
        juce::ignoreUnused (renderer.getLinkResolver (i)); // no resolver kind here knows a file path

    file = link.getMarkdownFile (rootDirectory);

    // An empty file means the url leaves the root: nothing may be created for it.
    if (file != juce::File() && ! file.existsAsFile() && ! file.isDirectory())
    {
        if (! showYesNoWindow ("No file found", "Do you want to create the file " + file.getFullPathName(), 2))
            return;

        // The parent folder is made first, since the new page may lie in a folder that does not
        // exist yet. From here on, file is whatever the template step returned.
        file.getParentDirectory().createDirectory();
        file = createDocumentFromTemplate (file.getParentDirectory(), file.getFileNameWithoutExtension(),
                                           "Please enter a brief description.");
    }

    // Catches a link without a file, a path that is a folder, and a creation that left no file
    // behind.
    if (file == juce::File() || ! file.existsAsFile())
    {
        showMessageWindow ("File not found",
                           "The file for the URL " + link.toString (MarkdownLink::FullText) + " + wasn't found.", 0);
        return;
    }

    // Without an editor panel in the layout the file is found (or made) and nothing opens.
    if (auto* editor = findEditorInLayout())
    {
        editor->setPreview (this);
        editor->loadFile (file);
    }
}

// --- Page component -------------------------------------------------------------------------------

MarkdownPreview::InternalComponent::InternalComponent (MarkdownPreview& p)
    : parent (p), renderer (&p.renderer)
{
}

MarkdownPreview::InternalComponent::~InternalComponent() = default;

// The order matters: style and listener are set before the text so the parse can report here, and
// the resolvers are cloned into the renderer before the explicit parse that may need them.
void MarkdownPreview::InternalComponent::setPageText (const juce::String& markdownText)
{
    searchHighlight = {};
    renderer->setStyleData (styleData);
    renderer->addListener (this);
    renderer->setNewText (markdownText);
    parent.cloneResolversInto (*renderer);
    renderer->parse();

    if (getWidth() > 0)
        renderer->getHeightForWidth ((float) getWidth(), true);

    // The message is empty after a successful parse, and paint() then draws the page instead of an
    // error.
    errorMessage = renderer->getParseResult().getErrorMessage();
    scrollToPosition (0.0f);
    repaint();
}

void MarkdownPreview::InternalComponent::markdownWasParsed (const juce::Result& result)
{
    // Hides the whole page area while the documentation cache is missing. resolversUpdated() reads
    // this state to decide whether to load the page again.
    parent.viewport.setVisible (! parent.holder.isCacheMissing());

    // Before the first layout the width is 0 and no height can be worked out; resized() of the
    // viewer does it later.
    if (getWidth() > 0)
    {
        if (result.failed())
        {
            errorMessage = result.getErrorMessage();
        }
        else
        {
            // Highlight and selection are rectangles in the old page's coordinates, so they would
            // mark the wrong place on the new one.
            errorMessage = {};
            searchHighlight = {};
            selectionArea = {};
            parent.toc.selectPage (renderer->getCurrentLink());

            const auto height = renderer->getHeightForWidth ((float) getWidth());
            renderer->setTargetComponent (this);
            // The width stays and the height follows the text, rounded up so the last line is not
            // cut.
            setSize (getWidth(), juce::jmax (0, (int) std::ceil (height)));
            renderer->updateCreatedComponents();

            // A link with an anchor is left to navigateToAnchor(); going to the top here would
            // undo that jump.
            if (renderer->getCurrentLink().toString (MarkdownLink::AnchorWithHash).isEmpty())
                scrollToPosition (0.0f);
        }
    }

    repaint();
}

void MarkdownPreview::InternalComponent::scrollToPosition (float y)
{
    // The fraction is dropped and negative values become 0: 12.7 scrolls to 12 and -5 to 0.
    // Outside a viewport nothing happens.
    if (auto* vp = findParentComponentOfClass<juce::Viewport>())
        vp->setViewPosition (vp->getViewPositionX(), juce::jmax (0, (int) y));
}

void MarkdownPreview::InternalComponent::paint (juce::Graphics& g)
{
    g.fillAll (styleData.backgroundColour);

    if (errorMessage.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (14.0f));
        g.drawText (errorMessage, getLocalBounds(), juce::Justification::centred);
        return;
    }

    auto visible = getLocalBounds();

    // Passes the visible part along with the full bounds, so the renderer can tell which part of a
    // long page is on screen.
    if (auto* vp = findParentComponentOfClass<juce::Viewport>())
        visible = vp->getViewArea();

    renderer->draw (g, getLocalBounds().toFloat(), visible);

    if (! selectionArea.isEmpty())
    {
        // Drawn over the text, hence the low alpha: 0x33 is 51 of 255, or 20 percent.
        g.setColour (styleData.headlineColour.withAlpha ((juce::uint8) 0x33));
        g.fillRect (selectionArea);
    }

    if (! searchHighlight.isEmpty())
    {
        g.setColour (juce::Colour (0xffff0000));
        g.drawRect (searchHighlight, 2.0f);
    }
}

void MarkdownPreview::InternalComponent::resized()
{
    // Anchor positions depend on the line breaks of the new width, so the layout is refreshed
    // before the jump.
    renderer->updateCreatedComponents();
    renderer->refreshLayout();
    renderer->navigateToAnchor();
}

void MarkdownPreview::InternalComponent::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (selectMode ? juce::MouseCursor::IBeamCursor : juce::MouseCursor::DraggingHandCursor);
}

void MarkdownPreview::InternalComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void MarkdownPreview::InternalComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto span = renderer->getLinkAt (e.getPosition(), getLocalBounds().toFloat());

    if (span.valid)
    {
        // A link without a tooltip of its own shows its URL and anchor.
        setTooltip (span.tooltip.isNotEmpty() ? span.tooltip : span.url.toString (MarkdownLink::UrlAndAnchor));
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
    else
    {
        setTooltip ({});
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void MarkdownPreview::InternalComponent::mouseDown (const juce::MouseEvent& e)
{
    parent.closeSearchResults();

    const auto flags = e.mods.getRawFlags();
    auto& history = renderer->getUndoManager();

    if ((flags & 0x80) != 0)
    {
        history.undo();
        return;
    }

    if ((flags & 0x100) != 0)
    {
        history.redo();
        return;
    }

    if (selectMode)
    {
        // Both corners are the mouse position, which gives an empty rectangle whose position is
        // the fixed corner for mouseDrag(). The previous selection is cleared here and in the
        // renderer.
        clickArea = { e.position, e.position };
        selectionArea = {};
        renderer->updateSelection ({});
    }

    if (e.mods.isRightButtonDown())
    {
        juce::PopupMenu m;
        // Ids 1 and 2 share this menu with the editing tools, so no tool may use them, nor 0,
        // which means dismissed.
        m.addItem (1, "Back", history.canUndo());
        m.addItem (2, "Forward", history.canRedo());
        parent.addEditingTools (m);

        const auto result = parent.showPopupMenu (m);

        if (result == 1)
        {
            history.undo();
            repaint();
        }
        else if (result == 2)
        {
            history.redo();
            repaint();
        }
        else if (result != 0)
        {
            // The link gets the anchor of the section under the mouse, so a copied link leads to
            // that section and not just to the page.
            const auto link = renderer->getCurrentLink().withAnchor (renderer->getAnchorForY (e.getPosition().y));
            parent.performEditingTool (result, link);
        }
    }
}

void MarkdownPreview::InternalComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! selectMode)
        return;

    // Built from two corner points, so dragging up or left works too: from (50, 80) to (20, 30)
    // gives x 20, y 30, width 30, height 50.
    selectionArea = juce::Rectangle<float> (clickArea.getPosition(), e.position);
    renderer->updateSelection (selectionArea);
    repaint();
}

void MarkdownPreview::InternalComponent::mouseUp (const juce::MouseEvent& e)
{
    // Removes the drawn rectangle alone. The renderer keeps the selection it was last given, and
    // Ctrl+C reads it from there.
    selectionArea = {};

    // On release the modifiers still include the button that was let go. A drag that ends on a
    // link does not open it.
    if (e.mods.isLeftButtonDown() && ! e.mouseWasDraggedSinceMouseDown())
    {
        const auto span = renderer->getLinkAt (e.getPosition(), getLocalBounds().toFloat());

        if (span.valid)
            renderer->openLink (MarkdownLink (parent.rootDirectory, span.url.toString (MarkdownLink::FullText)));
    }

    repaint();
}

void MarkdownPreview::InternalComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isCtrlDown())
    {
        // The base class hands the event on to the parent, which lets the viewport scroll.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    const auto step = wheel.deltaY > 0.0f ? 1.0f : -1.0f;
    // The amount of the wheel movement is ignored: each event changes the size by 1 within the two
    // limits. The size stays in styleData, so later page texts keep the zoom.
    styleData.fontSize = juce::jlimit (minWheelFontSize, maxWheelFontSize, styleData.fontSize + step);
    renderer->setStyleData (styleData);
}

// --- Viewport --------------------------------------------------------------------------------------

void MarkdownPreview::CustomViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    // The section at the top edge of the visible area becomes the tree's selection. The base class
    // is called afterwards, as it stores the area and tells the listeners.
    parent.toc.setCurrentAnchor (parent.renderer.getAnchorForY (newVisibleArea.getY()));
    ViewportWithScrollCallback::visibleAreaChanged (newVisibleArea);
}
} // namespace ovra
