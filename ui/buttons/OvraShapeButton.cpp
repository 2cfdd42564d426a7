/*
 * Shows one of two icons and one of two colour sets according to the button's toggle state. Shape
 * and colours are copied into the base class, so they must be refreshed after a state change: on a
 * click through the button listening to itself, on a silent change directly.
 */
#include "ui/buttons/OvraShapeButton.h"

namespace ovra
{
// The off shape may copy the on shape, so onShape must stay declared before offShape.
OvraShapeButton::OvraShapeButton (const juce::String& name, juce::Button::Listener* listener, PathFactory& factory,
                                  const juce::String& offShapeName)
    : juce::ShapeButton (name, offNormalColour, offOverColour, offDownColour),
      onShape (factory.createPath (name)),
      offShape (offShapeName.isNotEmpty() ? factory.createPath (offShapeName) : onShape)
{
    if (listener != nullptr)
        addListener (listener);

    refreshShape();
    refreshButtonColours();
}

OvraShapeButton::~OvraShapeButton()
{
    removeListener (this);
}

void OvraShapeButton::setToggleModeWithColourChange()
{
    setClickingTogglesState (true);

    // Repeated calls register the button with itself just once.
    if (! listensToItself)
    {
        addListener (this);
        listensToItself = true;
    }
}

void OvraShapeButton::setToggleStateAndUpdateIcon (bool shouldBeOn)
{
    if (getToggleState() == shouldBeOn)
        return;

    // No listener runs here, buttonClicked included, hence the two refreshes below.
    setToggleState (shouldBeOn, juce::dontSendNotification);
    refreshButtonColours();
    refreshShape();
}

void OvraShapeButton::refreshButtonColours()
{
    if (getToggleState())
        setColours (onColour.withAlpha ((juce::uint8) 0xcc), onColour, onColour);
    else
        setColours (offNormalColour, offOverColour, offDownColour);
}

void OvraShapeButton::refreshShape()
{
    // Keeps the button's size and the shape's proportions, with a drop shadow.
    setShape (getToggleState() ? onShape : offShape, false, true, true);
}

// The state has already flipped when listeners are called, so both refreshes see the new one.
void OvraShapeButton::buttonClicked (juce::Button*)
{
    refreshShape();
    refreshButtonColours();
}
} // namespace ovra
