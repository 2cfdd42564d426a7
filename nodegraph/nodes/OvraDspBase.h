#pragma once

#include "nodegraph/core/ProcessData.h"
#include "vq_core/events/OvraEvent.h"

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
}

namespace ovra
{
class PooledUIUpdater;
}

namespace vennet
{
class HardcodedNode;
class NodeBase;
struct ParameterData;

/** The parameter descriptions a DSP object hands its node when the node is built. */
using ParameterDataArray = juce::Array<ParameterData>;

/** What describes its parameters to the node that carries it. */
class ParameterHolder
{
public:
    virtual ~ParameterHolder() = default;

    /** Appends one description per parameter, in the order the node shows them (the thread that
        builds the node). */
    virtual void addParameters (ParameterDataArray& data) = 0;
};

/** A DSP object: a class that knows nothing of networks, trees or editors, and that a node carries
    and runs. Block and frame processing and reset are not part of this interface: the carrying
    node calls them on the concrete type. Displays may hold weak references to an object; they find
    them empty once it is gone. */
class OvraDspBase : public ParameterHolder
{
public:
    /** The base of an object's live display (nodegraph/nodes/ExtraComponent.h). */
    template <class T>
    class ExtraComponent;

    ~OvraDspBase() override { masterReference.clear(); }

    virtual int getDisplayWidth() const { return 0; }
    virtual int getDisplayHeight() const { return 0; }

    /** Binds the object to the node that carries it (the thread that builds the node). */
    virtual void initialise (NodeBase* node) { juce::ignoreUnused (node); }

    /** Called under the network lock, never on the audio thread. */
    virtual void prepare (PrepareSpecs specs) { juce::ignoreUnused (specs); }

    /** True while the object must be bound to its node again. */
    virtual bool needsInitialise() const { return false; }

    virtual HardcodedNode* asHardcodedNode() { return nullptr; }

    /** Audio thread. */
    virtual void handleEvent (ovra::OvraEvent& e) { juce::ignoreUnused (e); }

    /** A new display for the editor (the caller owns it); null without one. Message thread. */
    virtual juce::Component* createDisplay (ovra::PooledUIUpdater* updater)
    {
        juce::ignoreUnused (updater);
        return nullptr;
    }

    virtual bool isPolyphonic() const { return false; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (OvraDspBase)
};
} // namespace vennet
