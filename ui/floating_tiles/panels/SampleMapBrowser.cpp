#include "ui/floating_tiles/panels/SampleMapBrowser.h"

#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "vq_core/main/MainController.h"

#include <algorithm>
#include <map>

namespace ovra
{
// Named, not anonymous: the unity build puts this file beside its neighbours.
namespace SampleMapBrowserEntries
{
const juce::Identifier entryType ("Entry");
const juce::Identifier nameId ("Name");
const juce::Identifier idId ("ID");

/** Sets the script component's value to the id and runs the script's control callback for it. */
void sendToScript (ProcessorWithScriptingContent* processor, ScriptingApi::Content::ScriptComponent* component,
                   const juce::var& id)
{
    if (processor == nullptr || component == nullptr)
        return;

    component->setValue (id);
    processor->controlCallback (component, id);
}

/** The folder entry of a folder path (wildcard included), made below parent when it is new.
    Looked up by path, so that a pool with thousands of maps builds its tree in n log n, and
    folders of two expansions that share a name stay apart. */
juce::ValueTree folderChild (std::map<juce::String, juce::ValueTree>& folders, juce::ValueTree& parent,
                             const juce::String& name, const juce::String& path)
{
    auto& folder = folders[path];

    if (! folder.isValid())
    {
        folder = juce::ValueTree (entryType);
        folder.setProperty (nameId, name, nullptr);
        folder.setProperty (idId, path, nullptr);
        parent.appendChild (folder, nullptr);
    }

    return folder;
}
} // namespace SampleMapBrowserEntries


// ------------------------------------------------------------------------------------ Column

SampleMapBrowser::Column::Column (SampleMapBrowser& b, int i) : browser (b), index (i)
{
    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);
}

SampleMapBrowser::Column::~Column()
{
    list.setModel (nullptr);
}

void SampleMapBrowser::Column::setTree (const juce::ValueTree& newTree)
{
    tree = newTree;

    // Deselecting tells the model of row -1, which selects nothing.
    list.deselectAllRows();
    list.updateContent();
    list.repaint();
}

void SampleMapBrowser::Column::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto entry = tree.getChild (row);

    if (! entry.isValid())
        return;

    const juce::Rectangle<int> area (0, 1, width, height - 2);
    g.setColour (selected ? highlight.withAlpha ((juce::uint8) 0x4C) : juce::Colour (0x00222222u));
    g.fillRect (area);

    if (selected)
    {
        g.setColour (juce::Colour (0x66ffffffu));
        g.drawRect (area, 1);
    }

    g.setColour (juce::Colours::white);
    g.setFont (font.withHeight (16.0f));
    g.drawText (entry[SampleMapBrowserEntries::nameId].toString(), 10, 0, width - 20, height, juce::Justification::centredLeft, true);
}

void SampleMapBrowser::Column::selectedRowsChanged (int lastRowSelected)
{
    const auto entry = tree.getChild (lastRowSelected);

    if (entry.isValid())
        browser.entrySelected (index, entry);
}

// ------------------------------------------------------------------------------------ browser

SampleMapBrowser::SampleMapBrowser (FloatingTile* parent) : FloatingTileContent (parent)
{
    findScriptProcessor (parent);

    setDefaultPanelColour (bgColour, juce::Colour (0xF8000000u));
    setDefaultPanelColour (itemColour1, juce::Colour (0xFF90FFB1u));

    setBrowsedTree (createPoolTree());
}

SampleMapBrowser::~SampleMapBrowser() = default;

juce::Identifier SampleMapBrowser::getPanelId()
{
    static const juce::Identifier id ("SampleMapBrowser");
    return id;
}

juce::Identifier SampleMapBrowser::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case SamplerId: return "SamplerId";
        case SampleList: return "SampleList";
        default: return index < numPanelProperties ? FloatingTileContent::getDefaultablePropertyId (index) : juce::Identifier();
    }
}

juce::var SampleMapBrowser::getDefaultProperty (int index) const
{
    switch (index)
    {
        case SamplerId: return juce::String();
        case SampleList: return juce::var (juce::Array<juce::var>());
        default: return index < numPanelProperties ? FloatingTileContent::getDefaultProperty (index) : juce::var();
    }
}

juce::var SampleMapBrowser::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    juce::Array<juce::var> list;

    for (const auto& s : sampleList)
        list.add (s);

    if (auto* o = object.getDynamicObject())
    {
        o->setProperty (getDefaultablePropertyId (SamplerId), samplerId);
        o->setProperty (getDefaultablePropertyId (SampleList), juce::var (list));
    }

    return object;
}

void SampleMapBrowser::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    const auto id = getPropertyWithDefault (object, SamplerId);
    samplerId = id.isString() ? id.toString() : juce::String();

    // The list as it was written: an array of texts. Anything else reads as an empty list.
    sampleList.clear();

    // Held by name: the array belongs to the var, which a temporary would take with it.
    const auto list = getPropertyWithDefault (object, SampleList);

    if (const auto* items = list.getArray())
        for (const auto& item : *items)
            if (item.isString())
                sampleList.add (item.toString());

    setBrowsedTree (createPoolTree());
}

juce::ValueTree SampleMapBrowser::createPoolTree() const
{
    juce::StringArray references;

    if (auto* mc = getMainController())
        if (auto* pools = mc->getMainFileHandler().getPoolCollection())
            for (const auto& r : pools->getSampleMapPool().getListOfAllReferences())
                references.add (r.getReferenceString());

    return createTreeFromReferences (references);
}

