#pragma once

#include "nodegraph/export/HardcodedNode.h"
#include "nodegraph/nodes/OvraDspBase.h"

#include <memory>

namespace vennet
{
/** The base of every compiled network: a DSP object that a wrapper node carries, and the
    HardcodedNode that its generated parameter code fills. Initialising it with the wrapping node
    binds the node's tree and undo manager. Its display stacks the displays of the inner objects
    named in displayIds; its size is known once the display was made. */
class hardcoded_base : public OvraDspBase,
                       public HardcodedNode
{
public:
    HardcodedNode* asHardcodedNode() override { return this; }

    /** Binds the wrapping node's tree and undo manager (the thread that builds the node). */
    void initialise (NodeBase* node) override;

    /** The size of the last display made; 0 before one was made or when there was none. */
    int getDisplayWidth() const override { return juce::jmax (0, displayWidth); }
    int getDisplayHeight() const override { return juce::jmax (0, displayHeight); }

    /** A HardcodedNodeComponent of the display ids (the caller owns it); null without display
        ids. Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

private:
    int displayHeight = -1;
    int displayWidth = -1;
};

/** A compiled network whose inner objects live in one implementation object, which the instance
    makes in its constructor. It goes before the registry of the base, whose combined parameters
    call into the inner objects: members go before bases. */
class hardcoded_pimpl : public hardcoded_base
{
public:
    /** What an instance keeps its inner objects in. */
    struct Implementation
    {
        virtual ~Implementation() = default;
    };

protected:
    /** The implementation object as the type the instance made it with. */
    template <typename ObjectsType>
    ObjectsType& implementationAs() const noexcept
    {
        return *static_cast<ObjectsType*> (pimpl.get());
    }

    std::unique_ptr<Implementation> pimpl;
};
} // namespace vennet
