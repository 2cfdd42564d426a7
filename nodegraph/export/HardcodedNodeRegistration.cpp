#include "nodegraph/export/HardcodedNode.h"

#include "nodegraph/export/CompiledInnerObjects.h"
#include "nodegraph/nodes/OvraDspBase.h"

namespace vennet
{
void HardcodedNode::registerNode (OvraDspBase* object, const juce::String& id)
{
    if (object == nullptr)
        return;

    // The pair goes in first: the object's node properties bind at the end of its addParameters
    // and look their prefix up here.
    const auto position = registeredNodes.size();
    registeredNodes.add ({ object, id });

    // Building the list runs a nested network's own parameter code, which registers its inner
    // objects: only then has it entries to hand over. They go before its own entry.
    ParameterDataArray own;
    object->addParameters (own);

    if (auto* nested = object->asHardcodedNode(); nested != nullptr && nested != this)
        for (int i = nested->registeredNodes.size(); --i >= 0;)
            registeredNodes.insert (position, nested->registeredNodes.getReference (i));

    internalParameterList.ensureStorageAllocated (internalParameterList.size() + own.size());

    for (auto p : own)
    {
        if (id.isNotEmpty())
            p.id = id + "." + p.id;

        // The inner object receives its values held to the span it takes, as it does in an
        // editable network: whatever range a connection or a default of the compiled code
        // states, a compiled network renders like the network it was made from.
        if (p.callback)
        {
            const double lowest = p.getAcceptedRange().getStart(), highest = p.getAcceptedRange().getEnd();
            p.callback = [f = std::move (p.callback), lowest, highest] (double v) { f (juce::jlimit (lowest, highest, v)); };
        }

        internalParameterList.add (std::move (p));
    }
}

void HardcodedNode::setInternalModulationParameter (OvraDspBase* modulationSource, std::function<void (double)> f)
{
    if (auto* m = dynamic_cast<InternalModulationSource*> (modulationSource))
        m->setModulationOutput (std::move (f));
}
} // namespace vennet
