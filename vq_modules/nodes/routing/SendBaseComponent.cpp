#include "vq_modules/nodes/routing/SendBaseComponent.h"

namespace vennet::routing
{
SendBaseComponent::SendBaseComponent (SendBase* object, ovra::PooledUIUpdater* updater) : ExtraComponent (object, updater)
{
    if (auto* o = getObject())
        refresh (*o);

    setSize (128, 5);
}

void SendBaseComponent::refresh (SendBase& object)
{
    const bool nowConnected = object.isConnected();
    const auto nowColour = object.getColour();

    if (nowConnected == connected && nowColour == colour)
        return;

    connected = nowConnected;
    colour = nowColour;
    repaint();
}

void SendBaseComponent::paint (juce::Graphics& g)
{
    if (! connected)
        return;

    g.setColour (colour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.5f);
}
} // namespace vennet::routing
