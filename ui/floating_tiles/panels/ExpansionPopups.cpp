/*
 * Builds what each popup shows from the expansion handler's state at the moment update runs. A
 * subclass sets topHeight, composes a markdown text and hands both to setMarkdown, which measures
 * the text and sizes the component; painting then draws the text below the strip holding the
 * property editors or the refresh button. Edits go straight into the expansion's info tree through
 * a value source and the main controller's undo manager. News from the handler sends a popup away
 * unless ignoreHandlerNews is set, as it is during the popup's own scan.
 */
#include "ui/floating_tiles/panels/ExpansionPopups.h"

#include "pools/PoolCollection.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/SafeFiles.h"

namespace ovra
{
namespace ExpansionPopupHelpers
{
/** A property of the info tree as the editors see it: reads the tree, and writes it through the
    main controller's undo manager while holding the lock scripts hold around that manager. */
class InfoPropertySource : public juce::Value::ValueSource,
                           private juce::ValueTree::Listener
{
public:
    InfoPropertySource (juce::ValueTree t, const juce::Identifier& p, MainController* mc)
        : tree (std::move (t)), property (p), controller (mc)
    {
        // Registered on the member, not the argument: juce keeps listeners with the ValueTree
        // object they were added to, though all copies share the same data.
        tree.addListener (this);
    }

    ~InfoPropertySource() override { tree.removeListener (this); }

    juce::var getValue() const override { return tree[property]; }

    void setValue (const juce::var& newValue) override
    {
        // The guard needs a name so that it lives until setProperty is done; a temporary would be
        // gone before the write.
        const MainController::ScopedControlUndo undo (controller);
        tree.setProperty (property, newValue, undo.undoManager);
    }

private:
    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& id) override
    {
        // The tree also reports changes of its children, so both the node and the property must
        // match. False sends the message asynchronously, so several quick changes reach the editor
        // as one.
        if (changed == tree && id == property)
            sendChangeMessage (false);
    }

    juce::ValueTree tree;
    const juce::Identifier property;
    MainController* const controller;
};

juce::String folderNameOf (int fileKind)
{
    return PoolFileHandler::getIdentifier (fileKind).removeCharacters ("/");
}

// Takes the larger of embedded and loaded entries, not their sum, since a loaded entry may be an
// embedded one: 12 embedded and 3 loaded give 12. Without a data provider the count is that of the
// loaded files and the size is 0.
template <class PoolType>
void countPoolEntries (const PoolType& pool, int& count, juce::int64& bytes)
{
    const auto* provider = pool.getDataProvider();
    const int embedded = provider != nullptr ? provider->getNumEmbeddedItems() : 0;
    count = juce::jmax (embedded, pool.getNumLoadedFiles());
    bytes = provider != nullptr ? provider->getEmbeddedDataLength() : 0;
}
} // namespace ExpansionPopupHelpers

//==============================================================================
ExpansionPopupBase::ExpansionPopupBase (MainController* mc) : juce::Component ("Edit expansion"), ControlledObject (mc)
{
    if (auto* h = getHandler())
        h->addListener (this);
}

ExpansionPopupBase::~ExpansionPopupBase()
{
    if (auto* h = getHandler())
        h->removeListener (this);
}

ExpansionHandler* ExpansionPopupBase::getHandler()
{
    auto* mc = getMainController();
    // Checked first because getExpansionHandler returns a reference and so cannot express that
    // there is none.
    return mc != nullptr && mc->hasExpansionHandler() ? &mc->getExpansionHandler() : nullptr;
}

juce::String ExpansionPopupBase::escapeForMarkdown (const juce::String& text, int maxLength)
{
    return PopupMarkdown::escapeText (text, maxLength);
}

// Set topHeight before calling this: the size change runs resized, which reads it through
// getMarkdownArea. A text 200 high with width 350 and extraHeight 75 gives a popup of 350 x 295.
void ExpansionPopupBase::setMarkdown (const juce::String& markdownText, int width, int extraHeight)
{
    markdown.setText (markdownText);
    markdown.setTargetComponent (this);

    // The 20 are the two 10-pixel margins of getMarkdownArea, so the text is measured at the width
    // it is drawn at.
    const auto textHeight = markdown.getHeightForWidth ((float) (width - 20));
    setSize (juce::jmax (0, width), juce::jmax (0, (int) textHeight + extraHeight + 20));
}

juce::Rectangle<int> ExpansionPopupBase::getMarkdownArea() const
{
    // Limits the top area to the real height: at 30 high with a topHeight of 50 the text starts
    // below a top of 30 and gets height 0.
    const int top = juce::jmin (getHeight(), topHeight);
    return { 10, top + 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - top - 20) };
}

void ExpansionPopupBase::paint (juce::Graphics& g)
{
    markdown.draw (g, getMarkdownArea().toFloat());
}