juce::ValueTree SampleMapBrowser::createTreeFromReferences (const juce::StringArray& references)
{
    auto sorted = references;
    sorted.removeEmptyStrings();
    sorted.removeDuplicates (false);

    // Code-point order, as the script's list of sample maps has it.
    std::sort (sorted.begin(), sorted.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    juce::ValueTree root (SampleMapBrowserEntries::entryType);
    std::map<juce::String, juce::ValueTree> folders;

    for (const auto& reference : sorted)
    {
        // The wildcard ("{PROJECT_FOLDER}", "{EXP::Name}") names where the folders start.
        auto prefix = reference.startsWithChar ('{') && reference.containsChar ('}') ? reference.upToFirstOccurrenceOf ("}", true, false)
                                                                                   : juce::String();
        auto path = reference.substring (prefix.length()).replaceCharacter ('\\', '/');

        // An absolute path has no folders of the pool: its file stands at the top.
        if (juce::File::isAbsolutePath (path))
            path = path.fromLastOccurrenceOf ("/", false, false);

        auto parts = juce::StringArray::fromTokens (path, "/", "");
        parts.removeEmptyStrings();

        if (parts.isEmpty())
            continue;

        // Levels beyond the columns stay one name in the last column.
        while (parts.size() > maxColumns)
        {
            parts.set (maxColumns - 1, parts[maxColumns - 1] + "/" + parts[maxColumns]);
            parts.remove (maxColumns);
        }

        auto parent = root;
        auto folderPath = prefix;

        for (int i = 0; i < parts.size() - 1; ++i)
        {
            folderPath << parts[i] << "/";
            parent = SampleMapBrowserEntries::folderChild (folders, parent, parts[i], folderPath);
        }

        auto name = parts[parts.size() - 1];

        if (name.endsWithIgnoreCase (".xml"))
            name = name.dropLastCharacters (4);

        juce::ValueTree map (SampleMapBrowserEntries::entryType);
        map.setProperty (SampleMapBrowserEntries::nameId, name, nullptr);
        map.setProperty (SampleMapBrowserEntries::idId, reference, nullptr);
        parent.appendChild (map, nullptr);
    }

    return root;
}

int SampleMapBrowser::getTreeDepth (const juce::ValueTree& tree)
{
    int deepest = 0;

    for (const auto& child : tree)
        deepest = juce::jmax (deepest, getTreeDepth (child));

    return tree.getNumChildren() > 0 ? deepest + 1 : 0;
}

void SampleMapBrowser::setBrowsedTree (const juce::ValueTree& tree)
{
    browsedTree = tree;
    columns.clear();

    const int numColumns = juce::jmin (maxColumns, getTreeDepth (browsedTree));

    for (int i = 0; i < numColumns; ++i)
    {
        auto* c = columns.add (new Column (*this, i));
        c->setHighlightColour (getPanelColour (itemColour1));
        c->setFont (getFont());
        c->setTree (i == 0 ? browsedTree : juce::ValueTree (SampleMapBrowserEntries::entryType));
        addAndMakeVisible (c);
    }

    resized();
}

void SampleMapBrowser::entrySelected (int columnIndex, const juce::ValueTree& entry)
{
    // The next column lists the entry's children; the ones after it belonged to the entry chosen
    // before and would offer maps of another folder, so they empty.
    for (int i = columnIndex + 1; i < columns.size(); ++i)
        columns[i]->setTree (i == columnIndex + 1 ? entry : juce::ValueTree (SampleMapBrowserEntries::entryType));

    const auto id = entry.getProperty (SampleMapBrowserEntries::idId);

    if (auto* popup = findParentComponentOfClass<FloatingTilePopup>())
    {
        auto* attached = popup->getAttachedComponent();
        auto* cc = attached != nullptr ? attached->findParentComponentOfClass<ScriptContentComponent>() : nullptr;

        if (cc != nullptr)
            SampleMapBrowserEntries::sendToScript (cc->getScriptProcessor(), cc->getScriptComponentFor (attached), id);

        return;
    }

    if (auto* processor = dynamic_cast<ProcessorWithScriptingContent*> (scriptProcessor.get()))
        if (auto* cc = findParentComponentOfClass<ScriptContentComponent>())
            SampleMapBrowserEntries::sendToScript (processor, cc->getScriptComponentFor (getParentShell()), id);
}

void SampleMapBrowser::findScriptProcessor (juce::Component* start)
{
    auto* cc = start != nullptr ? start->findParentComponentOfClass<ScriptContentComponent>() : nullptr;

    if (cc == nullptr)
        return;

    if (auto* p = cc->getProcessor(); dynamic_cast<JavascriptProcessor*> (p) != nullptr)
        scriptProcessor = p;
}

void SampleMapBrowser::parentHierarchyChanged()
{
    // The interface's floating-tile component fills its tile before it places the tile in the
    // interface, so the interface is often found only here.
    if (scriptProcessor == nullptr)
        findScriptProcessor (this);
}

void SampleMapBrowser::resized()
{
    const int n = columns.size();

    if (n == 0)
        return;

    const int cw = getWidth() / n;

    for (int i = 0; i < n; ++i)
        columns[i]->setBounds (columnMargin + i * cw, columnMargin, juce::jmax (0, cw - 2 * columnMargin),
                               juce::jmax (0, getHeight() - 2 * columnMargin));
}
} // namespace ovra
