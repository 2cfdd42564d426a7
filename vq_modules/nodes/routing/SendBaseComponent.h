#pragma once

#include "nodegraph/nodes/ExtraComponent.h"
#include "vq_modules/nodes/routing/SendBase.h"

namespace vennet::routing
{
/** The display of a send or a receive node: a bar of the link's colour while the node is
    linked, nothing otherwise. It keeps the state it drew last and repaints only when the
    object's answer changes (at construction and on every tick of the pooled UI timer). Starts
    128 x 5; the node's editor gives it the node's display size. Reaches its object only through
    the display base's weak reference, so it may outlive it. Message thread only. */
class SendBaseComponent : public OvraDspBase::ExtraComponent<SendBase>
{
public:
    SendBaseComponent (SendBase* object, ovra::PooledUIUpdater* updater);

    void paint (juce::Graphics& g) override;

    /** The state drawn last. */
    bool isShownConnected() const noexcept { return connected; }
    juce::Colour getShownColour() const noexcept { return colour; }

protected:
    void refresh (SendBase& object) override;

private:
    bool connected = false;
    juce::Colour colour { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE (SendBaseComponent)
};
} // namespace vennet::routing
