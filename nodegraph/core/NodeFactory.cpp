/*
 * Turns a stored tree into a node and keeps the process-wide registry through which factories are
 * found. A factory matches the first part of the tree's path against its own id, then runs the
 * first registration whose id matches the rest, passing on the network it is currently linked to.
 * The registry is separate state behind one mutex: creators are stored first, and the shared
 * factory is built only when asked for.
 */
#include "nodegraph/core/NodeFactory.h"

#include "nodegraph/core/DspNetwork.h"

#include <mutex>

namespace vennet
{
struct NodeFactory::NetworkLink
{
    // Weak, so a factory that outlives its network reads null here instead of a dangling pointer.
    juce::WeakReference<DspNetwork> network;
};

NodeFactory::NodeFactory (DspNetwork* n) : network (std::make_unique<NetworkLink>())
{
    network->network = n;
}

NodeFactory::~NodeFactory()
{
    masterReference.clear();
}

void NodeFactory::setNetwork (DspNetwork* n)
{
    network->network = n;
}

DspNetwork* NodeFactory::getNetwork() const
{
    return network->network.get();
}

NodeBase* NodeFactory::createNode (juce::ValueTree tree, bool createPolyphonic) const
{
    const auto path = tree.getProperty (PropertyIds::FactoryPath).toString();
    const auto factoryId = path.upToFirstOccurrenceOf (".", false, false);

    // "core.gain" splits into "core" and "gain". A path without a full stop comes back whole, so
    // "core" passes this test and is turned away below for its empty node id.
    if (factoryId != getId().toString())
        return nullptr;

    const auto nodeId = path.containsChar ('.') ? path.fromFirstOccurrenceOf (".", false, false) : juce::String();

    if (nodeId.isEmpty())
        return nullptr;

    // Made only after the empty check, since an Identifier must not be empty.
    const juce::Identifier id (nodeId);
    auto* n = getNetwork();

    // The first match in list order wins, so a later registration with the same id is never
    // reached.
    auto find = [&] (const juce::Array<Registration>& list) -> NodeBase*
    {
        for (const auto& r : list)
            if (r.idFunction() == id)
                return r.createFunction (n, tree);

        return nullptr;
    };

    if (createPolyphonic)
        if (auto* node = find (polyNodes))
            return node;

    return find (monoNodes);
}

juce::StringArray NodeFactory::getModuleList() const
{
    juce::StringArray list;
    const auto prefix = getId().toString() + ".";

    for (const auto& r : monoNodes)
        list.add (prefix + r.idFunction().toString());

    return list;
}

namespace NodeFactoryRegistry
{
namespace
{
struct Registry
{
    std::mutex mutex;
    juce::Array<Creator> creators;
    Creator sharedCreator = nullptr;
    TemplateCreator templateCreators[3] = {};
    std::unique_ptr<NodeFactory> shared;
};

Registry& registry()
{
    // Built on the first call, so registering during another unit's static initialisation still
    // finds a live registry.
    static Registry r;
    return r;
}
} // namespace

void registerLibraryFactory (Creator creator)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> l (r.mutex);
    r.creators.addIfNotAlreadyThere (creator);
}

void unregisterLibraryFactory (Creator creator)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> l (r.mutex);
    r.creators.removeFirstMatchingValue (creator);
}

juce::Array<Creator> getLibraryFactories()
{
    auto& r = registry();
    const std::lock_guard<std::mutex> l (r.mutex);
    return r.creators;
}

void setSharedFactory (Creator creator)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> l (r.mutex);

    // Setting the same creator again keeps the existing factory; a different one, null included,
    // deletes it, and pointers handed out earlier dangle.
    if (creator != r.sharedCreator)
    {
        r.sharedCreator = creator;
        r.shared.reset();
    }
}

NodeFactory* getSharedFactory (DspNetwork* askingNetwork)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> l (r.mutex);

    if (r.sharedCreator == nullptr)
        return nullptr;

    // The creator runs with the mutex held, so it must not call back into this registry. Only the
    // first asking network reaches it; later calls get the same instance unchanged.
    if (r.shared == nullptr)
        r.shared.reset (r.sharedCreator (askingNetwork));

    return r.shared.get();
}
void setContainerTemplateCreator (ContainerTemplate kind, TemplateCreator creator)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> l (r.mutex);
    r.templateCreators[(int) kind] = creator;
}

TemplateCreator getContainerTemplateCreator (ContainerTemplate kind)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> l (r.mutex);
    return r.templateCreators[(int) kind];
}
} // namespace NodeFactoryRegistry
} // namespace vennet
