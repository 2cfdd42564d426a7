#pragma once

#include <functional>

namespace vennet
{
class OvraDspBase;

/** An inner object of a compiled network whose modulation output the network wires to its own
    targets in code (HardcodedNode::setInternalModulationParameter) instead of through connections.
    The function is set while the network builds its parameters; the object calls it on the
    rendering thread with each new value. */
class InternalModulationSource
{
public:
    virtual ~InternalModulationSource() = default;

    virtual void setModulationOutput (std::function<void (double)> f) = 0;
};

/** A wrapper a compiled network registers in place of the object it holds: the held object's node
    properties bind under the wrapper's registered ID. */
class CompiledWrapper
{
public:
    virtual ~CompiledWrapper() = default;

    virtual const OvraDspBase* getWrappedObject() const noexcept = 0;
};
} // namespace vennet
