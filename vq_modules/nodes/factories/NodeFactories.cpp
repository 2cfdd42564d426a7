#include "vq_modules/nodes/factories/NodeFactories.h"

#include "nodegraph/editor/NodePropertyComponent.h"
#include "nodegraph/export/CppExportContext.h"
#include "vq_modules/nodes/compiled/EmbeddedData.h"
#include "vq_modules/nodes/core/SequencerNode.h"
#include "vq_modules/nodes/core/TableNode.h"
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

namespace
{
/** What the compiled forms of the table and seq nodes read in place of the host's tables and
    slider packs: the host's as they are now. */
juce::String writeEmbeddedData (NodeBase& n)
{
    if (auto* t = dynamic_cast<OvraDspNodeBase<TableNode>*> (&n))
        return compiled::EmbeddedTables::write (t->getObject().getTableProcessor());

    if (dynamic_cast<OvraDspNodeBase<seq_impl<1>>*> (&n) != nullptr || dynamic_cast<OvraDspNodeBase<seq_impl<256>>*> (&n) != nullptr)
        return compiled::EmbeddedSliderPacks::write (dynamic_cast<ovra::SliderPackProcessor*> (n.getScriptProcessor()));

    return {};
}
} // namespace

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

    // Exported classes of networks with table or seq nodes carry the data those nodes read.
    CppExportContext::setEmbeddedDataWriter (&writeEmbeddedData);
}
} // namespace vennet
