/*
 * Keeps a list selection and a processor attribute in step, in both directions. The box is its own
 * listener, so a choice by the user arrives in comboBoxChanged and is written with undo. In
 * return, updateValue reads the attribute and selects the matching item silently, so it does not
 * set off a new write. A press has to pass beginPress before the hold timer or the box sees it.
 */
#include "scripting/components/controls/VqComboBox.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/NumberTag.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{

VqComboBox::VqComboBox (const juce::String& name)
    : juce::ComboBox (name), font (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 13.0f))
{
    addListener (this);
    addChildComponent (getNumberTag());
    setWantsKeyboardFocus (false);

    setColour (itemColourId, juce::Colour (0x66333333));
    setColour (itemColour2Id, juce::Colour (0xfb111111));
    setColour (outlineColourId, juce::Colour (0x4cffffff));
    setColour (textColourId, juce::Colour (0xffffffff));
}

VqComboBox::~VqComboBox() { abortTouch(); }

void VqComboBox::setup (Processor* p, int parameterIndex, const juce::String& parameterName)
{
    MacroControlledObject::setup (p, parameterIndex, parameterName);

    if (auto* mc = getMainController())
        mc->setGlobalLookAndFeel (*this);
}

juce::NormalisableRange<double> VqComboBox::getRange() const
{
    // Set member by member: a list of one item (or none) has no length, which the range's
    // constructor does not take.
    juce::NormalisableRange<double> r;
    r.start = 1.0;
    // Four items give 1 to 4, matching the item ids; an empty list gives 1 to 1.
    r.end = juce::jmax (1.0, (double) getNumItems());
    r.interval = 1.0;
    r.skew = 1.0;
    return r;
}

void VqComboBox::updateValue (juce::NotificationType)
{
    const bool readOnly = isReadOnly();

    if (! readOnly)
        getNumberTag().setNumber (0);

    setEnabled (! readOnly);

    // The attribute is a float, so it is rounded to an id: 2.0 selects the item with id 2.
    if (auto* p = getProcessor())
        setSelectedId (juce::roundToInt (p->getAttribute (getParameter())), juce::dontSendNotification);
}

void VqComboBox::touchAndHold (juce::Point<int>) { showMidiLearnMenu(); }

void VqComboBox::comboBoxChanged (juce::ComboBox*)
{
    const int id = getSelectedId();
    auto* p = getProcessor();

    if (id == 0 || p == nullptr)
        return;

    // Read before the macro moves the attribute too, so that the undo step goes back to it.
    const float oldValue = p->getAttribute (getParameter());
    mirrorValueToMacro ((double) id);

    // When this returns true, the choice has gone through the mirror call above but the attribute
    // is left as it was.
    if (! checkMacroLearnMode())
        setAttributeWithUndo ((float) id, true, oldValue);
}

void VqComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (! beginPress (e))
        return;

    startTouch (e.getPosition());
    juce::ComboBox::mouseDown (e);
}

void VqComboBox::mouseUp (const juce::MouseEvent& e)
{
    // A release within the second stops the timer, so an ordinary click does not bring up the
    // MIDI-learn menu as well.
    abortTouch();
    juce::ComboBox::mouseUp (e);
}

void VqComboBox::resized()
{
    juce::ComboBox::resized();
    getNumberTag().setBounds (getLocalBounds());
}

} // namespace ovra
