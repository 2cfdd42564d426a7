/*
 * Turns a tile's JSON into settings and a style, and builds a documentation viewer from them.
 * Reading the first JSON leads to initPanel, which finds a holder, builds the viewer over it,
 * passes on the settings and opens the start page. The viewer calls back when its edit mode
 * changes, and the panel then changes the title and shows or hides tiles beside it. Showing the
 * panel hands the update address to a receiver or to the project's holder. Until a viewer exists,
 * the resize and visibility handlers do nothing.
 */
#include "ui/floating_tiles/panels/MarkdownPreviewPanel.h"

#include "docs/browser/ProjectDocDatabaseHolder.h"
#include "docs/viewer/MarkdownPreview.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTileContainer.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/OutsideText.h"

#include <cmath>
#include <limits>

namespace ovra
{
namespace
{
// The function-local static is built on first use, so a source can be set at any time, even during
// static initialisation.
MarkdownPreviewPanel::HolderSource& holderSource()
{
    static MarkdownPreviewPanel::HolderSource source;
    return source;
}
} // namespace

// An empty function brings back the main controller's holder, because initPanel tests the source
// before it calls it. Viewers already built keep their holder.
void MarkdownPreviewPanel::setHolderSource (HolderSource source)
{
    holderSource() = std::move (source);
}

MarkdownPreviewPanel::MarkdownPreviewPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    // The first two hex digits are alpha: the default background is fully transparent, the other
    // four colours are opaque.
    setDefaultPanelColour (bgColour, juce::Colour (0x00000000u));
    setDefaultPanelColour (textColour, juce::Colour (0xffffffffu));
    setDefaultPanelColour (itemColour1, juce::Colour (0xff90ffb1u));
    setDefaultPanelColour (itemColour2, juce::Colour (0xff708090u));
    setDefaultPanelColour (itemColour3, juce::Colour (0xff222222u));
}

MarkdownPreviewPanel::~MarkdownPreviewPanel()
{
    // The viewer goes first: its hook points back at this panel.
    viewer.reset();
}

juce::Identifier MarkdownPreviewPanel::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case ShowToc: return "ShowToc";
        case ShowSearch: return "ShowSearch";
        case ShowBack: return "ShowBack";
        case BoldFontName: return "BoldFontName";
        case FixTocWidth: return "FixTocWidth";
        case StartURL: return "StartURL";
        case ServerUpdateURL: return "ServerUpdateURL";
        // The panel's own keys start at numPanelProperties, so a smaller index belongs to the base
        // class, and an index past the last key gives a null Identifier.
        default: return index < numPanelProperties ? FloatingTileContent::getDefaultablePropertyId (index) : juce::Identifier();
    }
}

juce::var MarkdownPreviewPanel::getDefaultProperty (int index) const
{
    switch (index)
    {
        case ShowToc: return true;
        case ShowSearch: return true;
        case ShowBack: return true;
        case BoldFontName: return juce::String();
        case FixTocWidth: return -1;
        case StartURL: return "/";
        case ServerUpdateURL: return juce::String();
        default: return index < numPanelProperties ? FloatingTileContent::getDefaultProperty (index) : juce::var();
    }
}

juce::var MarkdownPreviewPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    // No default is handed over: every key is written, also at its default.
    storePropertyInObject (object, ShowBack, showBack);
    storePropertyInObject (object, ShowSearch, showSearch);
    storePropertyInObject (object, ShowToc, showToc);
    storePropertyInObject (object, BoldFontName, boldFontName);
    storePropertyInObject (object, FixTocWidth, fixedTocWidth);
    storePropertyInObject (object, StartURL, startURL);
    storePropertyInObject (object, ServerUpdateURL, serverUpdateURL);
    return object;
}

void MarkdownPreviewPanel::fromDynamicObject (const juce::var& object)
{
    // The panel keys are read first, since the font and colours taken below come from them.
    FloatingTileContent::fromDynamicObject (object);

    serverUpdateURL = getPropertyWithDefault (object, ServerUpdateURL).toString();
    showSearch = (bool) getPropertyWithDefault (object, ShowSearch);
    showBack = (bool) getPropertyWithDefault (object, ShowBack);
    showToc = (bool) getPropertyWithDefault (object, ShowToc);
    startURL = getPropertyWithDefault (object, StartURL).toString();
    boldFontName = getPropertyWithDefault (object, BoldFontName).toString();

    styleData.font = getFont();
    // The size follows the font's height, and the special bold font is requested at this same size
    // so that both match.
    styleData.fontSize = styleData.font.getHeight();

    if (boldFontName.isNotEmpty())
    {
        styleData.useSpecialBoldFont = true;

        if (auto* mc = getMainController())
            styleData.boldFont = mc->getFontFromString (boldFontName, styleData.fontSize);
    }

    styleData.backgroundColour = getPanelColour (bgColour);
    styleData.textColour = getPanelColour (textColour);
    styleData.headlineColour = getPanelColour (itemColour1);
    styleData.linkColour = getPanelColour (itemColour2);

    // A width that cannot become an int at all (NaN, infinity, beyond the range) is refused where
    // it enters; any whole width goes on, -1 asking for the viewer's own rule.
    const auto width = getPropertyWithDefault (object, FixTocWidth);
    const auto asNumber = width.isString() ? OutsideText::toDouble (width.toString()) : (double) width;

    // The range is tested on the double, because casting a double outside the int range is
    // undefined. A width of 3e9 is refused and the earlier one stays, while 250.7 passes and is
    // stored as 250.
    if (std::isfinite (asNumber) && asNumber >= (double) std::numeric_limits<int>::min()
        && asNumber <= (double) std::numeric_limits<int>::max())
        fixedTocWidth = (int) width;
    else
        reportToConsole ("MarkdownPanel: FixTocWidth " + describeValue (width) + " is no width, " + juce::String (fixedTocWidth) + " kept");

    // This has to follow the reading of all settings, as initPanel copies them into the viewer. If
    // no holder was found, viewer is still null and the next JSON tries again.
    if (viewer == nullptr)
        initPanel();

    repaint();
}

