#include "vq_modules/nodes/core/TableInterface.h"

namespace vennet
{
TableNode::TableInterface::TableInterface (TableNode* node, ovra::PooledUIUpdater* updater)
    : ExtraComponent (node, updater),
      dragHandle (updater),
      editor (nullptr, node != nullptr ? node->getTable() : nullptr)
{
    addAndMakeVisible (editor);
    addAndMakeVisible (dragHandle);
    setSize (512, 90);
}

void TableNode::TableInterface::refresh (TableNode& node)
{
    auto* t = node.getTable();

    if (t == editor.getEditedTable())
        return;

    // Registers with the new table, rebuilds the drag points from it and redraws the graph.
    editor.setTable (t);
}

void TableNode::TableInterface::resized()
{
    const int top = juce::jmin (getHeight(), editorHeight);
    editor.setBounds (0, 0, getWidth(), top);
    dragHandle.setBounds (0, top, getWidth(), getHeight() - top);
}
} // namespace vennet
