#pragma once

#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/markdown/MarkdownLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ovra
{
class MarkdownDatabaseHolder;
class MarkdownPreview;

/** "MarkdownPanel": the project's documentation in a viewer with optional search, back navigation
    and table of contents, opened at "StartURL"; "ServerUpdateURL" names the server the project's
    documentation caches are refreshed from, handed on each time the panel is shown.

    The viewer is built once, on the first JSON, over the documentation holder that the holder
    source answers; later JSON changes the panel's settings but not that viewer. The viewer becomes
    the main controller's current documentation viewer. Owned by its tile; message thread only. */
class MarkdownPreviewPanel : public juce::Component,
                             public FloatingTileContent
{
public:
    enum MarkdownPropertyId
    {
        ShowToc = numPanelProperties,
        ShowSearch,
        ShowBack,
        BoldFontName,
        FixTocWidth,
        StartURL,
        ServerUpdateURL,
        numMarkdownProperties
    };

    /** The viewer's option bits. */
    enum ViewOption
    {
        BackNavigation = 0x02,
        Search = 0x04,
        AlwaysOn = 0x08,
        TableOfContents = 0x40,
        TopBar = 0x80
    };

    /** The height of a foldable tile's title bar, which the viewer leaves free. */
    static constexpr int titleBarHeight = 16;

    /** What receives the update address: the project documentation holder the viewer shows. It
        stores an address that differs from its own and starts a refresh from it. */
    struct UpdateAddressReceiver
    {
        virtual ~UpdateAddressReceiver() = default;
        virtual void setServerUpdateURL (const juce::String& url) = 0;
    };

    explicit MarkdownPreviewPanel (FloatingTile* parent);
    ~MarkdownPreviewPanel() override;

    static juce::Identifier getPanelId() { return "MarkdownPanel"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    /** The panel keys, then "ShowBack", "ShowSearch", "ShowToc", "BoldFontName", "FixTocWidth",
        "StartURL" and "ServerUpdateURL", each always. */
    juce::var toDynamicObject() const override;

    /** Reads the panel keys and the seven own ones and rebuilds the style from the panel font and
        colours; an empty "BoldFontName" leaves the bold font as it was. */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override { return numMarkdownProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    void paint (juce::Graphics& g) override;

    /** The viewer takes getViewerArea(). */
    void resized() override;

    /** Hands the update address to the receiver while the panel is visible. */
    void visibilityChanged() override;

    /** A receiver that takes the update address in place of the viewer's project documentation
        holder (null: the holder, when the viewer shows the project's documentation). It must
        outlive the panel or be reset first. */
    void setUpdateAddressReceiver (UpdateAddressReceiver* r) noexcept { updateReceiver = r; }

    /** Gives the address to the receiver, else to the viewer's project documentation holder, when
        the address passes the website test (an empty text or a plain phrase does not). True when
        it was handed on. */
    bool handOverUpdateAddress();

    /** Where the viewer's documentation holder comes from: answers the holder for the panel's main
        controller (which may be null), or null when there is none, and the holder must outlive
        every viewer built over it. One source for the process; without one the main controller's
        project documentation is shown. When there is no holder no viewer is built and the console
        says so. */
    using HolderSource = std::function<MarkdownDatabaseHolder* (MainController*)>;
    static void setHolderSource (HolderSource source);

    /** The viewer, or null before the first JSON (or without a holder). */
    MarkdownPreview* getViewer() const noexcept { return viewer.get(); }

    /** What the viewer's edit-mode switch does to the tile: titled "Preview" while editing and
        "OVRA Documentation" otherwise; the first two tiles of the tile's container are shown while
        editing and hidden otherwise, and the root layout is refreshed. */
    void editModeChanged (bool editing);

    /** The option bits for the three show flags: the top bar only with search or back navigation. */
    static int getViewOptions (bool showSearch, bool showBack, bool showToc) noexcept;
    int getViewOptions() const noexcept { return getViewOptions (showSearch, showBack, showToc); }

    /** The viewer's area in a tile of that size and fold state ("Folded": -1 cannot fold, 0
        unfolded, above 0 folded): all of it, all of it below the title bar, or nothing. */
    static juce::Rectangle<int> getViewerArea (int tileWidth, int tileHeight, int foldState) noexcept;

    /** The viewer's area in the parent tile now (empty without a tile). */
    juce::Rectangle<int> getViewerArea() const;

    const MarkdownLayout::StyleData& getStyleData() const noexcept { return styleData; }
    bool isShowingSearch() const noexcept { return showSearch; }
    bool isShowingBack() const noexcept { return showBack; }
    bool isShowingToc() const noexcept { return showToc; }
    int getFixedTocWidth() const noexcept { return fixedTocWidth; }
    const juce::String& getBoldFontName() const noexcept { return boldFontName; }
    const juce::String& getStartURL() const noexcept { return startURL; }
    const juce::String& getServerUpdateURL() const noexcept { return serverUpdateURL; }
    const juce::String& getFurtherText() const noexcept { return furtherText; }

    /** The table of contents' background ("itemColour3"). */
    juce::Colour getTocBackgroundColour() const { return getPanelColour (itemColour3); }

private:
    bool showSearch = true;
    bool showBack = true;
    bool showToc = true;
    int fixedTocWidth = -1;
    juce::String boldFontName;
    MarkdownLayout::StyleData styleData;
    juce::String startURL;
    juce::String serverUpdateURL;

    // A third text beside the two addresses, empty from construction on: nothing reads it yet and
    // it is never written to the layout, so it stays empty rather than taking a meaning here.
    juce::String furtherText;

    std::unique_ptr<MarkdownPreview> viewer;

    UpdateAddressReceiver* updateReceiver = nullptr;

    /** Builds the viewer over the holder with the settings read so far. */
    void initPanel();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownPreviewPanel)
};
} // namespace ovra
