#pragma once

#include "ui/buttons/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** A shape button with an icon for each toggle state and a highlight colour for the on state.
    Both icons come from a path factory at construction (the factory is not kept). Off it draws
    white at alpha 0x7f (0xcc under the mouse, opaque when pressed); on it draws the on colour at
    alpha 0xcc (opaque under the mouse and when pressed). Message thread only. */
class OvraShapeButton : public juce::ShapeButton,
                        private juce::Button::Listener
{
public:
    static inline const juce::Colour defaultOnColour { 0xff90ffb1 };
    static inline const juce::Colour offNormalColour { 0x7fffffff };
    static inline const juce::Colour offOverColour { 0xccffffff };
    static inline const juce::Colour offDownColour { 0xffffffff };

    /** The on shape is the factory's path for the name, the off shape its path for offShapeName
        (the on shape again when that is empty). A given listener is told of every click. */
    OvraShapeButton (const juce::String& name, juce::Button::Listener* listener, PathFactory& factory,
                     const juce::String& offShapeName = {});
    ~OvraShapeButton() override;

    /** From now on every click toggles the state, and shape and colours follow it. */
    void setToggleModeWithColourChange();

    /** Sets the state without telling any listener and shows its shape and colours; nothing when
        the button is in that state already. */
    void setToggleStateAndUpdateIcon (bool shouldBeOn);

    /** Sets the colours of the current state. */
    void refreshButtonColours();

    /** Shows the shape of the current state. */
    void refreshShape();

    void setOnColour (juce::Colour c) { onColour = c; refreshButtonColours(); }
    juce::Colour getOnColour() const noexcept { return onColour; }

    const juce::Path& getOnShape() const noexcept { return onShape; }
    const juce::Path& getOffShape() const noexcept { return offShape; }

private:
    void buttonClicked (juce::Button*) override;

    juce::Colour onColour = defaultOnColour;
    juce::Path onShape;
    juce::Path offShape;
    bool listensToItself = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvraShapeButton)
};
} // namespace ovra
