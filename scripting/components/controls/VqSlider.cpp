/*
 * Binds a slider to one processor attribute, with a range, unit and text format chosen by mode.
 * The slider listens to itself: sliderValueChanged writes the attribute during a drag, and
 * sliderDragEnded records one undoable edit from the value saved in sliderDragStarted. In the
 * other direction updateValue shows the attribute without notification, so the two paths do not
 * feed each other. mouseDown decides whether a press reaches the base slider, and pressTaken
 * carries that decision to the drag and the release. A shift-press can open a text entry instead,
 * whose text goes through getValueFromText.
 */
#include "scripting/components/controls/VqSlider.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/NumberTag.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/main/TempoSyncer.h"
#include "vq_core/util/OutsideText.h"

#include <cmath>

namespace ovra
{

namespace
{
/** A range with a skew that puts centre at the middle of the travel. */
juce::NormalisableRange<double> skewedRange (double start, double end, double interval, double centre)
{
    juce::NormalisableRange<double> r (start, end, interval);
    // The centre must lie strictly between the ends. For 0 to 20000 with centre 1000 the skew is
    // log (0.5) / log (0.05), about 0.23, so the lower half of the travel covers 0 to 1000.
    r.setSkewForCentre (centre);
    return r;
}
} // namespace

VqSlider::VqSlider (const juce::String& name) : juce::Slider (name)
{
    addChildComponent (getNumberTag());
    setScrollWheelEnabled (true);
    addListener (this);
    setWantsKeyboardFocus (false);

    setColour (itemColourId, juce::Colour (0x66333333));
    setColour (itemColour2Id, juce::Colour (0xfb111111));
    setColour (outlineColourId, juce::Colour (0x4cffffff));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0x7f90ffb1));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
}

VqSlider::~VqSlider()
{
    // Deleted during a drag (an editor closed under the mouse), the slider ends the drag in its
    // own destructor and tells its listeners: this one is gone by then.
    removeListener (this);
    closeTextEntry();

    // A look-and-feel must not be deleted while the slider still draws with it.
    if (ownedLookAndFeel != nullptr)
        setLookAndFeel (nullptr);

    ownedLookAndFeel.reset();
    abortTouch();
}

// ------------------------------------------------------------------------------------ modes

juce::NormalisableRange<double> VqSlider::getRangeForMode (int m)
{
    switch (m)
    {
        case Frequency: return skewedRange (20.0, 20000.0, 1.0, 1500.0);
        case Decibel: return skewedRange (-100.0, 0.0, 0.1, -18.0);
        case Time: return skewedRange (0.0, 20000.0, 1.0, 1000.0);
        case TempoSync: return { 0.0, 18.0, 1.0 };
        case Discrete: return { 0.0, 1.0, 1.0 };
        case Pan: return { -100.0, 100.0, 1.0 };
        case Linear:
        case NormalizedPercentage: return { 0.0, 1.0, 0.01 };
        // An interval of 0 means no snapping: a mode without a case of its own gets a continuous 0
        // to 1.
        default: return { 0.0, 1.0, 0.0 };
    }
}

juce::String VqSlider::getSuffixForMode (int m, double value)
{
    switch (m)
    {
        case Frequency: return " Hz";
        case Decibel: return " dB";
        case Time: return " ms";
        // Only a positive value reads as right; 0 shares the "L" of the negative side.
        case Pan: return value > 0.0 ? "R" : "L";
        case NormalizedPercentage: return "%";
        default: return {};
    }
}

juce::String VqSlider::getPercentageText (double share)
{
    // A hundredth of a per cent covers what a float share (a host's value) loses.
    constexpr double slack = 1.0e-4;
    const double percent = juce::jlimit (-1.0e15, 1.0e15, share * 100.0);
    // The cast drops the fraction. A float share of 0.29 comes out near 28.9999992 per cent and
    // would read 28; with the slack it reads 29, while 28.7 still reads 28. The limit above keeps
    // the cast within what an int64 holds.
    return juce::String ((juce::int64) (percent + (percent < 0.0 ? -slack : slack)));
}

