#include "vq_modules/nodes/factories/NodeFactories.h"

#include "nodegraph/editor/NodePropertyComponent.h"
#include "vq_modules/nodes/containers/ContainerTemplates.h"
#include "vq_modules/nodes/meta/MetaFactory.h"
#include "vq_modules/nodes/routing/ReceiveNode.h"

#include <algorithm>

namespace vennet
{
namespace
{
NodeFactory::Registration toRegistration (const NodeClassFunctions& f)
{
    return { f.create, f.id };
}

template <class FactoryType>
NodeFactory* createFactory (DspNetwork* network)
{
    return new FactoryType (network);
}
} // namespace

LibraryNodeFactory::LibraryNodeFactory (DspNetwork* network, const NodeFactoryTable& t) : NodeFactory (network), table (t)
{
    for (const auto& row : table)
    {
        if (! row.exists())
            continue;

        if (row.hasPolyForm)
            addRegistration (polyNodes, toRegistration (row.poly));

        addRegistration (monoNodes, toRegistration (row.mono));
    }
}

void LibraryNodeFactory::sortListsByNodeId()
{
    for (auto* list : { &monoNodes, &polyNodes })
        std::stable_sort (list->begin(), list->end(), [] (const Registration& a, const Registration& b)
                          { return a.idFunction().toString() < b.idFunction().toString(); });
}

math::Factory::Factory (DspNetwork* network) : TableNodeFactory (network)
{
    sortListsByNodeId();
}

juce::Identifier LibraryNodeFactory::getId() const
{
    return juce::Identifier (table.factoryId);
}

void registerNodeTypes()
{
    // Networks create the registered factories in this order, after their container factory.
    for (auto creator : { &createFactory<core::Factory>, &createFactory<math::Factory>, &createFactory<routing::Factory>,
                          &createFactory<analyse::Factory>, &createFactory<fx::Factory>, &createFactory<dynamics::Factory>,
                          &createFactory<filters::Factory>, &createFactory<stk::StkFactory> })
        NodeFactoryRegistry::registerLibraryFactory (creator);

    // The compiled networks: one factory shared by every network, appended after their own.
    NodeFactoryRegistry::setSharedFactory (&meta::Factory::create);

    registerContainerTemplates();

    // The property editor offers the receive nodes as the choices of a "Connection" entry.
    NodePropertyComponent::setReceiveNodeLister (&routing::getReceiveNodeIds);
}
} // namespace vennet
