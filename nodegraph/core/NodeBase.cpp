/*
 * Implements the node base on top of a ValueTree: the tree holds the state, and the object adds
 * script access, parameters and a place in the graph. Script calls enter through the static
 * Wrapper functions that the constructor registers, and most of them run checkValid before
 * touching the node. A bypass request goes from requestBypass through an atomic and a pooled
 * callback to writePendingBypass, which writes the tree; the tree listener then refreshes the
 * mirror that rendering reads. Moving a node is an edit of the tree too: setParent checks the
 * target, detaches the node's tree and adds it to the container's list.
 */
#include "nodegraph/core/NodeBase.h"

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/core/NodeHelpManager.h"
#include "nodegraph/parameters/ParameterData.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/nodes/ModulationSourceNode.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "vq_core/data/VariantBuffer.h"
#include "vq_core/notification/text/BoundedTreeReader.h"

#include <cmath>

namespace vennet
{
namespace
{
// Shared by createRingBuffer and writeModulationSignal, so a buffer made by the first passes the
// exact size check of the second.
constexpr int modulationBufferSize = 65536;
constexpr int numReservedConstants = 8;


/** Rounds halves to the even neighbour, as the layout of comments does. */
int roundHalfEven (double v)
{
    // nearbyint follows the current rounding mode, which by default sends halves to the even side:
    // 32.5 gives 32 and 33.5 gives 34.
    return (int) std::nearbyint (v);
}
} // namespace

// ---------------------------------------------------------------------------------- script methods

struct NodeBase::Wrapper
{
    // The cast is unchecked. It holds because these functions are registered in NodeBase's
    // constructor, so the object passed in is a NodeBase.
    static NodeBase& self (ApiClass* a) { return *static_cast<NodeBase*> (a); }

    static juce::var reset (ApiClass* a)
    {
        self (a).reset();
        return {};
    }

    static juce::var set (ApiClass* a, juce::var id, juce::var value)
    {
        self (a).checkValid();
        const auto text = id.toString();

        // A juce::Identifier must not be made from an empty string, so an empty or void id is
        // ignored here, and get answers void for it.
        if (text.isNotEmpty())
            self (a).setNodeProperty (juce::Identifier (text), value);

        return {};
    }

    static juce::var get (ApiClass* a, juce::var id)
    {
        self (a).checkValid();
        const auto text = id.toString();
        return text.isNotEmpty() ? self (a).getNodeProperty (juce::Identifier (text)) : juce::var();
    }

    static juce::var setBypassed (ApiClass* a, juce::var b)
    {
        self (a).setBypassed ((bool) b);
        return {};
    }

    static juce::var isBypassed (ApiClass* a) { return self (a).isBypassed(); }

    static juce::var setParent (ApiClass* a, juce::var parent, juce::var index)
    {
        self (a).checkValid();
        self (a).setParent (parent, (int) index);
        return {};
    }

    static juce::var createRingBuffer (ApiClass*) { return juce::var (new juce::VariantBuffer (modulationBufferSize)); }

    static juce::var writeModulationSignal (ApiClass* a, juce::var buffer)
    {
        self (a).checkValid();
        self (a).writeModulationSignal (buffer);
        return {};
    }