void VqSlider::storeModeValue (double value) noexcept
{
    // A mode number outside the list has no slot, so its value is not remembered.
    if (juce::isPositiveAndBelow (mode, (int) numModes))
        modeValues[(size_t) mode] = value;
}

void VqSlider::applyRange()
{
    setRange (range.start, range.end, range.interval);
    // setRange takes no skew, so it has to be set separately; otherwise a linear mode chosen after
    // Frequency would keep the frequency curve.
    setSkewFactor (range.skew, false);
}

void VqSlider::showModeValue()
{
    // Pan is the one mode whose suffix depends on the value, so its slot can be passed whatever
    // the mode is.
    setTextValueSuffix (getSuffixForMode (mode, modeValues[(size_t) Pan]));

    // Shown without notification, so changing the mode does not write the remembered value to the
    // processor.
    if (juce::isPositiveAndBelow (mode, (int) numModes))
        setValue (modeValues[(size_t) mode], juce::dontSendNotification);

    repaint();
}

void VqSlider::setModeIndex (int newMode)
{
    // Returning here also keeps a custom range that setMode gave to the current mode.
    if (newMode == mode)
        return;

    mode = newMode;
    range = getRangeForMode (mode);
    // The range has to go in before the value, because the slider limits a value to the range it
    // has at that moment: a remembered 5000 shown while the range is still 0 to 1 would become 1.
    applyRange();
    showModeValue();
}

void VqSlider::setMode (int newMode, double minimum, double maximum, double middlePosition, double stepSize)
{
    const bool hasMiddle = middlePosition != unset;
    const bool hasStep = stepSize != unset;

    // The middle may not touch either end, since the skew is worked out from the logarithm of its
    // position: at the minimum that is log (0), at the maximum a division by log (1) = 0. A step
    // of 0 is accepted and means no snapping. If the test fails, the mode stays unchanged too.
    const bool valid = std::isfinite (minimum) && std::isfinite (maximum) && minimum < maximum
                       && (! hasStep || (std::isfinite (stepSize) && stepSize >= 0.0))
                       && (! hasMiddle || (std::isfinite (middlePosition) && middlePosition > minimum && middlePosition < maximum));

    if (! valid)
    {
        if (auto* mc = getMainController())
            mc->writeToConsole (getName() + ": the slider range " + juce::String (minimum) + " .. " + juce::String (maximum)
                                + " (middle " + juce::String (middlePosition) + ", step " + juce::String (stepSize)
                                + ") is not usable; the slider keeps its range");
        return;
    }

    juce::NormalisableRange<double> r (minimum, maximum, hasStep ? stepSize : 0.01);

    if (hasMiddle)
        r.setSkewForCentre (middlePosition);

    range = r;
    applyRange();

    if (newMode != mode)
    {
        // The mode is set directly and not through setModeIndex, which would replace the range
        // just given with the standard one. Frequency with 100 to 5000 therefore keeps those
        // limits.
        mode = newMode;
        showModeValue();
    }
}

void VqSlider::setLookAndFeelOwned (juce::LookAndFeel* newLookAndFeel)
{
    // Resetting the owner to the pointer it already holds would delete the object while the slider
    // still uses it.
    if (newLookAndFeel == ownedLookAndFeel.get())
        return;

    // The slider switches over first, because the reset below deletes the previous look-and-feel.
    setLookAndFeel (newLookAndFeel);
    ownedLookAndFeel.reset (newLookAndFeel);
}

// ------------------------------------------------------------------------------------ texts

