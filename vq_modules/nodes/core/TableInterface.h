#pragma once

#include "nodegraph/editor/ModulationSourceComponents.h"
#include "nodegraph/nodes/ExtraComponent.h"
#include "ui/widgets/TableEditor.h"
#include "vq_modules/nodes/core/TableNode.h"

namespace vennet
{
/** The table node's display, 512 x 90: the editor of the node's selected table over the drag
    handle. Each pooled tick compares the edited table with the node's and follows a new one, so
    the display survives the node's table being exchanged. Made by the node's createDisplay, owned
    by the node's editor. Message thread. */
class TableNode::TableInterface : public OvraDspBase::ExtraComponent<TableNode>
{
public:
    static constexpr int editorHeight = 80;

    TableInterface (TableNode* node, ovra::PooledUIUpdater* updater);

    void resized() override;

    ovra::TableEditor& getEditor() noexcept { return editor; }
    ModulationSourceBaseComponent& getDragHandle() noexcept { return dragHandle; }

protected:
    void refresh (TableNode& node) override;

private:
    ModulationSourceBaseComponent dragHandle;
    ovra::TableEditor editor;
    juce::ComboBox selector;
};
} // namespace vennet