    static juce::var getParameterReference (ApiClass* a, juce::var indexOrId)
    {
        auto& n = self (a);
        // A string selects by ID, anything else by index. NaN and infinity are sorted out first
        // because converting them to int is undefined; an index out of range gives null in
        // getParameter, and the script receives void in both cases.
        Parameter* p = indexOrId.isString() ? n.findParameter (indexOrId.toString())
                                            : (indexOrId.isDouble() && ! std::isfinite ((double) indexOrId) ? nullptr
                                                                                                             : n.getParameter ((int) indexOrId));
        return p != nullptr ? juce::var (p) : juce::var();
    }
};

// ---------------------------------------------------------------------------------- node

NodeBase::NodeBase (DspNetwork* network, const juce::ValueTree& d)
    : ovra::ConstScriptingObject (network != nullptr && network->getParentHolder() != nullptr
                                      ? dynamic_cast<ovra::ScriptObjectOwner*> (network->getParentHolder())
                                      : nullptr,
                                  numReservedConstants),
      data (d),
      parentNetwork (network),
      initialId (d.getProperty (PropertyIds::ID).toString()),
      propagatedId (initialId),
      bypassUpdater (network != nullptr ? network->getUIUpdater() : nullptr)
{
    helpManager = std::make_unique<HelpManager> (*this, data);
    // Binds the cached value to the tree with false as its default. The undo manager is the one
    // the network has now, and later writes in writePendingBypass use it.
    bypassed.referTo (data, PropertyIds::Bypassed, getUndoManager(), false);
    // The listener is added only at the end of the constructor, so a state already stored in the
    // tree has to be copied into the mirror by hand.
    bypassMirror.store ((bool) data.getProperty (PropertyIds::Bypassed));

    // Only absent properties are filled in, so values from a saved tree survive. The defaults
    // bypass the undo manager and so leave no undo step behind.
    setPropertyIfMissing (PropertyIds::NumChannels, 2);
    setPropertyIfMissing (PropertyIds::LockNumChannels, false);
    setPropertyIfMissing (PropertyIds::NodeColour, 0);
    setPropertyIfMissing (PropertyIds::Comment, "");
    setPropertyIfMissing (PropertyIds::CommentWidth, 300);

    // Made once: a restore makes thousands of nodes (see the parameters' names).
    static const juce::Identifier ids[] = { "reset", "set", "get", "setBypassed", "isBypassed", "setParent",
                                            "createRingBuffer", "writeModulationSignal", "getParameterReference" };

    addFunction (ids[0], Wrapper::reset);
    addFunction2 (ids[1], Wrapper::set);
    addFunction1 (ids[2], Wrapper::get);
    addFunction1 (ids[3], Wrapper::setBypassed);
    addFunction (ids[4], Wrapper::isBypassed);
    addFunction2 (ids[5], Wrapper::setParent);
    addFunction (ids[6], Wrapper::createRingBuffer);
    addFunction1 (ids[7], Wrapper::writeModulationSignal);
    addFunction1 (ids[8], Wrapper::getParameterReference);

    // The callback captures this, which is why the destructor clears it.
    bypassUpdater.callback = [this] { writePendingBypass(); };

    // Each property's ID becomes a script constant whose value is that same ID, so a script can
    // pass the constant to get and set instead of a string literal. Properties without an ID are
    // left out, as an Identifier can't be empty.
    const auto properties = data.getOrCreateChildWithName (PropertyIds::Properties, getUndoManager());

    for (const auto& p : properties)
    {
        const auto id = p.getProperty (PropertyIds::ID).toString();

        if (id.isNotEmpty())
            addConstant (juce::Identifier (id), id);
    }

    data.addListener (this);
}

NodeBase::~NodeBase()
{
    // Unregistered first, so that no tree change reaches a node that is partly torn down.
    data.removeListener (this);
    // Turns every weak reference to this node null now, before its members go; children that hold
    // it as their parentNode then see null.
    masterReference.clear();
    parentNode = nullptr;

    // A script may keep a parameter after its node and network are gone: it must stop reading the
    // network's voice index, which goes with the network.
    for (auto* p : parameters)
        if (p != nullptr)
            p->prepare (PrepareSpecs {});

    parameters.clear();
    bypassUpdater.callback = nullptr;
}

void NodeBase::processFrame (float* frame, int numChannels)
{
    // With one sample per channel, the interleaved frame already has the layout of a block:
    // channel c starts at frame + c and is one sample long. The pointers refer to the caller's
    // memory, so process writes its result straight into the frame. The count is clamped to the
    // size of this array; a negative one becomes 0.
    float* channels[DspNetwork::maxChannels] = {};
    const int n = juce::jlimit (0, DspNetwork::maxChannels, numChannels);

    for (int c = 0; c < n; ++c)
        channels[c] = frame + c;

    ProcessBlockData d;
    d.data = channels;
    d.numChannels = n;
    d.numSamples = 1;
    process (d);
}

juce::String NodeBase::getCppClass (bool)
{
    // For example, a path "a.b" becomes "a::b", or "a::b_poly" when the node is polyphonic.
    auto s = data.getProperty (PropertyIds::FactoryPath).toString().replace (".", "::");

    if (isPolyphonic())
        s << "_poly";

    return s;
}

juce::Component* NodeBase::createEditorComponent()
{
    return new NodeComponent (this);
}

juce::Rectangle<int> NodeBase::getCanvasBounds (juce::Point<int> topLeft) const
{
    return { topLeft.x + 10, topLeft.y + 10, 108, 28 };
}

DspNetwork* NodeBase::getRootNetwork() const
{
    return parentNetwork.get();
}

void NodeBase::checkValid() const
{
    // The network is held weakly, so there are two cases: it is gone, which raises the error here,
    // or it still exists and checks its own holder.
    if (auto* n = parentNetwork.get())
        n->checkHolderAlive();
    else
        throwScriptError ("Parent of DSP Network is deleted");
}

juce::UndoManager* NodeBase::getUndoManager() const
{
    // Null once the network is gone; JUCE then applies tree changes without recording them.
    if (auto* n = parentNetwork.get())
        return n->getUndoManager();

    return nullptr;
}

int NodeBase::readNumChannels() const
{
    const double v = (double) data.getProperty (PropertyIds::NumChannels, 0);

    // The property may hold anything a script or saved state put there. Non-finite values are
    // caught and the clamp is done in double, because casting a double outside int's range is
    // undefined. A stored 2.7 gives 2, and -3 gives 0.
    if (! std::isfinite (v))
        return 0;

    return (int) juce::jlimit (0.0, (double) DspNetwork::maxChannels, v);
}

void NodeBase::setPropertyIfMissing (const juce::Identifier& id, const juce::var& value)
{
    if (! data.hasProperty (id))
        data.setProperty (id, value, nullptr);
}

void NodeBase::setValueTreeProperty (const juce::Identifier& id, const juce::var& value)
{
    data.setProperty (id, value, getUndoManager());
}

juce::ValueTree NodeBase::findPropertyTree (const juce::Identifier& id)
{
    // Creates the "Properties" child when it is absent, so even a lookup through getNodeProperty
    // can change the tree and record an undo step. If two children share an ID, the first one is
    // found.
    const auto properties = data.getOrCreateChildWithName (PropertyIds::Properties, getUndoManager());

    for (const auto& p : properties)
        if (p.getProperty (PropertyIds::ID).toString() == id.toString())
            return p;

    return {};
}

juce::var NodeBase::getNodeProperty (const juce::Identifier& id)
{
    const auto p = findPropertyTree (id);
    return p.isValid() ? p.getProperty (PropertyIds::Value) : juce::var();
}

void NodeBase::setNodeProperty (const juce::Identifier& id, const juce::var& value)
{
    // The value is replaced only on an existing property; an unknown id adds nothing.
    if (auto p = findPropertyTree (id); p.isValid())
        p.setProperty (PropertyIds::Value, value, getUndoManager());
}

juce::Value NodeBase::getNodePropertyAsValue (const juce::Identifier& id)
{
    // The last argument makes the Value notify its listeners synchronously. An unknown id gives a
    // Value that is not connected to the tree.
    if (auto p = findPropertyTree (id); p.isValid())
        return p.getPropertyAsValue (PropertyIds::Value, getUndoManager(), true);

    return {};
}

void NodeBase::setBypassed (bool shouldBeBypassed)
{
    // May raise a script error, which is why the noexcept requestBypass leaves this check to its
    // caller.
    checkValid();
    requestBypass (shouldBeBypassed);
}

void NodeBase::requestBypass (bool shouldBeBypassed) noexcept
{
    // The mirror follows the tree; a request equal to it and to the one already pending changes
    // nothing (so the audio thread does not queue an update per value of a macro).
    const bool previous = pendingBypass.exchange (shouldBeBypassed);

    // Both comparisons are needed. With true pending and the tree still false, a request for true
    // is sent again; with false pending but the tree set to true by someone else, a request for
    // false must still get through. Only when both agree is there nothing to do.
    if (previous == shouldBeBypassed && bypassMirror.load (std::memory_order_relaxed) == shouldBeBypassed)
        return;

    if (bypassUpdater.callback)
        bypassUpdater.sendPooledChangeMessage();
}

bool NodeBase::isBypassed() const
{
    checkValid();
    return bypassed.get();
}

// Reads the pending state when the callback runs, not when it was requested, so of several
// requests made in between the last one wins: true followed by false writes false. The mirror is
// not set here; it follows through valueTreePropertyChanged.
void NodeBase::writePendingBypass()
{
    // The cached value writes when it differs and also while the tree has no "Bypassed" yet,
    // through the undo manager it was bound with.
    bypassed = pendingBypass.load();
}

void NodeBase::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    // A ValueTree listener also hears changes in the trees below, so a container is told about the
    // "Bypassed" of its child nodes. Comparing the tree keeps those out of this node's mirror.
    if (id == PropertyIds::Bypassed && tree == data)
        bypassMirror.store ((bool) data.getProperty (PropertyIds::Bypassed));
}

