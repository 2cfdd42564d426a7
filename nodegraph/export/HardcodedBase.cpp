#include "nodegraph/export/HardcodedBase.h"

#include "nodegraph/core/NodeBase.h"

namespace vennet
{
void hardcoded_base::initialise (NodeBase* node)
{
    if (node != nullptr)
        setNodeData (node->getValueTree(), node->getUndoManager());
}

void hardcoded_pimpl::prepare (PrepareSpecs specs)
{
    if (pimpl != nullptr)
        pimpl->prepare (specs);
}

void hardcoded_pimpl::handleEvent (ovra::OvraEvent& e)
{
    if (pimpl != nullptr)
        pimpl->handleEvent (e);
}

bool hardcoded_pimpl::isPolyphonic() const { return pimpl != nullptr && pimpl->isPolyphonic(); }
int hardcoded_pimpl::getDisplayWidth() const { return pimpl != nullptr ? pimpl->getDisplayWidth() : 0; }
int hardcoded_pimpl::getDisplayHeight() const { return pimpl != nullptr ? pimpl->getDisplayHeight() : 0; }
} // namespace vennet
