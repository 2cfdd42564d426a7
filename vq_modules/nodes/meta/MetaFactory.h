#pragma once

#include "nodegraph/core/NodeFactory.h"

namespace vennet::meta
{
/** "meta": the compiled networks. Unlike the library's other factories it exists once in the
    process and every network shares it (each points it at itself before it asks for a node). Its
    rows keep their order; a row whose network is not built yet registers nothing. No network has
    a polyphonic form. */
class Factory : public NodeFactory
{
public:
    /** The shared factory, made on the first request (the node registry owns it). */
    static Factory* getInstance();

    juce::Identifier getId() const override;

    /** The registry's creator of the shared factory. */
    static NodeFactory* create (DspNetwork* network);

private:
    explicit Factory (DspNetwork* network);

    JUCE_DECLARE_NON_COPYABLE (Factory)
};
} // namespace vennet::meta
