/*
 * Lists the entries loaded in one kind of pool as a table, with a menu, a property sheet, dragging
 * and insertion into a code editor for its rows. The code is a template over the pool's data type;
 * PoolTableType supplies the panel id and preview of each type. rebindToCurrentPool chooses the
 * pool of the current expansion, or the main one, and moves the listener along. After that the
 * table model reads the pool afresh on each call by row number, so a pool that has gone simply
 * gives no rows. getTileArea gives paint and resized the same area to lay out the statistics line,
 * the buttons and the table.
 */
#include "ui/floating_tiles/panels/ExternalFileTable.h"
#include "ui/floating_tiles/panels/PopupMarkdown.h"

#include "pools/MissingImage.h"
#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/panels/MarkdownSheet.h"
#include "ui/menus/PopupMenus.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace ovra
{
namespace
{
// createSnapshotOfRows also hands these two back as the image's offset.
constexpr int dragImageWidth = 256;
constexpr int dragImageHeight = 128;
constexpr int sheetWidth = 256;
// What a line of the sheet holds of a path (the sheet draws 236 pixels wide at 14 pixels).
constexpr int pathCharactersPerLine = 24;

// Left undefined on purpose of the lookup: a data type without a specialisation below does not
// compile.
template <class T>
struct PoolTableType;

template <>
struct PoolTableType<juce::AudioBuffer<float>>
{
    // Serves both as the panel's identifier and as menu text, as in "Load all AudioFilePool into
    // pool".
    static constexpr const char* id = "AudioFilePool";
    static juce::Image preview (const AudioSampleBufferPool::Handle& h, int w) { return createAudioFilePreviewImage (h, (float) w); }
};

template <>
struct PoolTableType<juce::Image>
{
    static constexpr const char* id = "ImagePool";
    static juce::Image preview (const ImagePool::Handle& h, int w) { return createImagePreviewImage (h, (float) w); }
};

// A ValueTree as pool data stands for a sample map in this table.
template <>
struct PoolTableType<juce::ValueTree>
{
    static constexpr const char* id = "SampleMapPool";
    static juce::Image preview (const SampleMapPool::Handle& h, int w) { return createSampleMapPreviewImage (h, (float) w); }
};

template <>
struct PoolTableType<SharedMidiFile>
{
    static constexpr const char* id = "MidiFilePool";
    static juce::Image preview (const MidiFilePool::Handle& h, int w) { return createMidiFilePreviewImage (h, (float) w); }
};
} // namespace

// ------------------------------------------------------------------------------------- list box

template <class T>
ExternalFileTableBase<T>::CustomSnapshotTableListBox::CustomSnapshotTableListBox (ExternalFileTableBase& owner)
    : table (owner)
{
}

// Replaces the list's usual picture of the dragged rows with a preview of the first one, the same
// row getDragSourceDescription describes.
template <class T>
juce::ScaledImage ExternalFileTableBase<T>::CustomSnapshotTableListBox::createSnapshotOfRows (const juce::SparseSet<int>& rows, int& imageX, int& imageY)
{
    imageX = dragImageWidth;
    imageY = dragImageHeight;

    auto* p = table.getPool();
    const auto row = rows.isEmpty() ? 0 : rows[0];
    // Without a pool the reference stays default-constructed. The use of p below relies on such a
    // reference being invalid.
    const auto ref = p != nullptr ? p->getReference (row) : PoolReference();

    if (ref.isValid())
        return juce::ScaledImage (createPreview (p->getWeakHandle (ref), dragImageWidth));

    return juce::ScaledImage (createMissingImage (dragImageWidth, dragImageHeight));
}

// ------------------------------------------------------------------------------ property sheet

template <class T>
ExternalFileTableBase<T>::PreviewComponent::TypedImageProvider::TypedImageProvider (MarkdownParser* parentToUse, juce::WeakReference<Entry> entryToShow)
    : MarkdownParser::ImageProvider (parentToUse), entry (std::move (entryToShow))
{
}

template <class T>
juce::Image ExternalFileTableBase<T>::PreviewComponent::TypedImageProvider::getImage (const MarkdownLink&, float width)
{
    // The entry is held weakly, so a sheet left open after the entry is gone gets an empty image.
    // The link is ignored: an image asked of this provider is the entry's preview.
    auto* e = entry.get();

    if (e == nullptr)
        return {};

    return createPreview (typename Pool::Handle (nullptr, e, false), PoolTableHelpers::getPreviewWidth (width));
}

template <class T>
MarkdownParser::ImageProvider* ExternalFileTableBase<T>::PreviewComponent::TypedImageProvider::clone (MarkdownParser* newParent) const
{
    // The copy refers to the same entry but is tied to the new parser.
    return new TypedImageProvider (newParent, entry);
}

template <class T>
juce::Identifier ExternalFileTableBase<T>::PreviewComponent::TypedImageProvider::getId() const
{
    static const juce::Identifier id ("PoolPreviewImageProvider");
    return id;
}

template <class T>
juce::String ExternalFileTableBase<T>::PreviewComponent::createMarkdownText (const Entry* e)
{
    if (e == nullptr)
        return {};

    // Two blanks before the line end make a hard line break in markdown; a bare newline would join
    // the lines into one paragraph.
    const juce::String nl ("  \n");
    juce::String s;
    s << "### File" << nl;

    // An embedded entry has no path to show, so the word "Embedded" takes its place.
    if (e->ref.isEmbedded())
        s << "**File:** " << "Embedded" << nl;
    else
        s << "**File:**" << nl << PopupMarkdown::breakIntoLines (e->ref.getFile().getFullPathName(), pathCharactersPerLine) << nl;

    s << "**Reference:** `" << e->ref.getReferenceString() << "`" << nl;
    s << "**Hashcode:** " << juce::String (e->ref.getHashCode()) << nl;

    // Null unless the additional data is an object, and then the whole Metadata section is left
    // out.
    if (auto* object = e->additionalData.getDynamicObject())
    {
        s << "### Metadata" << nl;

        for (const auto& property : object->getProperties())
            s << "**" << property.name.toString() << "**: " << property.value.toString() << nl;
    }

    s << "### Preview" << nl << "![preview](/images/preview)" << nl;
    return s;
}

// The text is built from the member, as the parameter has been moved from by then. This needs
// entry to be declared before text in the class, because members are initialised in that order.
template <class T>
ExternalFileTableBase<T>::PreviewComponent::PreviewComponent (juce::WeakReference<Entry> entryToShow)
    : entry (std::move (entryToShow)), text (createMarkdownText (entry.get()))
{
    sheet = std::make_unique<MarkdownSheet> (text, 14.0f, nullptr);
    // Set before the height is measured below, so that the preview image can be counted in it.
    sheet->getParser().setImageProvider (new TypedImageProvider (&sheet->getParser(), entry));

    // Measured at the width it is drawn at (inside the 10-pixel margins): measured wider, long
    // paths wrap into more lines when drawn and push the preview out at the bottom.
    setSize (sheetWidth, (int) sheet->getHeightForWidth ((float) (sheetWidth - 20)) + 20);
}

// Defaulted here, where MarkdownSheet is a complete type, which the unique_ptr needs to delete the
// sheet.
template <class T>
ExternalFileTableBase<T>::PreviewComponent::~PreviewComponent() = default;

template <class T>
void ExternalFileTableBase<T>::PreviewComponent::paint (juce::Graphics& g)
{
    // The same 10-pixel margins as in the constructor: a sheet measured 300 high makes a component
    // of 320, which leaves exactly 300 to draw in.
    sheet->draw (g, juce::Rectangle<int> (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20)).toFloat());
}

