/*
 * Binds a DSP object's setting to a "Property" tree under its node's "Properties" and, in the
 * typed form, keeps a converted copy of that tree's "Value". Binding finds or creates the tree and
 * then calls postInit, where the typed form attaches its listener; from then on a change runs from
 * the tree through valueChanged into the copy and on to the change callback. Nothing here writes
 * the copy back to the tree. Inside a compiled network binding can take two calls, the first only
 * remembering node and object.
 */
#include "nodegraph/parameters/NodeProperty.h"

#include "nodegraph/core/NodeBase.h"
#include "nodegraph/export/HardcodedNode.h"
#include "nodegraph/nodes/OvraDspBase.h"

namespace vennet
{
NodeProperty::NodeProperty (const juce::Identifier& baseId_, const juce::var& defaultValue_, bool isPublic_)
    : baseId (baseId_), defaultValue (defaultValue_), isPublic (isPublic_)
{
}

NodeProperty::~NodeProperty() = default;

bool NodeProperty::initialise (NodeBase* n, OvraDspBase* p)
{
    auto* targetNode = n != nullptr ? n : node;

    if (targetNode == nullptr)
        return false;

    auto* object = p != nullptr ? p : parent;
    juce::String newId;

    if (auto* compiled = targetNode->asHardcodedNode())
    {
        const auto innerId = compiled->getRegisteredNodeId (object);

        if (innerId.isEmpty())
        {
            // The network registers its inner objects while it builds its parameters; the retry
            // at the end of the object's addParameters binds it then.
            node = targetNode;
            parent = object;
            return false;
        }

        // An inner ID "osc1" and a base ID "File" give "osc1.File", so inner objects with equal
        // base IDs keep separate trees under the one compiled node.
        newId = juce::StringPool::getGlobalPool().getPooledString (innerId + "." + baseId.toString());
    }
    else
    {
        newId = baseId.toString();
    }

    auto* um = targetNode->getUndoManager();
    auto props = targetNode->getValueTree().getOrCreateChildWithName (PropertyIds::Properties, um);
    juce::ValueTree existing;

    // The ID is compared as text: a var comparison would match "1" against 1.
    for (const auto& c : props)
    {
        if (c.getProperty (PropertyIds::ID).toString() == newId)
        {
            existing = c;
            break;
        }
    }

    id = newId;

    if (existing.isValid())
    {
        // A stored tree is taken as it is: its value wins over the default, and its "Public" flag
        // is not updated.
        d = existing;
    }
    else
    {
        juce::ValueTree t (PropertyIds::Property);
        // The tree has no parent yet, so these writes bypass the undo manager; the append below is
        // the one undoable step.
        t.setProperty (PropertyIds::ID, id, nullptr);
        t.setProperty (PropertyIds::Value, defaultValue, nullptr);
        t.setProperty (PropertyIds::Public, isPublic, nullptr);
        d = t;
        props.appendChild (t, um);
    }

    // Cleared before postInit, so a callback that runs during it already sees isDeferred() as
    // false.
    node = nullptr;
    parent = nullptr;
    postInit (targetNode);
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace
{
/** The default as the var a new tree stores: a float as a double. */
template <typename T>
juce::var toVar (T v)
{
    if constexpr (std::is_same_v<T, float>)
        return juce::var ((double) v);
    else
        return juce::var (v);
}
} // namespace

template <typename T>
NodePropertyT<T>::NodePropertyT (const juce::Identifier& baseId_, T defaultValue_)
    : NodeProperty (baseId_, toVar (defaultValue_), false), value (defaultValue_)
{
}

// The listener is the last member, so it detaches first and no change reaches a property being
// destroyed.
template <typename T>
NodePropertyT<T>::~NodePropertyT() = default;

template <typename T>
void NodePropertyT<T>::postInit (NodeBase*)
{
    valueListener.setCallback (d, { PropertyIds::Value }, ovra::valuetree::AsyncMode::Synchronously,
                               [this] (const juce::Identifier& propertyId, const juce::var& newValue)
                               { valueChanged (propertyId, newValue); });
}

template <typename T>
void NodePropertyT<T>::valueChanged (const juce::Identifier& propertyId, const juce::var& newValue)
{
    if constexpr (isNumber)
        value.store (convert (newValue), std::memory_order_relaxed);
    else
        value = convert (newValue);

    // The copy is stored first, so a callback that calls getValue() gets the new value. It is
    // handed the unconverted var: for an int property set to the text "3", the copy is 3 and the
    // callback receives "3".
    if (changeCallback)
        changeCallback (propertyId, newValue);
}

template <typename T>
T NodePropertyT<T>::convert (const juce::var& v)
{
    if constexpr (std::is_same_v<T, bool>)
        return (bool) v;
    else if constexpr (std::is_same_v<T, int>)
        return (int) v;
    else if constexpr (std::is_same_v<T, float>)
        return (float) (double) v;
    else
        return v.toString();
}

// The template bodies live here, so another T needs its own line here and in the header, or it
// won't link.
template class NodePropertyT<bool>;
template class NodePropertyT<int>;
template class NodePropertyT<float>;
template class NodePropertyT<juce::String>;
} // namespace vennet
