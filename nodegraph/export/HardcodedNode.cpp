/*
 * Looks up and changes the lists that registerNode fills, so an inner object has to be registered
 * before its defaults, properties or combined parameters are set. A name that is not found raises
 * no error: getParameter answers with the "undefined" entry and the setters do nothing. Property
 * changes also need setNodeData first, because they are written into nodeData.
 */
#include "nodegraph/export/HardcodedNode.h"

#include "nodegraph/export/CompiledInnerObjects.h"
#include "nodegraph/nodes/OvraDspBase.h"

namespace vennet
{
HardcodedNode::~HardcodedNode() = default;

void HardcodedNode::setNodeData (const juce::ValueTree& data, juce::UndoManager* um)
{
    // A ValueTree refers to shared data, so later property writes through nodeData change the
    // wrapping node's own tree.
    nodeData = data;
    undoManager = um;
}

OvraDspBase* HardcodedNode::findRegisteredNode (const juce::String& id) const
{
    for (const auto& r : registeredNodes)
        if (r.second == id)
            return r.first;

    return nullptr;
}

juce::String HardcodedNode::getRegisteredNodeId (const OvraDspBase* object) const
{
    for (const auto& r : registeredNodes)
        if (r.first == object)
            return r.second;

    // The object may sit inside a wrapper that was registered for it.
    for (const auto& r : registeredNodes)
        if (auto* w = dynamic_cast<const CompiledWrapper*> (r.first); w != nullptr && w->getWrappedObject() == object)
            return r.second;

    return {};
}

ParameterData HardcodedNode::createUndefinedEntry()
{
    ParameterData p ("undefined", { 0.0, 1.0 });
    p.defaultValue = 0.0;
    p.convertsNormalisedInput = true;
    return p;
}

const ParameterData* HardcodedNode::findEntry (const juce::String& id) const
{
    for (const auto& p : internalParameterList)
        if (p.id == id)
            return &p;

    return nullptr;
}

ParameterData HardcodedNode::getParameter (const juce::String& id) const
{
    if (const auto* p = findEntry (id))
        return *p;

    return createUndefinedEntry();
}

ParameterData HardcodedNode::getParameter (const juce::String& id, juce::NormalisableRange<double> range) const
{
    auto p = getParameter (id);
    p.range = range;
    // For example, 20 to 20000 sets the flag, while 0 to 1 with skew 1 clears it, whatever the
    // stored entry said.
    p.convertsNormalisedInput = ! isNeutralRange (range);
    return p;
}

void HardcodedNode::setParameterDefault (const juce::String& id, double value)
{
    for (auto& p : internalParameterList)
    {
        if (p.id == id)
        {
            // getCombinedParameter builds a new combined parameter from this default, so defaults
            // have to be set before a target is first asked for there.
            p.defaultValue = value;

            // An inner parameter defined without a setter has nothing to tell.
            if (p.callback)
                p.callback (value);

            return;
        }
    }
}

juce::ValueTree HardcodedNode::findPropertyTree (const juce::String& id) const
{
    const auto props = nodeData.getChildWithName (PropertyIds::Properties);

    for (const auto& c : props)
        if (c.getProperty (PropertyIds::ID).toString() == id)
            return c;

    return {};
}

void HardcodedNode::setNodeProperty (const juce::String& id, const juce::var& value, bool isPublic)
{
    if (auto t = findPropertyTree (id); t.isValid())
    {
        t.setProperty (PropertyIds::Value, value, undoManager);
        t.setProperty (PropertyIds::Public, isPublic, undoManager);
    }
}

CombinedParameter* HardcodedNode::getCombinedParameter (const juce::String& id, juce::NormalisableRange<double> range,
                                                        const juce::Identifier& opType)
{
    // Works on a copy, so the connection's range never changes the entry in internalParameterList.
    const auto p = getParameter (id, range);

    for (auto* c : combinedParameters)
    {
        // Compares the ID of the entry found, not the ID asked for: all targets without an entry
        // share one combined parameter named "undefined", which has no callback.
        if (c->id == p.id)
        {
            c->setRangeForOpType (opType, p.range);
            return c;
        }
    }

    auto* c = combinedParameters.add (new CombinedParameter (p.callback, p.id, p.defaultValue));
    c->setRangeForOpType (opType, p.range);
    return c;
}
} // namespace vennet