// ------------------------------------------------------------------------------------- the table

template <class T>
ExternalFileTableBase<T>::ExternalFileTableBase (FloatingTile* parent)
    : FloatingTileContent (parent),
      font (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 13.0f)),
      headerLook (std::make_unique<TableHeaderLookAndFeel>())
{
    addAndMakeVisible (previewButton);

    if (auto* handler = getExpansionHandler())
        handler->addListener (this);

    addAndMakeVisible (table);
    table.setModel (this);
    // The header does not own its look and feel, so the destructor detaches it before deleting it.
    table.getHeader().setLookAndFeel (headerLook.get());
    table.setOutlineThickness (0);

    auto& header = table.getHeader();
    // The column ids must run from 1 in the order of getTableRowTexts, since paintCell uses the id
    // less one as an index. The widths given here hold until resized sets new ones.
    header.addColumn ("File Name", fileNameColumn, 60, 30, -1);
    header.addColumn ("Size", sizeColumn, 50, 30, -1);
    header.addColumn ("References", referencesColumn, 50, 30, -1);

    // Comes last: it refreshes the table, which needs its model by then.
    rebindToCurrentPool();
}

template <class T>
ExternalFileTableBase<T>::~ExternalFileTableBase()
{
    if (auto* handler = getExpansionHandler())
        handler->removeListener (this);

    // The pool may already be gone; it then reads as null and there is nothing to leave.
    if (auto* p = pool.get())
        p->removeListener (this);

    table.getHeader().setLookAndFeel (nullptr);
    // Stops the table from calling back into an object that is being destroyed.
    table.setModel (nullptr);
    headerLook = nullptr;
}