juce::String VqSlider::getTextFromValue (double value)
{
    // The base class appends the suffix to the number, so it must be in place before the text is
    // built.
    if (mode == Pan)
        setTextValueSuffix (getSuffixForMode (Pan, modeValues[(size_t) Pan]));

    // Infinity and NaN have no meaningful rounding or list index, so they skip the mode formats.
    if (! std::isfinite (value))
        return juce::Slider::getTextFromValue (value);

    switch (mode)
    {
        // 25 reads "25.0 Hz", 440.3 reads "440 Hz" and 1500 reads "1.5 kHz".
        case Frequency:
            if (value < 30.0)
                return juce::String (value, 1) + " Hz";
            if (value < 1000.0)
                return juce::String (juce::roundToInt (value)) + " Hz";
            return juce::String (value / 1000.0, 1) + " kHz";

        case TempoSync:
            // The value is limited before the cast, as a double too large for an int has no
            // defined conversion.
            return getTempoName ((int) juce::jlimit (-1.0, 1000.0, value));

        case NormalizedPercentage:
            return getPercentageText (value) + "%";

        default:
            return juce::Slider::getTextFromValue (value);
    }
}

double VqSlider::getValueFromText (const juce::String& text)
{
    switch (mode)
    {
        case Frequency:
            // Undoes the scaling of getTextFromValue: "1.5 kHz" becomes 1500, while "440 Hz" stays
            // 440.
            return OutsideText::toDouble (text) * (text.contains ("kHz") ? 1000.0 : 1.0);

        case TempoSync:
        {
            // The value is the position in the name list, and the text must match a name exactly;
            // anything else gives Quarter.
            const int index = TempoSyncer::getTempoNames().indexOf (text);
            return index >= 0 ? (double) index : (double) TempoSyncer::Quarter;
        }

        case NormalizedPercentage:
            return OutsideText::toDouble (text) / 100.0;

        default:
            return juce::Slider::getValueFromText (text);
    }
}

// ------------------------------------------------------------------------------------ binding

void VqSlider::setup (Processor* p, int parameterIndex, const juce::String& parameterName)
{
    MacroControlledObject::setup (p, parameterIndex, parameterName);

    if (auto* mc = getMainController())
        mc->setGlobalLookAndFeel (*this);

    // Values remembered per mode belong to the previous binding and must not show up on the new
    // one.
    modeValues.fill (0.0);

    const double defaultValue = p != nullptr ? (double) p->getDefaultValue (parameterIndex) : 0.0;
    // With this modifier a single alt-click resets to the default as a double-click does.
    setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);

    setName (parameterName);
}

void VqSlider::updateValue (juce::NotificationType)
{
    const bool readOnly = isReadOnly();
    setEnabled (! readOnly);
    // The tag counts from 1, so macro index 2 shows as 3; 0 is passed while the slider can be
    // edited.
    getNumberTag().setNumber (readOnly ? getMacroIndex() + 1 : 0);

    auto* p = getProcessor();

    if (p == nullptr)
        return;

    const double v = (double) p->getAttribute (getParameter());
    storeModeValue (v);

    // Without notification, since sliderValueChanged would otherwise write the value just read
    // back to the processor. A two-value slider has no single value to set.
    if (getSliderStyle() != TwoValueHorizontal)
        setValue (v, juce::dontSendNotification);
}

void VqSlider::touchAndHold (juce::Point<int>) { showMidiLearnMenu(); }

// ------------------------------------------------------------------------------------ mouse

void VqSlider::mouseDown (const juce::MouseEvent& e)
{
    // Each early return below leaves this false, so the drag and release of such a press stop
    // before the base slider.
    pressTaken = false;
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    if (! e.mods.isLeftButtonDown() || e.mods.isCommandDown())
    {
        showMidiLearnMenu();
        return;
    }

    if (e.mods.isShiftDown() && getWidth() > minTextEntryWidth)
    {
        openTextEntry();
        return;
    }

    mc->setControlsChanged();
    checkMacroLearnMode();

    if (isConnectedToGlobalModulator())
        return;

    pressTaken = true;
    juce::Slider::mouseDown (e);
    // The base call can reach sliderDragStarted, which starts the hold at 0, 0; starting it again
    // afterwards puts the real press position in its place.
    startTouch (e.getPosition());
}

void VqSlider::mouseDrag (const juce::MouseEvent& e)
{
    // Noted before any return, so a moving finger rules out the hold even when the slider itself
    // does not follow it.
    setDragDistance ((float) e.getDistanceFromDragStart());

    // The slider would keep dragging with the state of an earlier press it was given.
    if (! pressTaken)
        return;

    auto* parent = getParentComponent();

    if (isEnabled() && (parent == nullptr || parent->isEnabled()))
        juce::Slider::mouseDrag (e);
}

