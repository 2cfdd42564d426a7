#pragma once

#include "nodegraph/core/DspNetwork.h"
#include "vq_core/notification/valuetree/PropertyListener.h"
#include "vq_core/notification/valuetree/RemoveListener.h"

namespace vennet
{
/** What a macro connection and a modulation target share: the connection's tree, its operation,
    output range and inversion, the target parameter (kept alive), script access to the tree
    ("getLastValue", "get", "set"), and the removal of the tree when the target node is deleted.
    Built and used on the thread that edits the trees; the value paths built from it never refer
    to the connection object. */
class ConnectionBase : public ovra::ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ConnectionBase>;

    enum OpType
    {
        SetValue = 0,
        Multiply = 1,
        Add = 2
    };

    ConnectionBase (ovra::ScriptObjectOwner* owner, const juce::ValueTree& data);
    ~ConnectionBase() override;

    juce::Identifier getObjectName() const override { return "Connection"; }
    juce::String getDebugName() const override { return "Connection"; }

    /** True when the tree is invalid or has left its parent (the connection was removed). */
    bool objectDeleted() const override { return ! data.isValid() || ! data.getParent().isValid(); }
    bool objectExists() const override { return ! objectDeleted(); }

    virtual double getLastValue() const { return 0.0; }
    virtual bool isModulationConnection() const { return false; }

    /** Removes the connection's tree, at once and on the removing thread, when the tree of the
        node named by "NodeId" leaves its parent (not when a container holding it does, nor while
        the node is moved). The owner only supplies the network. Message or script thread. */
    void watchTargetRemoval (NodeBase* owner);

    static bool matchesTarget (NodeBase::Parameter* p, const juce::ValueTree& connectionTree)
    {
        return connectionMatchesTarget (p, connectionTree);
    }

    NodeBase::Parameter* getTargetParameter() const noexcept { return targetParameter.get(); }
    int getOpType() const noexcept { return opType; }
    const juce::NormalisableRange<double>& getRange() const noexcept { return range; }
    bool isInverted() const noexcept { return inverted; }
    juce::ValueTree getConnectionTree() const { return data; }

protected:
    juce::ValueTree data;
    ovra::valuetree::PropertyListener opTypeListener;
    ovra::valuetree::RemoveListener targetRemovalListener;
    int opType = SetValue;
    juce::NormalisableRange<double> range;
    bool inverted = false;
    NodeBase::Parameter::Ptr targetParameter;

private:
    struct Wrapper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionBase)
};
} // namespace vennet