template <class T>
juce::Identifier ExternalFileTableBase<T>::getPanelId()
{
    static const juce::Identifier id (PoolTableType<T>::id);
    return id;
}

template <class T>
juce::Image ExternalFileTableBase<T>::createPreview (const typename Pool::Handle& entry, int width)
{
    return PoolTableType<T>::preview (entry, width);
}

template <class T>
ExpansionHandler* ExternalFileTableBase<T>::getExpansionHandler() const
{
    auto* mc = getMainController();
    return mc != nullptr && mc->hasExpansionHandler() ? &mc->getExpansionHandler() : nullptr;
}

template <class T>
void ExternalFileTableBase<T>::rebindToCurrentPool()
{
    // Leaves the old pool before the new one is looked up, so the table is registered with one
    // pool at a time.
    if (auto* p = pool.get())
        p->removeListener (this);

    // Cleared first, so that a failed search below ends in an empty table and not in the previous
    // pool's rows.
    pool = nullptr;
    PoolCollection* collection = nullptr;

    // A current expansion decides alone: if it has no pool collection, the table stays empty and
    // does not fall back to the main pool.
    if (auto* handler = getExpansionHandler(); handler != nullptr && handler->getCurrentExpansion() != nullptr)
        collection = handler->getCurrentExpansion()->getPoolCollection();
    else if (auto* mc = getMainController())
        collection = mc->getMainFileHandler().getPoolCollection();

    // A pool of another data type fails the cast and counts as no pool.
    if (collection != nullptr)
        pool = dynamic_cast<Pool*> (collection->getPool (Pool::getPoolFileType()));

    if (auto* p = pool.get())
        p->addListener (this);

    refreshContent();
}

template <class T>
void ExternalFileTableBase<T>::refreshContent()
{
    // Makes the table ask getNumRows again; the repaint after it covers the statistics line, which
    // this component draws itself.
    table.updateContent();
    repaint();
}

// ------------------------------------------------------------------------------------ the model

template <class T>
int ExternalFileTableBase<T>::getNumRows()
{
    auto* p = pool.get();
    return p != nullptr ? p->getNumLoadedFiles() : 0;
}

template <class T>
void ExternalFileTableBase<T>::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    // Every second row is lightened a little, and the selection's dark tint goes on top, so a
    // selected odd row gets both.
    if (rowNumber % 2 == 1)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));

    if (rowIsSelected)
        g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x44));
}

template <class T>
juce::Colour ExternalFileTableBase<T>::getTextColour (juce::uint8 alpha) const
{
    // What the tile fills itself with (its grey, or the panel's own colour on a background that
    // shows panel colours): on a light one the text turns dark, so that it never vanishes.
    auto* tile = getParentShell();
    const auto grey = juce::Colour (tile != nullptr && tile->getParentType() == FloatingTile::Root ? 0xFF666666u : 0xFF414141u);
    const bool panelColours = tile != nullptr && tile->template findParentComponentOfClass<FloatingTile::PanelColourBackground>() != nullptr;
    const auto under = panelColours ? grey.overlaidWith (getPanelColour (bgColour)) : grey;
    // For a grey the perceived brightness is its level: 0x41 gives about 0.25 and 0x66 gives 0.4,
    // both below 0.55, so the text is white on them. Only a panel colour laid over the grey can
    // turn it black.
    return (under.getPerceivedBrightness() > 0.55f ? juce::Colours::black : juce::Colours::white).withAlpha (alpha);
}