void NodeBase::addParameter (Parameter* p)
{
    if (p == nullptr)
        return;

    parameters.add (p);
    // Pushes the starting value to whatever the setter drives, so the two agree before the first
    // change.
    p->callSetterWithCurrentValue();
}

void NodeBase::removeParameter (int index)
{
    if (juce::isPositiveAndBelow (index, parameters.size()))
        parameters.remove (index);
}

NodeBase::Parameter* NodeBase::getParameter (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, parameters.size()) ? parameters.getUnchecked (index).get() : nullptr;
}

NodeBase::Parameter* NodeBase::findParameter (const juce::String& id) const
{
    // Compares IDs in order, so the first match wins if two parameters share one.
    for (auto* p : parameters)
        if (p->getId() == id)
            return p;

    return nullptr;
}

void NodeBase::prepareParameters (const PrepareSpecs& specs)
{
    for (auto* p : parameters)
        p->prepare (specs);
}

void NodeBase::connectToBypass (const juce::var& description)
{
    // Looked up before anything is written: an unknown macro leaves both "DynamicBypass" and the
    // connections as they were.
    auto macroTree = findMacroParameterTreeForDescription (this, description);

    if (! macroTree.isValid())
        return;

    // Filled without the undo manager because the tree is still detached; attaching it below is
    // the step that gets recorded, and undoing that removes the connection as a whole.
    juce::ValueTree c (PropertyIds::Connection);
    c.setProperty (PropertyIds::NodeId, readId(), nullptr);
    c.setProperty (PropertyIds::ParameterId, PropertyIds::Bypassed.toString(), nullptr);
    c.setProperty (PropertyIds::Converter, PropertyIds::Identity.toString(), nullptr);
    c.setProperty (PropertyIds::OpType, PropertyIds::SetValue.toString(), nullptr);
    storeRangeInTree (c, juce::NormalisableRange<double> (0.5, 1.1, 0.5, 1.0), nullptr);

    setValueTreeProperty (PropertyIds::DynamicBypass,
                          getNodeIdFromDescription (description) + "." + getParameterIdFromDescription (description));

    macroTree.getOrCreateChildWithName (PropertyIds::Connections, getUndoManager()).appendChild (c, getUndoManager());
}