void MarkdownPreviewPanel::initPanel()
{
    auto* mc = getMainController();
    MarkdownDatabaseHolder* holder = nullptr;

    // A source that is set decides alone: when it answers null, the main controller's holder is
    // not tried.
    if (holderSource())
        holder = holderSource() (mc);
    else if (mc != nullptr)
        holder = mc->getProjectDocHolder();

    if (holder == nullptr)
    {
        reportToConsole ("MarkdownPanel: no documentation to show");
        return;
    }

    viewer = std::make_unique<MarkdownPreview> (*holder);
    addAndMakeVisible (*viewer);

    // Options, contents width, colours and style go in before the link is opened, so the first
    // page already appears with them.
    viewer->setViewOptions (getViewOptions());
    viewer->toc.fixedWidth = fixedTocWidth;
    viewer->toc.bgColour = getTocBackgroundColour();
    viewer->toc.tree.setColour (juce::TreeView::backgroundColourId, getTocBackgroundColour());
    viewer->getRenderer().setStyleData (styleData);
    viewer->internalComponent.styleData = styleData;

    // The lambda captures this panel by raw pointer, so the viewer must never outlive it.
    viewer->editModeChanged = [this] (bool editing) { editModeChanged (editing); };

    if (mc != nullptr)
        mc->setCurrentDocumentationViewer (viewer.get());

    // The rebuild comes first so that the start page is opened on a fresh database.
    holder->rebuildDatabase();
    viewer->getRenderer().openLink (MarkdownLink (holder->getDatabaseRootDirectory(), startURL));

    // The panel may have been shown and sized while there was no viewer, when both handlers did
    // nothing, so they are run by hand here.
    visibilityChanged();
    resized();
}

void MarkdownPreviewPanel::resized()
{
    if (viewer != nullptr)
        viewer->setBounds (getViewerArea());
}

void MarkdownPreviewPanel::editModeChanged (bool editing)
{
    auto* tile = getParentShell();

    if (tile == nullptr)
        return;

    setRuntimeTitle (MarkdownPreview::getTileTitle (editing));

    if (auto* container = tile->getOwningContainer())
    {
        // The limit covers a container with fewer than two tiles. The flags are all set before the
        // single layout refresh below.
        for (int i = 0; i < juce::jmin (2, container->getNumComponents()); ++i)
            container->getComponent (i)->getLayoutData().setVisibleInLayout (editing);

        tile->refreshRootLayout();
    }
}

void MarkdownPreviewPanel::paint (juce::Graphics& g)
{
    g.fillAll (getPanelColour (bgColour));
}

void MarkdownPreviewPanel::visibilityChanged()
{
    // The callback also comes when the panel is hidden, hence the test. isVisible() is the panel's
    // own flag and does not tell whether its parents are showing.
    if (viewer != nullptr && isVisible())
        handOverUpdateAddress();
}

bool MarkdownPreviewPanel::handOverUpdateAddress()
{
    if (! juce::URL::isProbablyAWebsiteURL (serverUpdateURL))
        return false;

    // A receiver takes precedence even when the viewer shows the project's documentation, and it
    // gets the plain text where the holder gets a juce::URL.
    if (updateReceiver != nullptr)
    {
        updateReceiver->setServerUpdateURL (serverUpdateURL);
        return true;
    }

    // Only the project's own documentation refreshes from a server; another holder has its pages.
    auto* project = viewer != nullptr ? dynamic_cast<ProjectDocDatabaseHolder*> (&viewer->getHolder()) : nullptr;

    if (project == nullptr)
        return false;

    project->setServerUpdateURL (juce::URL (serverUpdateURL));
    return true;
}

int MarkdownPreviewPanel::getViewOptions (bool search, bool back, bool toc) noexcept
{
    int options = AlwaysOn;

    // Search and back navigation sit in the top bar, so either one switches it on. Search alone
    // gives 0x08 + 0x80 + 0x04 = 0x8c; the table of contents alone gives 0x48, without a bar.
    if (search || back)
        options |= TopBar;
    if (search)
        options |= Search;
    if (back)
        options |= BackNavigation;
    if (toc)
        options |= TableOfContents;

    return options;
}

juce::Rectangle<int> MarkdownPreviewPanel::getViewerArea (int tileWidth, int tileHeight, int foldState) noexcept
{
    const int w = juce::jmax (0, tileWidth), h = juce::jmax (0, tileHeight);

    if (foldState > 0)
        return {};

    // An unfolded tile of 400 by 300 gives the viewer 400 by 284 from y 16. A tile lower than the
    // title bar gives height 0, not a negative one.
    if (foldState == 0)
        return { 0, titleBarHeight, w, juce::jmax (0, h - titleBarHeight) };

    return { 0, 0, w, h };
}

juce::Rectangle<int> MarkdownPreviewPanel::getViewerArea() const
{
    // The size is the tile's, not this panel's, so the title bar offset is counted from the tile's
    // top edge.
    auto* tile = getParentShell();
    return tile != nullptr ? getViewerArea (tile->getWidth(), tile->getHeight(), tile->getLayoutData().getFoldState()) : juce::Rectangle<int>();
}
} // namespace ovra