void VqSlider::mouseUp (const juce::MouseEvent& e)
{
    abortTouch();

    if (! pressTaken)
        return;

    pressTaken = false;
    juce::Slider::mouseUp (e);
}

void VqSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The reset is a user edit like a drag: not on an unbound slider, nor on one a modulator drives.
    if (getProcessor() == nullptr || isConnectedToGlobalModulator())
        return;

    juce::Slider::mouseDoubleClick (e);
}

void VqSlider::resized()
{
    juce::Slider::resized();
    getNumberTag().setBounds (getLocalBounds());
}

// ------------------------------------------------------------------------------------ listener

void VqSlider::sliderValueChanged (juce::Slider*)
{
    auto* p = getProcessor();

    if (p == nullptr)
        return;

    // The value object holds the value of every style (getValue is not for two-value sliders).
    const double value = (double) getValueObject().getValue();
    mirrorValueToMacro (value);

    if (checkMacroLearnMode() || getSliderStyle() == TwoValueHorizontal)
        return;

    storeModeValue (value);
    // Written without an undo step, since a drag passes here many times. Dragging from 0.2 to 0.8
    // writes the values in between, and the one step made in sliderDragEnded goes back to 0.2.
    p->setAttribute (getParameter(), (float) value, juce::sendNotificationAsync);
}

void VqSlider::sliderDragStarted (juce::Slider*)
{
    // Saved before the drag moves the attribute; at its end the old value could no longer be read
    // from the processor.
    dragStartValue = (double) getValueObject().getValue();
    startTouch ({ 0, 0 });
}

void VqSlider::sliderDragEnded (juce::Slider*)
{
    abortTouch();

    // A two-value slider has no single value to write.
    if (getSliderStyle() == TwoValueHorizontal)
        return;

    setAttributeWithUndo ((float) getValue(), true, (float) dragStartValue);
}

// ------------------------------------------------------------------------------------ text entry

void VqSlider::openTextEntry()
{
    // At most one entry is open at a time, so a second shift-press starts afresh from the current
    // value.
    closeTextEntry();

    inputEditor = std::make_unique<juce::TextEditor>();
    auto& ed = *inputEditor;
    addAndMakeVisible (ed);
    ed.setBounds (0, 0, getWidth(), textEntryHeight);
    ed.addListener (this);

    ed.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x99000000));
    ed.setColour (juce::TextEditor::textColourId, juce::Colour (0xccffffff));
    ed.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff000000));
    ed.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x7fffffff));
    ed.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    ed.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffffffff));

    ed.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    ed.setBorder (juce::BorderSize<int> (0));
    ed.setJustification (juce::Justification::centred);
    ed.setText (getTextFromValue (getValue()), juce::dontSendNotification);
    // The order counts: selecting needs the text in place, and the focus can only be taken once
    // the editor is on screen. Typing then replaces the whole text.
    ed.selectAll();
    ed.grabKeyboardFocus();
}

void VqSlider::acceptTextEntry()
{
    if (inputEditor == nullptr)
        return;

    const double v = getValueFromText (inputEditor->getText());
    const auto r = getRange();

    // The first test leaves out the upper end and the second lets it in: for 0 to 100, 100 is
    // accepted. Values such as 100.5 are dropped, not limited, and the entry closes with the
    // attribute unchanged.
    if ((v >= r.start && v < juce::jmax (r.start, r.end)) || v == getMaximum())
        setAttributeWithUndo ((float) v);

    closeTextEntry();
}

void VqSlider::closeTextEntry()
{
    // The editor calls its listeners from a posted message that checks whether it still exists,
    // so it may go from inside its own callback.
    if (inputEditor == nullptr)
        return;

    // The listener goes first, because removing a focused editor makes it lose the focus, and that
    // must not call back into the slider.
    inputEditor->removeListener (this);
    removeChildComponent (inputEditor.get());
    inputEditor.reset();
}

} // namespace ovra