template <class T>
void ExternalFileTableBase<T>::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    // The list has a dark background of its own, whatever the panel's colour.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (font);

    juce::String text;

    if (auto* p = pool.get())
        text = p->getTableRowTexts (rowNumber)[columnId - 1];

    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

template <class T>
juce::PopupMenu ExternalFileTableBase<T>::createRowMenu()
{
    juce::PopupMenu m;
    // The menu does not own this look and feel, so the panel has to outlive the menu.
    m.setLookAndFeel (&popupLook);
    m.addItem (propertiesItem, "Properties");
    m.addItem (revealItem, "Show in file manager");
    m.addItem (reloadItem, "Reload File");
    m.addItem (loadAllItem, "Load all " + getPanelId().toString() + " into pool");
    return m;
}

template <class T>
void ExternalFileTableBase<T>::cellClicked (int rowNumber, int, const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    juce::Component::SafePointer<juce::Component> self (this);
    const auto chosen = PopupMenus::choose (createRowMenu(), &table);

    // The menu ran a loop of its own: the panel may have gone meanwhile.
    if (self != nullptr)
        performMenuAction (chosen, rowNumber);
}

template <class T>
void ExternalFileTableBase<T>::performMenuAction (int itemId, int rowNumber)
{
    // Read only now, after the menu's loop, as the pool may have gone while the menu was open.
    auto* p = pool.get();

    if (p == nullptr)
        return;

    const auto ref = p->getReference (rowNumber);

    switch (itemId)
    {
        case propertiesItem:
        {
            const auto handle = p->getWeakHandle (ref);
            // Holds the entry weakly, so an open sheet does not keep it in the pool.
            auto sheet = std::make_unique<PreviewComponent> (juce::WeakReference<Entry> (handle.get()));
            // Taken before the sheet is moved into the call-out box, which leaves the unique_ptr
            // empty.
            lastSheet = sheet.get();

            auto* viewport = table.getViewport();
            const auto rowHeight = table.getRowHeight();
            // The row's place as currently scrolled: row 10 at 22 pixels, with the viewport at y
            // 28 and scrolled by 100, lies at 220 + 28 - 100 = 148.
            const juce::Rectangle<int> rowArea (viewport->getX(), rowNumber * rowHeight + viewport->getY() - viewport->getViewPositionY(),
                                                table.getVisibleRowWidth(), rowHeight);

            // The box takes ownership of the sheet. Off screen there is no row to point at, so the
            // sheet is deleted at the end of this block and lastSheet must not keep pointing to
            // it.
            if (isShowing())
                juce::CallOutBox::launchAsynchronously (std::move (sheet), table.localAreaToGlobal (rowArea), nullptr);
            else
                lastSheet = nullptr;

            break;
        }
        case revealItem:
            // A reference without a file compares equal to an empty File, and there is nothing to
            // reveal.
            if (ref.getFile() != juce::File())
                ref.getFile().revealToUser();
            break;
        // Acts on the whole pool, whichever row the menu was opened on.
        case loadAllItem:
            p->loadAllFilesFromProjectFolder();
            break;
        case reloadItem:
            p->loadFromReference (ref, Pool::ReloadWeak);
            break;
        default:
            break;
    }
}

template <class T>
void ExternalFileTableBase<T>::cellDoubleClicked (int rowNumber, int, const juce::MouseEvent&)
{
    auto* p = pool.get();
    auto* mc = getMainController();

    if (p == nullptr || mc == nullptr)
        return;

    // Null both when no editor had the focus and when it is of another class; the double click
    // then does nothing.
    auto* editor = dynamic_cast<juce::CodeEditorComponent*> (mc->getLastFocusedCodeEditor());
    const auto ref = p->getReference (rowNumber);

    if (editor != nullptr && ref.isValid())
        editor->insertTextAtCaret (ref.getReferenceString());
}