namespace
{
/** Tree levels a saved network may use: the reader's limit less room for the processor tree the
    network is saved inside (a module tree holds networks a few processors deep). */
constexpr int maxSavedNetworkLevels = ovra::BoundedTreeReader::Limits::maxDepth - 32;

/** The levels of t and everything below it (1 for a tree without children). */
int levelsFrom (const juce::ValueTree& t)
{
    // A tree without children keeps 0 here and returns 1. A node whose "Properties" child holds
    // one property counts 3 levels.
    int deepest = 0;

    for (const auto& c : t)
        deepest = juce::jmax (deepest, levelsFrom (c));

    return deepest + 1;
}

/** The levels from the outermost tree down to t, t included. */
int levelsDownTo (juce::ValueTree t)
{
    int n = 0;

    for (; t.isValid(); t = t.getParent())
        ++n;

    return n;
}
} // namespace

void NodeBase::setParent (const juce::var& parentArgument, int indexInParent)
{
    // Tree listeners are called synchronously while the node is removed and added again, and
    // isBeingMoved answers true to them during that time. The setter restores the old value on
    // every way out, including a script error.
    const juce::ScopedValueSetter<bool> moving (moveInProgress, true);
    auto* network = parentNetwork.get();

    if (network == nullptr)
        return;

    juce::var parent = parentArgument;

    // The network itself stands for its root node, so a script can pass either one.
    if (parent.getObject() == network)
        parent = juce::var (network->getRootNode());

    const auto resolved = network->get (parent);
    // Null for anything that is not a container, including an ordinary node; such arguments are
    // dealt with at the end.
    auto* container = dynamic_cast<NodeContainer*> (dynamic_cast<NodeBase*> (resolved.getObject()));

    // A node moved into itself or below itself would leave the tree (JUCE refuses the loop): the
    // move is refused before anything changes.
    if (container != nullptr)
    {
        // The tests below use trees rather than parent pointers, so they also hold for a container
        // that has not been adopted by a parent yet.
        auto target = container->asNode().getValueTree();

        if (target == data || target.isAChildOf (data))
            throwScriptError ("can't move node " + readId() + " into itself");

        // Refused now, where the script builds it, rather than when a saved state that holds it
        // is refused as too deep to load and the whole preset is lost.
        const int levels = levelsDownTo (container->getNodesTree()) + levelsFrom (data);

        if (levels > maxSavedNetworkLevels)
            throwScriptError ("can't move node " + readId() + " into " + container->asNode().readId() + ": the network would nest "
                              + juce::String (levels) + " tree levels deep, more than the " + juce::String (maxSavedNetworkLevels)
                              + " its saved state can be loaded with");
    }

    // A ValueTree has one parent at a time, and JUCE ignores adding a child to the parent it is
    // already in, so detaching first is also what makes reordering within one container work.
    if (auto oldParent = data.getParent(); oldParent.isValid())
        oldParent.removeChild (data, getUndoManager());

    if (container != nullptr)
    {
        auto nodeTree = container->getNodesTree();
        // The count is taken after the node was detached. Moving a node within a list of 3 leaves
        // 2 others, so 0 to 2 are valid positions, and 3 turns into -1, which appends.
        const int index = juce::isPositiveAndBelow (indexInParent, nodeTree.getNumChildren() + 1) ? indexInParent : -1;
        nodeTree.addChild (data, index, getUndoManager());
        return;
    }

    // Void and the empty string give empty text and mean "no parent", so they raise no error and
    // the node stays outside a container.
    const auto text = parentArgument.isObject() ? juce::String() : parentArgument.toString();

    if (text.isNotEmpty())
        throwScriptError ("parent node " + text + " not found.");

    if (auto* p = dynamic_cast<NodeContainer*> (findParentNode()))
        p->getNodesTree().removeChild (data, getUndoManager());
}

