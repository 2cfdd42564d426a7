#pragma once

#include "nodegraph/core/NodeFactory.h"

namespace vennet
{
/** The "container" factory, the first of every network's factories: "chain", "split", "multi",
    "modchain", "midichain", "frame1_block", "frame2_block", "framex_block", "oversample2x" to
    "oversample16x" and "fix8_block" to "fix256_block", in that order, all in the one-voice list (a
    container is polyphonic by position, not by type). The frame, oversampling and fixed-block rows
    are those whose template creator the node library has registered; without one they are not
    listed and create nothing. */
class NodeContainerFactory : public NodeFactory
{
public:
    explicit NodeContainerFactory (DspNetwork* network);

    juce::Identifier getId() const override;
};
} // namespace vennet
