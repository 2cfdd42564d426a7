#pragma once

#include "nodegraph/core/NodeBase.h"
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class JavascriptProcessor;
}

namespace vennet
{
/** A number as the editor shows it: a whole number as the integer and ".0", anything else in
    general notation with six significant digits. */
juce::String getNumberText (double value);

/** The row that edits one property of a node-graph tree, chosen by the property's ID (the part
    after the first "." decides for most kinds): choices for converters and operation types, a
    colour field for "NodeColour", a range-limit slider for "MinValue" and "MaxValue", a file row
    for "SoulPatch", a switch for "LockNumChannels" and "Enabled", an expression row for
    "Expression" and a text field for everything else. Edits go through um when it is given.
    Message thread only. */
juce::PropertyComponent* createPropertyComponent (ovra::JavascriptProcessor* p, juce::ValueTree& data,
                                                  const juce::Identifier& id, juce::UndoManager* um);

/** Rows in one column, or in two columns taking turns (an odd last row spanning both). Owns its
    rows. */
class MultiColumnPropertyPanel : public juce::Component
{
public:
    MultiColumnPropertyPanel() = default;

    void setUseTwoColumns (bool shouldUseTwoColumns);
    bool usesTwoColumns() const noexcept { return useTwoColumns; }

    /** Takes ownership; totalHeight grows by the row's preferred height. */
    void addProperty (juce::PropertyComponent* row);

    int getNumRows() const noexcept { return rows.size(); }
    juce::PropertyComponent* getRow (int index) const noexcept { return rows[index]; }
    const juce::OwnedArray<juce::PropertyComponent>& getRows() const noexcept { return rows; }

    /** The preferred heights of all rows added. */
    int getTotalHeight() const noexcept { return totalHeight; }

    void resized() override;

private:
    bool useTwoColumns = false;
    int totalHeight = 0;
    juce::OwnedArray<juce::PropertyComponent> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiColumnPropertyPanel)
};

/** The property panel of one node-graph tree (a node's tree or a connection's), 400 pixels wide:
    one row per property of the tree except the ones left out, and in one-column mode the node's
    public and unprefixed "Properties" entries after them. Edits go through the node's undo
    manager. Message thread only. */
class PropertyEditor : public juce::Component
{
public:
    static constexpr int editorWidth = 400;
    static inline const juce::Colour twoColumnRowColour { 0xffaaaaaa };

    PropertyEditor (NodeBase* node, bool useTwoColumns, juce::ValueTree data,
                    const juce::Array<juce::Identifier>& hiddenProperties = {});
    ~PropertyEditor() override;

    /** Width 400; the height of the panel's rows (in two columns: the 1st, 3rd, 5th ... visible
        rows). */
    void updateSize();

    MultiColumnPropertyPanel& getPanel() noexcept { return panel; }
    ovra::VqPropertyPanelLookAndFeel& getLookAndFeelObject() noexcept { return laf; }

    void resized() override;

private:
    ovra::VqPropertyPanelLookAndFeel laf;
    MultiColumnPropertyPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertyEditor)
};
} // namespace vennet