NodeBase* NodeBase::findParentNode() const
{
    // The adopting container comes first. Before adoption the tree is used: a node's tree sits in
    // a list whose own parent is the container's "Node" tree, hence two steps up. The root node
    // has no such grandparent and gets null, as does a node whose network is gone.
    if (auto* p = parentNode.get())
        return p;

    const auto grandParent = data.getParent().getParent();

    if (grandParent.isValid() && grandParent.hasType (PropertyIds::Node))
        if (auto* n = parentNetwork.get())
            return n->getNodeForValueTree (grandParent);

    return nullptr;
}

int NodeBase::getIndexInParent() const
{
    const auto parent = data.getParent();
    // The position among the siblings in the tree, or -1 while the node is detached.
    return parent.isValid() ? parent.indexOf (data) : -1;
}

bool NodeBase::isBeingMoved() const
{
    // Bounded by the tree's depth: each step goes one container up.
    for (auto* p = findParentNode(); p != nullptr; p = p->findParentNode())
        if (p->moveInProgress)
            return true;

    // Reached when no container above is moving. A node inside a container that is being moved
    // counts as moved too, though its own flag is false.
    return moveInProgress;
}

bool NodeBase::isVisibleInGraph() const
{
    // A folded node counts as not visible itself, just like the nodes at any depth inside it.
    if ((bool) data.getProperty (PropertyIds::Folded))
        return false;

    for (auto* p = findParentNode(); p != nullptr; p = p->findParentNode())
        if ((bool) p->data.getProperty (PropertyIds::Folded))
            return false;

    return true;
}