template <class T>
void ExternalFileTableBase<T>::selectedRowsChanged (int lastRowSelected)
{
    lastSelectedRow = lastRowSelected;
}

template <class T>
juce::var ExternalFileTableBase<T>::getDragSourceDescription (const juce::SparseSet<int>& currentlySelectedRows)
{
    auto* p = pool.get();

    // An empty var tells the list box not to start a drag.
    if (p == nullptr || currentlySelectedRows.isEmpty())
        return {};

    return p->getReference (currentlySelectedRows[0]).toVar();
}

// -------------------------------------------------------------------------------- the component

template <class T>
typename ExternalFileTableBase<T>::TileArea ExternalFileTableBase<T>::getTileArea() const
{
    TileArea a;

    if (auto* tile = getParentShell())
    {
        // A folded tile returns the area as it was constructed, before any size is filled in.
        if (tile->getLayoutData().isFolded())
            return a;

        a.w = tile->getWidth();
        a.h = tile->getHeight();

        if (tile->getLayoutData().canBeFolded())
        {
            // A foldable tile keeps its top 16 pixels free: a height of 300 becomes a top of 16
            // and an h of 284. Below 16 the h turns negative, which is why paint and resized clamp
            // what they derive from it.
            a.top = 16;
            a.h -= 16;
        }
    }
    else
    {
        a.w = getWidth();
        a.h = getHeight();
    }

    return a;
}

template <class T>
void ExternalFileTableBase<T>::paint (juce::Graphics& g)
{
    auto* p = pool.get();

    if (p == nullptr)
        return;

    const auto a = getTileArea();
    g.setColour (getTextColour (0xb3));
    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    // Shares the top strip with the buttons: at most 24 high, 4 pixels in from the edges, and
    // never of negative size.
    g.drawText (p->getStatisticsText(), 4, a.top + 4, juce::jmax (0, a.w - 8), juce::jmax (0, juce::jmin (a.h - 8, 24)),
                juce::Justification::centredLeft, true);
}

template <class T>
void ExternalFileTableBase<T>::resized()
{
    const auto a = getTileArea();
    // From 32 up the buttons are 24 high; a height of 20 gives 12, and 8 or less gives 0.
    const auto buttonHeight = juce::jmin (a.h, 32) <= 8 ? 0 : (a.h < 32 ? a.h - 8 : 24);

    // Right to left: each button takes at most 28 of what the one before left.
    auto right = a.w;
    // With a width of 300 the preview button is 28 wide at x 268; 272 are left, which puts the
    // reload button at x 240. At a width of 20 the first gets 12 and the second 0.
    const auto previewWidth = juce::jmax (0, juce::jmin (right - 8, 28));
    previewButton.setBounds (right - 8 - previewWidth + 4, a.top + 4, previewWidth, buttonHeight);
    right -= previewWidth;
    const auto reloadWidth = juce::jmax (0, juce::jmin (right - 8, 28));
    reloadButton.setBounds (right - 8 - reloadWidth + 4, a.top + 4, reloadWidth, buttonHeight);

    // The strip takes 32 pixels, or all there is in a lower tile, where the table's height becomes
    // 0.
    const auto headerSpace = juce::jmin (a.h, 32);
    table.setBounds (0, a.top + headerSpace, a.w, juce::jmax (0, a.h - headerSpace));

    auto& header = table.getHeader();
    // The 100 are the two fixed columns of 50: a panel 400 wide gives the name 300. It never drops
    // below 30, the minimum the column was added with.
    header.setColumnWidth (fileNameColumn, juce::jmax (30, getWidth() - 100));
    header.setColumnWidth (sizeColumn, 50);
    header.setColumnWidth (referencesColumn, 50);
}

// The member functions are defined in this source, so each data type must be instantiated here to
// link. A new pool type needs a line here and a PoolTableType specialisation above.
template class ExternalFileTableBase<juce::AudioBuffer<float>>;
template class ExternalFileTableBase<juce::Image>;
template class ExternalFileTableBase<juce::ValueTree>;
template class ExternalFileTableBase<SharedMidiFile>;
} // namespace ovra
