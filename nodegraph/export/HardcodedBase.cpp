/*
 * Passes the wrapping node's tree and undo manager on to setNodeData; a null node leaves the
 * earlier binding as it was.
 */
#include "nodegraph/export/HardcodedBase.h"

#include "nodegraph/core/NodeBase.h"

namespace vennet
{
void hardcoded_base::initialise (NodeBase* node)
{
    if (node != nullptr)
        setNodeData (node->getValueTree(), node->getUndoManager());
}
} // namespace vennet
