#pragma once

#include "nodegraph/export/CombinedParameter.h"
#include "nodegraph/export/RestorableNode.h"
#include "nodegraph/parameters/ParameterData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <utility>

namespace vennet
{
class OvraDspBase;

/** What a compiled network keeps of its inner nodes: the registered inner objects with their IDs,
    every inner parameter (named innerId.parameterId), and the combined parameters several
    connections share. The generated parameter code calls these operations while the wrapping node
    is built (that thread); nothing here changes afterwards. Code that holds only a node's
    asHardcodedNode pointer (node properties, the send node) reaches everything through this class.
    IDs are compared exactly; the first match in list order wins. */
class HardcodedNode : public RestorableNode
{
public:
    HardcodedNode() = default;
    ~HardcodedNode() override;

    /** Binds the compiled network to the tree of the node that wraps it and the network's undo
        manager (may be null). */
    void setNodeData (const juce::ValueTree& data, juce::UndoManager* um);

    /** Appends the pair and the object's own parameters, each named id + "." + parameterId (the
        bare parameterId when id is empty), to internalParameterList. A compiled object's own
        registered entries join first, unprefixed. Null: nothing. */
    void registerNode (OvraDspBase* object, const juce::String& id);

    /** Makes the function the output of an inner modulation source (an InternalModulationSource):
        each new value it reports reaches the function. Another object: nothing. */
    void setInternalModulationParameter (OvraDspBase* modulationSource, std::function<void (double)> f);

    OvraDspBase* findRegisteredNode (const juce::String& id) const;

    /** The ID the object is registered under; empty when it is not. */
    juce::String getRegisteredNodeId (const OvraDspBase* object) const;

    /** A copy of the first entry named id (the "undefined" entry when none) with the range, and
        convertsNormalisedInput set exactly when the range is not 0 to 1 with skew 1. */
    ParameterData getParameter (const juce::String& id, juce::NormalisableRange<double> range) const;

    /** A copy of the first entry named id; the "undefined" entry when none. */
    ParameterData getParameter (const juce::String& id) const;

    /** The first entry named id takes the value as its default and its callback gets the value once
        (in the parameter's own units); nothing when there is no entry or it has no callback. */
    void setParameterDefault (const juce::String& id, double value);

    /** The child of the node data's "Properties" whose "ID" is id; invalid when either is missing. */
    juce::ValueTree findPropertyTree (const juce::String& id) const;

    /** Sets "Value", then "Public" of that property tree through the undo manager; nothing when
        the tree is missing. */
    void setNodeProperty (const juce::String& id, const juce::var& value, bool isPublic);

    /** The combined parameter for the target id (made on first use, owned here) with the range
        stored for the op type ("SetValue", "Multiply" or "Add"). */
    CombinedParameter* getCombinedParameter (const juce::String& id, juce::NormalisableRange<double> range,
                                             const juce::Identifier& opType);

    /** The entry of a parameter no inner node has: "undefined", 0 to 1, default 0, no callback. */
    static ParameterData createUndefinedEntry();

    ParameterDataArray internalParameterList;
    juce::OwnedArray<CombinedParameter> combinedParameters;
    juce::ValueTree nodeData;
    juce::UndoManager* undoManager = nullptr;
    juce::Array<std::pair<OvraDspBase*, juce::String>> registeredNodes;

    /** Registered IDs whose displays make up the compiled network's display, in display order. */
    juce::StringArray displayIds;

private:
    /** The first entry named id; null when none. */
    const ParameterData* findEntry (const juce::String& id) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardcodedNode)
};
} // namespace vennet