juce::Rectangle<int> NodeBase::getFoldAdjustedBounds (juce::Rectangle<int> r) const
{
    // Folding changes only the height here and keeps r's width, unlike getDisplayBounds, which
    // replaces both.
    return (bool) data.getProperty (PropertyIds::Folded) ? r.withHeight (24) : r;
}

juce::Rectangle<int> NodeBase::getDisplayBounds (juce::Rectangle<int> r) const
{
    if ((bool) data.getProperty (PropertyIds::Folded))
        return r.withSize (128, 24);

    return addCommentArea (r, getCommentWidth(), getCommentHeight());
}

juce::Rectangle<int> NodeBase::addCommentArea (juce::Rectangle<int> r, float commentWidth, float commentHeight)
{
    const double h = commentHeight;
    const double w = commentWidth;

    // The width grows only when there is a comment, while the height has a minimum of 20 either
    // way. With r at 108 x 28 and a comment of 300 x 60, the result is 438 x 80; with a height of
    // 0 it stays 108 x 28.
    if (h > 0.0)
        r.setWidth (r.getWidth() + roundHalfEven (w + 30.0));

    r.setHeight (juce::jmax (r.getHeight(), roundHalfEven (h + 20.0)));
    return r;
}

float NodeBase::getCommentHeight() const noexcept
{
    return helpManager->getCommentHeight();
}

float NodeBase::getCommentWidth() const noexcept
{
    return helpManager->getCommentWidth();
}

void NodeBase::writeModulationSignal (const juce::var& buffer)
{
    // Null for any argument that is not a buffer. The checks run from the argument to the node, so
    // a wrong buffer is reported before a wrong node type.
    auto* b = juce::VariantBuffer::getBuffer (buffer);

    if (b == nullptr)
        throwScriptError ("the argument is not a buffer.");

    if (b->getNumSamples() != modulationBufferSize)
        throwScriptError ("buffer size mismatch. Expected: " + juce::String (modulationBufferSize));

    auto* source = dynamic_cast<ModulationSourceNode*> (this);

    if (source == nullptr)
        throwScriptError ("No modulation node");

    // The script's buffer seen as one channel; the copy is skipped while a write is in progress.
    float* channels[1] = { b->getWritePointer() };
    // The view refers to the script's samples without copying or owning them, so it must not
    // outlive this call.
    juce::AudioBuffer<float> view (channels, 1, b->getNumSamples());
    source->fillAnalysisBuffer (view);
}
} // namespace vennet