void ExpansionPopupBase::resized()
{
    markdown.updateCreatedComponents (getMarkdownArea());
}

void ExpansionPopupBase::currentExpansionChanged (Expansion*)
{
    // The argument is ignored, so a change to no expansion counts as well.
    if (! ignoreHandlerNews)
        FloatingTilePopup::closePopupAroundLater (this);
}

//==============================================================================
ExpansionEditPopup::ExpansionEditPopup (MainController* mc) : ExpansionPopupBase (mc) {}

ExpansionEditPopup::~ExpansionEditPopup()
{
    // Deletes the editors, and with them their listeners on the info tree, while the look and feel
    // they point to still exists.
    properties.clear();
}

juce::String ExpansionEditPopup::formatMegabytes (juce::int64 numBytes)
{
    // 1572864 bytes give "1.5 MB", 10000 bytes "0.0 MB". The cast comes before the division, which
    // would otherwise drop the decimals.
    return juce::String ((double) numBytes / 1024.0 / 1024.0, 1) + " MB";
}

juce::String ExpansionEditPopup::createContentRow (Expansion& e, int fileKind, bool countFilesOnDisk) const
{
    int count = 0;
    juce::int64 bytes = 0;

    if (countFilesOnDisk)
    {
        // Links are neither listed nor followed: a link loop inside an expansion cannot make the
        // message thread walk forever.
        const auto folder = e.getSubDirectory (fileKind);

        // A folder that does not exist leaves both totals at 0, and the row is still written.
        if (folder.isDirectory())
        {
            for (const auto& f : SafeFiles::findChildFiles (folder, juce::File::findFiles, true,
                                                            PoolFileHandler::getWildcardForFiles (fileKind)))
            {
                ++count;
                bytes += juce::jmax ((juce::int64) 0, f.getSize());
            }
        }
    }
    else if (auto* pools = e.getPoolCollection())
    {
        // Sample maps and MIDI files are the two kinds counted from pools; another kind asked for
        // this way gives a row of zeros.
        if (fileKind == PoolFileHandler::SampleMaps)
            ExpansionPopupHelpers::countPoolEntries (pools->getSampleMapPool(), count, bytes);
        else if (fileKind == PoolFileHandler::MidiFiles)
            ExpansionPopupHelpers::countPoolEntries (pools->getMidiFilePool(), count, bytes);
    }

    return "| **" + ExpansionPopupHelpers::folderNameOf (fileKind) + "** | " + juce::String (count) + " | `" + formatMegabytes (bytes) + "` |\n";
}

void ExpansionEditPopup::update()
{
    auto* h = getHandler();
    auto* e = h != nullptr ? h->getCurrentExpansion() : nullptr;

    if (e == nullptr)
        return;

    setName ("Edit " + e->getName().substring (0, maxShownTextLength));
    // Kept for paint, which then needs no access to the expansion.
    expansionType = (int) e->getExpansionType();

    juce::Array<juce::PropertyComponent*> editors;
    const auto info = e->getInfoTree();

    for (int i = 0; i < info.getNumProperties(); ++i)
    {
        const auto id = info.getPropertyName (i);
        // The Value holds the new source by reference count, so the source lives as long as the
        // editor. 100 limits the characters that can be typed; the flags make it single-line and
        // editable.
        auto* editor = new juce::TextPropertyComponent (juce::Value (new ExpansionPopupHelpers::InfoPropertySource (info, id, getMainController())),
                                                        id.toString(), 100, false, true);
        editor->setPreferredHeight (rowHeight);
        editor->setLookAndFeel (&propertyLookAndFeel);
        editors.add (editor);
    }

    // The panel takes ownership of the editors here. It appends them as a further section, so
    // update should run once per popup.
    properties.addProperties (editors);
    addAndMakeVisible (properties);

    // An info file of many attributes scrolls inside the panel instead of making the popup
    // taller than any screen.
    topHeight = rowHeight * juce::jmin (editors.size(), maxVisibleRows);

    juce::String text;
    text << "### Expansion Content\n";
    text << "| Type | Items | Size |\n";
    text << "| ===== | == | == |\n";
    text << createContentRow (*e, PoolFileHandler::AdditionalSourceCode, true);
    text << createContentRow (*e, PoolFileHandler::AudioFiles, true);
    text << createContentRow (*e, PoolFileHandler::SampleMaps, false);
    text << createContentRow (*e, PoolFileHandler::Images, true);
    text << createContentRow (*e, PoolFileHandler::MidiFiles, false);

    // 5 properties make topHeight 25 * 5 = 125, and 20 make it 25 * 12 = 300. It is passed as
    // extra height so the editors get their space above the table.
    setMarkdown (text, popupWidth, topHeight);
}

