#pragma once

#include "nodegraph/export/HardcodedNode.h"
#include "nodegraph/nodes/OvraDspBase.h"

namespace vennet
{
/** The base of every compiled network: a DSP object that a wrapper node carries, and the
    HardcodedNode that its generated parameter code fills. Initialising it with the wrapping node
    binds the node's tree and undo manager. */
class hardcoded_base : public OvraDspBase,
                       public HardcodedNode
{
public:
    HardcodedNode* asHardcodedNode() override { return this; }

    /** Binds the wrapping node's tree and undo manager (the thread that builds the node). */
    void initialise (NodeBase* node) override;
};

/** A compiled network whose nodes live in one compiled object that the generated class owns; the
    object's interface slots are forwarded to it once it is set. */
class hardcoded_pimpl : public hardcoded_base
{
public:
    void prepare (PrepareSpecs specs) override;
    void handleEvent (ovra::OvraEvent& e) override;
    bool isPolyphonic() const override;
    int getDisplayWidth() const override;
    int getDisplayHeight() const override;

protected:
    /** The compiled object of the network's nodes; owned by the generated class, null until set. */
    OvraDspBase* pimpl = nullptr;
};
} // namespace vennet
