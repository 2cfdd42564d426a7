#pragma once

#include "nodegraph/core/NodeGraphIds.h"
#include "vq_core/notification/valuetree/PropertyListener.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <type_traits>

namespace vennet
{
class NodeBase;
class OvraDspBase;

/** A setting of a DSP object that is not a parameter (a file name, a mode, a reset value): one
    "Property" tree (ID, Value, Public) inside its node's "Properties". The DSP object owns it as a
    member and binds it from its initialise; inside a compiled network the ID carries the inner
    object's registered ID as a prefix, and binding waits until the network has registered it.
    Binding runs where nodes are built (message or script thread). */
class NodeProperty
{
public:
    NodeProperty (const juce::Identifier& baseId, const juce::var& defaultValue, bool isPublic);
    virtual ~NodeProperty();

    /** Binds the property to the tree of node n (or the node remembered by a deferred call when n
        is null) for the DSP object p (or the remembered one): finds or creates its "Property"
        tree, then calls postInit. False when it stays unbound: no node at all, or an inner object
        of a compiled network that is not registered yet (then node and object are remembered for
        the retry at the end of addParameters). */
    bool initialise (NodeBase* n, OvraDspBase* p);

    /** Called by initialise once the tree is bound. */
    virtual void postInit (NodeBase* n) = 0;

    juce::ValueTree getPropertyTree() const { return d; }
    juce::String getId() const { return id; }
    juce::Identifier getBaseId() const { return baseId; }
    juce::var getDefaultValue() const { return defaultValue; }
    bool isPublicProperty() const noexcept { return isPublic; }

    /** True while a binding waits for its compiled network to register the object. */
    bool isDeferred() const noexcept { return node != nullptr; }

protected:
    NodeBase* node = nullptr;
    OvraDspBase* parent = nullptr;
    juce::ValueTree d;
    juce::String id;
    juce::Identifier baseId;
    juce::var defaultValue;
    bool isPublic = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeProperty)
};

/** A property with a typed copy of its "Value" that the DSP object reads directly (also on the
    audio thread), kept up to date by a synchronous listener, and an optional change callback the
    owner installs before binding. Instances: bool, int, float and juce::String. The listener
    runs on the thread that writes the tree; owners whose change needs real work (reloading a
    file, recompiling) do it in the callback, never on the audio thread. */
template <typename T>
class NodePropertyT : public NodeProperty
{
public:
    NodePropertyT (const juce::Identifier& baseId, T defaultValue);
    ~NodePropertyT() override;

    /** Attaches the listener to "Value" synchronously: the stored value arrives at once. */
    void postInit (NodeBase* n) override;

    /** Converts the new value by the var's conversion of T, then tells the change callback. */
    void valueChanged (const juce::Identifier& propertyId, const juce::var& newValue);

    /** The typed value. Read-only for the owner: changes go through the tree. The number
        instances may be read on the audio thread while the tree changes; the text instance only
        on the thread that changes the tree. */
    T getValue() const noexcept
    {
        if constexpr (isNumber)
            return value.load (std::memory_order_relaxed);
        else
            return value;
    }

    std::function<void (juce::Identifier, juce::var)> changeCallback;

private:
    /** The conversion of the stored var into T. */
    static T convert (const juce::var& v);

    static constexpr bool isNumber = std::is_arithmetic_v<T>;

    std::conditional_t<isNumber, std::atomic<T>, T> value;
    ovra::valuetree::PropertyListener valueListener;
};

extern template class NodePropertyT<bool>;
extern template class NodePropertyT<int>;
extern template class NodePropertyT<float>;
extern template class NodePropertyT<juce::String>;
} // namespace vennet