void ExpansionEditPopup::resized()
{
    ExpansionPopupBase::resized();
    properties.setBounds (0, 0, getWidth(), juce::jmin (getHeight(), topHeight));
}

void ExpansionEditPopup::paint (juce::Graphics& g)
{
    ExpansionPopupBase::paint (g);

    // Behind the editors: the kind of expansion, as its icon and name.
    const int w = getWidth(), t = juce::jmin (getHeight(), topHeight);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));

    auto icon = iconFactory.createPath ("filebased");
    // Centred in the top area: with w 350 and t 125 the square starts at 160, 47.5.
    const juce::Rectangle<float> square ((float) (w - 30) / 2.0f, (float) (t - 30) / 2.0f, 30.0f, 30.0f);

    if (! icon.isEmpty())
    {
        icon.applyTransform (icon.getTransformToScaleToFit (square, true));
        g.fillPath (icon);
    }

    const auto typeText = expansionType == Expansion::FileBased ? juce::String ("File based") : Expansion::typeName (expansionType);
    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    g.drawText (typeText, juce::Rectangle<int> (0, 0, w, t), juce::Justification::centredBottom, true);
}

//==============================================================================
ExpansionHandlerPopup::ExpansionHandlerPopup (MainController* mc) : ExpansionPopupBase (mc)
{
    refreshButton.setLookAndFeel (&buttonLookAndFeel);
    refreshButton.addListener (this);
    addAndMakeVisible (refreshButton);
}

ExpansionHandlerPopup::~ExpansionHandlerPopup()
{
    refreshButton.removeListener (this);
    refreshButton.setLookAndFeel (nullptr);
}

juce::String ExpansionHandlerPopup::createReport (ExpansionHandler& h)
{
    juce::String text;
    text << "### Global Expansion Properties\n";
    text << "There are " << juce::String (h.getNumExpansions()) << " expansions that have been initialised successfully.  \n";

    auto* current = h.getCurrentExpansion();

    if (current != nullptr)
        text << "The current expansion is: " << escapeForMarkdown (current->getName()) << "\n";
    else
        text << "The current expansion has not been set\n";

    text << "#### Allowed expansion types\n";

    for (auto type : h.getAllowedExpansionTypes())
        text << "- **" << Expansion::typeName (type) << "**\n";

    text << "#### Expansion list\n";
    text << "| Expansion | Type |\n";
    text << "| ==== | === |\n";

    for (int i = 0; i < h.getNumExpansions(); ++i)
    {
        auto* e = h.getExpansion (i);
        // The null check keeps an empty slot from matching a current expansion that is null too.
        // The mark stands on both sides of the name and makes the current one bold.
        const juce::String mark (e != nullptr && e == current ? "**" : "");
        text << "| " << mark << (e != nullptr ? escapeForMarkdown (e->getName(), maxCellTextLength) : juce::String()) << mark << " | File-Based |\n";
    }

    text << "\n";

    if (! h.getRefusals().isEmpty())
    {
        text << "##### Initialisation error details\n";
        text << "| Expansion | Error |\n";
        text << "| === | ======== |\n";

        for (const auto& r : h.getRefusals())
        {
            // The expansion may be gone by now; its error is still listed, beside an empty name.
            auto* e = r.expansion.get();
            text << "| " << (e != nullptr ? escapeForMarkdown (e->getName(), maxCellTextLength) : juce::String()) << " | "
                 << escapeForMarkdown (r.errorText, 4 * maxShownTextLength) << " |\n";
        }
    }

    return text;
}

void ExpansionHandlerPopup::update()
{
    auto* h = getHandler();

    // Set before setMarkdown, whose size change places the button. Without a handler the text is
    // empty, but the popup keeps room for the strip.
    topHeight = buttonStripHeight;
    setMarkdown (h != nullptr ? createReport (*h) : juce::String(), popupWidth, buttonStripHeight);
}

void ExpansionHandlerPopup::resized()
{
    ExpansionPopupBase::resized();
    // At full size the button is 160 x 30, inset by 10 pixels in its strip.
    refreshButton.setBounds (10, 10, juce::jmax (0, juce::jmin (getWidth(), 180) - 20),
                             juce::jmax (0, juce::jmin (getHeight(), buttonStripHeight) - 20));
}

void ExpansionHandlerPopup::buttonClicked (juce::Button*)
{
    auto* h = getHandler();

    if (h == nullptr)
        return;

    // A scan on the message thread tells the listeners at once: this popup's own scan must not
    // send it away.
    {
        // Restores the old value at the end of this block, so later news counts again.
        const juce::ScopedValueSetter<bool> ownNews (ignoreHandlerNews, true);
        h->createNewExpansions();
    }

    update();
    // A report of the same height leaves the size unchanged, and then setSize alone would not
    // redraw the new text.
    repaint();
}
} // namespace ovra
