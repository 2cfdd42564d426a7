/*
 * Ties a toggle button to a processor attribute in both directions. A click flips the toggle state
 * inside JUCE, which calls buttonClicked, and that writes 1 or 0 as an undoable edit; updateValue
 * goes the other way, from attribute to toggle state. A momentary button bypasses JUCE's press
 * handling and sets the state itself on press and release, and both changes reach buttonClicked by
 * the same route. A press can also open or close the popup tile.
 */
#include "scripting/components/controls/VqToggleButton.h"

#include "scripting/components/controls/TilePopup.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/NumberTag.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{

VqToggleButton::VqToggleButton (const juce::String& name) : juce::ToggleButton (name)
{
    addListener (this);
    addChildComponent (getNumberTag());
    setWantsKeyboardFocus (false);

    setColour (itemColourId, juce::Colour (0x66333333));
    setColour (itemColour2Id, juce::Colour (0xfb111111));
    setColour (outlineColourId, juce::Colour (0x4cffffff));
}

VqToggleButton::~VqToggleButton()
{
    // A look-and-feel must not be deleted while the button still draws with it.
    if (ownedLookAndFeel != nullptr)
        setLookAndFeel (nullptr);

    ownedLookAndFeel.reset();
    abortTouch();
}

void VqToggleButton::setLookAndFeelOwned (juce::LookAndFeel* newLookAndFeel)
{
    // Resetting the owner to the pointer it already holds would delete the object still in use.
    if (newLookAndFeel == ownedLookAndFeel.get())
        return;

    // The button switches over first, so the old look-and-feel is no longer in use when the next
    // line deletes it.
    setLookAndFeel (newLookAndFeel);
    ownedLookAndFeel.reset (newLookAndFeel);
}

FloatingTilePopup* VqToggleButton::getCurrentPopup() const noexcept
{
    return dynamic_cast<FloatingTilePopup*> (currentPopup.getComponent());
}

void VqToggleButton::setup (Processor* p, int parameterIndex, const juce::String& parameterName)
{
    MacroControlledObject::setup (p, parameterIndex, parameterName);

    if (auto* mc = getMainController())
        mc->setGlobalLookAndFeel (*this);
}

void VqToggleButton::updateValue (juce::NotificationType)
{
    setEnabled (! isReadOnly());

    auto* p = getProcessor();

    if (p == nullptr)
        return;

    // The attribute is a float, so it is split at the middle: 0.49 is off, 0.5 is on.
    const bool on = p->getAttribute (getParameter()) >= 0.5f;

    if (on != getToggleState())
        setToggleState (on, valueNotification);
}

void VqToggleButton::touchAndHold (juce::Point<int>) { showMidiLearnMenu(); }

void VqToggleButton::buttonClicked (juce::Button*)
{
    auto* p = getProcessor();

    if (p == nullptr)
        return;

    // Read before the macro moves the attribute too, so that the undo step goes back to it.
    const float oldValue = p->getAttribute (getParameter());
    const bool on = getToggleState();
    mirrorMacroValue (on ? 127.0f : 0.0f);

    // In learn mode the click ends here, with no attribute write and no undo step.
    if (checkMacroLearnMode())
        return;

    setAttributeWithUndo (on ? 1.0f : 0.0f, true, oldValue);
}

void VqToggleButton::mouseDown (const juce::MouseEvent& e)
{
    if (! beginPress (e))
        return;

    startTouch (e.getPosition());

    juce::Component::SafePointer<juce::Component> self (this);

    // The notification runs buttonClicked before this call returns. The other branch normally
    // clicks on release, so there the popup toggles before the state does.
    if (momentary)
        setToggleState (true, juce::sendNotification);
    else
        juce::ToggleButton::mouseDown (e);

    // The click may rebuild the interface around the button.
    if (self != nullptr)
        togglePopup();
}

void VqToggleButton::mouseUp (const juce::MouseEvent& e)
{
    abortTouch();

    if (getMainController() == nullptr)
        return;

    if (momentary)
    {
        // The base class never saw this press, so it is not given the release either.
        setToggleState (false, juce::sendNotification);
        return;
    }

    juce::ToggleButton::mouseUp (e);
}

void VqToggleButton::resized() { getNumberTag().setBounds (getLocalBounds()); }

void VqToggleButton::togglePopup() { TilePopup::toggle (*this, popupData, popupPosition, currentPopup); }

} // namespace ovra
