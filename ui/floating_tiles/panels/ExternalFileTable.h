#pragma once

#include "docs/markdown/MarkdownParser.h"
#include "expansions/ExpansionHandler.h"
#include "pools/SharedPool.h"
#include "ui/buttons/OvraShapeButton.h"
#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/floating_tiles/panels/PoolPreviews.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
class MarkdownSheet;

/** A panel that lists the entries of one shared pool (audio files, images, sample maps or MIDI
    files): the reference, the size and the reference count of every entry, with the pool's
    statistics above. A right click on a row offers its property sheet, its file in the file
    manager, a reload of it and a load of every file of the pool's folder; a row drags as its pool
    reference with a preview picture; a double click writes the reference into the code editor that
    had the focus last.

    The table follows the pool of the current expansion, or the main controller's own pool when
    there is none, and refreshes itself from the pool's notifications. It holds the pool weakly:
    once the pool is gone it shows no rows and does nothing. Message thread only. */
template <class T>
class ExternalFileTableBase : public juce::Component,
                              public FloatingTileContent,
                              public juce::TableListBoxModel,
                              public PoolBase::Listener,
                              public juce::DragAndDropContainer,
                              public juce::Button::Listener,
                              public ExpansionHandler::Listener
{
public:
    using Pool = SharedPoolBase<T>;
    using Entry = PoolEntry<T>;

    /** The menu items of a row, by their ids. */
    enum MenuItem
    {
        propertiesItem = 1,
        revealItem = 2,
        loadAllItem = 3,
        reloadItem = 4
    };

    enum ColumnId
    {
        fileNameColumn = 1,
        sizeColumn,
        referencesColumn
    };

    /** The list, whose drag image is the preview of the first dragged row. */
    class CustomSnapshotTableListBox : public juce::TableListBox
    {
    public:
        explicit CustomSnapshotTableListBox (ExternalFileTableBase& owner);
        juce::ScaledImage createSnapshotOfRows (const juce::SparseSet<int>& rows, int& imageX, int& imageY) override;

    private:
        ExternalFileTableBase& table;
    };

    /** The property sheet of one entry: its file, reference, hash code, metadata and preview, as
        markdown. It holds the entry weakly and may outlive it (then it is empty). */
    class PreviewComponent : public juce::Component
    {
    public:
        /** The entry's preview picture for any image link of the sheet. */
        class TypedImageProvider : public MarkdownParser::ImageProvider
        {
        public:
            TypedImageProvider (MarkdownParser* parentToUse, juce::WeakReference<Entry> entryToShow);

            int getPriority() const override { return 2; }
            juce::Image getImage (const MarkdownLink& link, float width) override;
            MarkdownParser::ImageProvider* clone (MarkdownParser* newParent) const override;
            juce::Identifier getId() const override;

        private:
            juce::WeakReference<Entry> entry;
        };

        explicit PreviewComponent (juce::WeakReference<Entry> entryToShow);
        ~PreviewComponent() override;

        void paint (juce::Graphics& g) override;

        /** The markdown of the sheet; empty when the entry is gone. */
        static juce::String createMarkdownText (const Entry* e);

        const juce::String& getMarkdownText() const noexcept { return text; }

    private:
        juce::WeakReference<Entry> entry;
        juce::String text;
        std::unique_ptr<MarkdownSheet> sheet;
    };

    explicit ExternalFileTableBase (FloatingTile* parent);
    ~ExternalFileTableBase() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override { return getPanelId(); }

    /** The picture of an entry at a width (the preview the pool type draws). */
    static juce::Image createPreview (const typename Pool::Handle& entry, int width);

    // TableListBoxModel
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent& e) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& currentlySelectedRows) override;

    // Component
    void paint (juce::Graphics& g) override;
    void resized() override;

    // PoolBase::Listener
    void entryAdded() override { refreshContent(); }
    void entryRemoved() override { refreshContent(); }
    void entryChanged (PoolReference) override { refreshContent(); }
    void entryReloaded (PoolReference) override {}

    // ExpansionHandler::Listener
    void expansionListChanged (Expansion* e) override { currentExpansionChanged (e); }
    void currentExpansionChanged (Expansion*) override { rebindToCurrentPool(); }
    void expansionLogMessage (const juce::String&, bool) override {}

    // Button::Listener: the buttons have no action yet.
    void buttonClicked (juce::Button*) override {}

    /** Listens to the pool of the current expansion, or to the main pool without one. */
    void rebindToCurrentPool();

    /** Runs a menu item for a row, as the row's menu does (tests call it directly too). */
    void performMenuAction (int itemId, int rowNumber);

    /** The menu of a row (the texts and ids of the items). */
    juce::PopupMenu createRowMenu();

    Pool* getPool() const noexcept { return pool.get(); }
    juce::TableListBox& getTable() noexcept { return table; }
    juce::Button& getPreviewButton() noexcept { return previewButton; }
    juce::Button& getReloadButton() noexcept { return reloadButton; }
    int getLastSelectedRow() const noexcept { return lastSelectedRow; }

    /** The property sheet of the last "Properties" (null before, or once it was closed). */
    juce::Component* getLastPropertySheet() const noexcept { return lastSheet.getComponent(); }

private:
    /** The enclosing tile's width, height and top inset for the panel's own drawing. */
    struct TileArea
    {
        int w = 0, h = 0, top = 0;
    };

    TileArea getTileArea() const;

    /** The statistics' colour: white at alpha over a dark tile, black over a light one. */
    juce::Colour getTextColour (juce::uint8 alpha) const;
    void refreshContent();
    ExpansionHandler* getExpansionHandler() const;

    juce::WeakReference<Pool> pool;
    PopupLookAndFeel popupLook;
    CustomSnapshotTableListBox table { *this };
    PoolTableHelpers::Factory factory;
    OvraShapeButton reloadButton { "Reload", this, factory };
    OvraShapeButton previewButton { "Preview", this, factory };
    juce::Font font;
    int lastSelectedRow = -1;
    std::unique_ptr<TableHeaderLookAndFeel> headerLook;
    juce::Component::SafePointer<juce::Component> lastSheet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalFileTableBase)
};

using AudioFilePoolTable = ExternalFileTableBase<juce::AudioBuffer<float>>;
using ImagePoolTable = ExternalFileTableBase<juce::Image>;
using SampleMapPoolTable = ExternalFileTableBase<juce::ValueTree>;
using MidiFilePoolTable = ExternalFileTableBase<SharedMidiFile>;

extern template class ExternalFileTableBase<juce::AudioBuffer<float>>;
extern template class ExternalFileTableBase<juce::Image>;
extern template class ExternalFileTableBase<juce::ValueTree>;
extern template class ExternalFileTableBase<SharedMidiFile>;
} // namespace ovra
