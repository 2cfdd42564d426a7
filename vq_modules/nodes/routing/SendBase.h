#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vennet::routing
{
/** What the display of a send or receive node shows: whether the node is linked to its partner
    and the colour of the link (the receive node's own colour). Holds no data. Message thread. */
class SendBase
{
public:
    virtual ~SendBase() = default;

    virtual juce::Colour getColour() const = 0;
    virtual bool isConnected() const = 0;
};
} // namespace vennet::routing
