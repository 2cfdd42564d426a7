#pragma once

#include "ui/floating_tiles/FloatingTileContent.h"
#include "vq_core/processor/Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** "SampleMapBrowser": the sample maps of the project's sample-map pool as columns side by side,
    one column per folder level (the first column the top folders and the maps outside any folder).
    An entry is a tree with "Name" (shown) and "ID" (a map's pool reference text, as the interface
    script loads it; a folder's path with its trailing "/"). Selecting an entry lists its children
    in the next column and hands its "ID" to the interface script: as the value of the script
    component that hosts the browser (the floating-tile component, or the control a root popup
    with the browser is attached to), followed by that component's control callback. Without an
    interface around it a selection only refills the columns.

    "SamplerId" and "SampleList" are kept and written back as they were read; the browser loads
    nothing itself. Owned by its tile; message thread only. */
class SampleMapBrowser : public juce::Component,
                         public FloatingTileContent
{
public:
    enum BrowserPropertyId
    {
        SamplerId = numPanelProperties,
        SampleList,
        numBrowserProperties
    };

    /** Folder levels beyond this are not split into further columns: the rest of such a path
        stays one entry of the last column. */
    static constexpr int maxColumns = 6;

    static constexpr int columnMargin = 3;
    static constexpr int rowHeight = 26;

    /** One level of the tree: a list of the entries of its tree, with the browser's highlight
        colour and font. */
    class Column : public juce::Component,
                   public juce::ListBoxModel
    {
    public:
        Column (SampleMapBrowser& browser, int index);
        ~Column() override;

        /** The entries are the tree's children; the list is rebuilt and nothing is selected. */
        void setTree (const juce::ValueTree& newTree);
        const juce::ValueTree& getTree() const noexcept { return tree; }

        void setHighlightColour (juce::Colour c) { highlight = c; repaint(); }
        void setFont (const juce::Font& f) { font = f; repaint(); }
        juce::Colour getHighlightColour() const noexcept { return highlight; }
        int getIndex() const noexcept { return index; }
        juce::ListBox& getList() noexcept { return list; }

        int getNumRows() override { return tree.getNumChildren(); }
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;

        void resized() override { list.setBounds (getLocalBounds()); }

    private:
        SampleMapBrowser& browser;
        const int index;
        juce::ValueTree tree;
        juce::Colour highlight;
        juce::Font font;
        juce::ListBox list;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Column)
    };

    explicit SampleMapBrowser (FloatingTile* parent);
    ~SampleMapBrowser() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override { return getPanelId(); }

    /** The panel keys, then "SamplerId" and "SampleList" (an array of texts), both always. */
    juce::var toDynamicObject() const override;

    /** Reads the panel keys and the two own ones, then browses the sample-map pool anew in the
        panel's "itemColour1" and font. */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override { return numBrowserProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    /** Shows the tree: one column per level below its root (at most maxColumns), the first
        listing the root's children. */
    void setBrowsedTree (const juce::ValueTree& tree);
    const juce::ValueTree& getBrowsedTree() const noexcept { return browsedTree; }

    /** The tree of the sample-map pool of the panel's main controller (empty without one). */
    juce::ValueTree createPoolTree() const;

    /** The entries the reference texts make: grouped by the folders of their paths (after the
        wildcard), folders and maps in the order of the sorted texts, a map named without ".xml". */
    static juce::ValueTree createTreeFromReferences (const juce::StringArray& references);

    /** The number of folder levels of a tree (0 for a tree without children). */
    static int getTreeDepth (const juce::ValueTree& tree);

    int getNumColumns() const noexcept { return columns.size(); }
    Column* getColumn (int index) const noexcept { return columns[index]; }

    /** What a selection in a column does (see the class). */
    void entrySelected (int columnIndex, const juce::ValueTree& entry);

    const juce::String& getSamplerId() const noexcept { return samplerId; }
    const juce::StringArray& getSampleList() const noexcept { return sampleList; }

    /** The interface script processor found above the browser, or null. */
    Processor* getScriptProcessor() const { return scriptProcessor.get(); }

    void resized() override;
    void parentHierarchyChanged() override;

private:
    /** Keeps the script processor of the nearest interface above start, when there is one. */
    void findScriptProcessor (juce::Component* start);

    juce::String samplerId;
    juce::StringArray sampleList;
    juce::ValueTree browsedTree;
    juce::WeakReference<Processor> scriptProcessor;
    juce::OwnedArray<Column> columns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleMapBrowser)
};
} // namespace ovra
