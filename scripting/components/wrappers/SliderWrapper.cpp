/*
 * Keeps a slider widget in step with a script component: single property changes arrive in the
 * indexed updateComponent(), full refreshes in the other one, and both hand over to small update
 * methods that read the properties afresh. Because related properties are read together, it does
 * not matter which of them changed first. Values go to the widget without notification, so a
 * refresh does not echo back as an edit. In the other direction, the listener callbacks pass
 * two-thumb drags to the script component and control the value popup. The filmstrip data
 * remembered between calls keeps a refresh from installing the same look again.
 */
#include "scripting/components/wrappers/SliderWrapper.h"

#include "devtools/profiler/RealPaintProfiler.h"
#include "scripting/components/controls/VqSlider.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "ui/floating_tiles/ColourFromVar.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/FilmstripLookAndFeel.h"

#include <cmath>

namespace ovra::ScriptCreatedComponentWrappers
{
using SC = ScriptingApi::Content::ScriptComponent;
using SS = ScriptingApi::Content::ScriptSlider;

// The update methods find the slider through getComponent(), so setComponent() has to come before
// initAllProperties(); earlier they would see null and return without doing anything. The value is
// loaded once more at the end, when range and mode are in place.
SliderWrapper::SliderWrapper (ScriptContentComponent* cc, ScriptSlider* s, int i) : ScriptCreatedComponentWrapper (cc, i)
{
    auto* slider = new juce::RealPaintProfiler::Profiled<VqSlider> (s->getName().toString());
    slider->addListener (this);
    slider->setValue ((double) s->getValue(), juce::dontSendNotification);
    slider->setup (cc->getProcessor(), i, s->getName().toString());
    setComponent (slider);

    initAllProperties();
    slider->updateValue (juce::dontSendNotification);

    juce::MouseCursor cursor;

    if (getMouseCursorFromParentPanel (s, cursor))
        slider->setMouseCursor (cursor);
}

SliderWrapper::~SliderWrapper()
{
    // The component still exists here because the base class is destroyed after this body, so the
    // listener can be taken off before the wrapper is gone.
    if (auto* slider = getSlider())
        slider->removeListener (this);
}

// Gives null when there is no component or it is of another type, which is why the callers check
// before use.
VqSlider* SliderWrapper::getSlider() const { return dynamic_cast<VqSlider*> (getComponent()); }
SS* SliderWrapper::getScriptSlider() const { return dynamic_cast<SS*> (getScriptComponent()); }

juce::var SliderWrapper::property (int i) const
{
    auto* sc = getScriptComponent();
    // Without a script component the result is a void var, which converts to 0, false or an empty
    // string.
    return sc != nullptr ? sc->getScriptObjectProperty (i) : juce::var();
}

// ------------------------------------------------------------------------------------ properties

void SliderWrapper::updateComponent (int propertyIndex, juce::var newValue)
{
    ScriptCreatedComponentWrapper::updateComponent (propertyIndex, newValue);

    auto* slider = getSlider();

    if (slider == nullptr)
        return;

    switch (propertyIndex)
    {
        case SC::text: slider->setName (newValue.toString()); break;
        case SC::enabled: slider->setControlEnabled ((bool) newValue); break;
        // These properties depend on each other, so any of them rebuilds the whole range from the
        // stored properties, and newValue is not used.
        case SC::min:
        case SC::max:
        case SC::defaultValue:
        case SS::mode:
        case SS::stepSize:
        case SS::middlePosition:
        case SS::suffix: updateRange(); break;
        case SC::tooltip: slider->setTooltip (newValue.toString()); break;
        case SC::bgColour:
        case SC::itemColour:
        case SC::itemColour2:
        case SC::textColour: updateColours(); break;
        case SC::useUndoManager: slider->setUseUndoManager ((bool) newValue); break;
        case SS::style: updateStyle(); break;
        case SS::filmstripImage:
        case SS::numStrips:
        case SS::isVertical:
        case SS::scaleFactor: updateFilmstrip(); break;
        case SS::mouseSensitivity: updateSensitivity(); break;
        // Three properties share this branch, so newValue may belong to any of them. The wheel
        // setting is therefore read from its own property instead of from newValue.
        case SS::dragDirection:
        case SS::showTextBox:
        case SS::scrollWheel:
            slider->setScrollWheelEnabled ((bool) property (SS::scrollWheel));
            updateStyle();
            break;
        case SS::enableMidiLearn: slider->setMidiLearnEnabled ((bool) newValue); break;
        default: break;
    }
}

void SliderWrapper::updateComponent()
{
    auto* slider = getSlider();
    auto* ss = getScriptSlider();

    if (slider == nullptr || ss == nullptr)
        return;

    slider->setUseUndoManager ((bool) property (SC::useUndoManager));
    slider->setTooltip (property (SC::tooltip).toString());
    slider->setName (property (SC::text).toString());
    slider->setControlEnabled ((bool) property (SC::enabled));
    updateSensitivity();
    updateFilmstrip();
    updateRange();
    // Set after updateRange(), because a slider limits its value to the range it has at that
    // moment: 50 set while the range is still 0..1 would end up as 1.
    slider->setValue ((double) ss->getValue(), juce::dontSendNotification);

    // A filmstrip brings its own style and text box setting from updateFilmstrip(); updateStyle()
    // would overwrite both here.
    if (! ss->getFilmstripImage())
    {
        updateStyle();
        updateColours();
    }

    slider->repaint();
}

// The passed value is ignored and the slider refreshes itself. The tooltip comes second, as its
// text is made from the slider's value.
void SliderWrapper::updateValue (juce::var)
{
    if (auto* slider = getSlider())
        slider->updateValue (juce::dontSendNotification);

    updateTooltip();
}

void SliderWrapper::updateRange()
{
    auto* slider = getSlider();
    auto* ss = getScriptSlider();

    if (slider == nullptr || ss == nullptr)
        return;

    const double a = (double) property (SC::min);
    const double b = (double) property (SC::max);
    const int m = ss->getMode();

    // Tempo sync uses whole steps of 1 within 0..tempoSyncMaximum, with the centre halfway. A
    // minimum of 5 and a maximum of 40 give lo = 5, hi = 18 and a centre of 6.5 + 5 = 11.5. Step
    // size, middle position, suffix and default value play no part, since the method returns here.
    if (m == SS::TempoSync)
    {
        const double lo = juce::jmax (0.0, a);
        const double hi = juce::jmin ((double) tempoSyncMaximum, b);
        slider->setMode (SS::TempoSync, lo, hi, (hi - lo) / 2.0 + lo, 1.0);
        return;
    }

    const double e = (double) property (SS::stepSize);
    const double c = (double) property (SS::middlePosition);
    const double d = (double) property (SC::defaultValue);

    // The comparisons are written as negations so that NaN counts as invalid too: both a < b and e
    // > 0.0 are false for it. Equal ends and a zero step are also invalid, while a range that
    // reaches exactly to rangeLimit is accepted.
    const bool invalid = ! (a < b) || ! (e > 0.0) || a < -rangeLimit || b > rangeLimit;

    if (invalid)
    {
        slider->setMode (SS::Linear, 0.0, 1.0, VqSlider::unset, VqSlider::unset);
        slider->setSkewFactor (1.0, false);
        slider->setEnabled (false);
    }
    else
    {
        // The skew is reset first because setRange() keeps the current one: a curve from an
        // earlier middle position would otherwise survive when the new one is not usable.
        slider->setSkewFactor (1.0, false);
        // The step goes into the slider's own range too: a controller learned on it takes the
        // range from there, and must step as the control does.
        slider->setMode (m, a, b, VqSlider::unset, e);
        slider->setRange (a, b, e);

        // A middle position equal to the minimum means no skew, and so does one outside the range.
        if (c != a && c >= a && c < juce::jmax (a, b))
        {
            const auto range = slider->getRange();
            const double proportion = (c - range.start) / (range.end - range.start);

            // The skew is the exponent that moves the middle value to half of the travel. For
            // 0..100 with a middle of 25 the proportion is 0.25, and log(0.5) / log(0.25) = 0.5,
            // as 0.25 to the power of 0.5 is 0.5. Proportions 0 and 1 are left out because log(0)
            // is infinite and log(1) would make the divisor zero.
            if (proportion > 0.0 && proportion < 1.0)
                slider->setSkewFactor (std::log (0.5) / std::log (proportion), false);
        }

        if (m == SS::Linear)
            slider->setTextValueSuffix (property (SS::suffix).toString());
    }

    // Both ends count as inside. A default beyond them leaves the earlier double-click value as it
    // was.
    if (a <= d && d <= b)
        slider->setDoubleClickReturnValue (true, d);
}

void SliderWrapper::updateStyle()
{
    auto* slider = getSlider();
    auto* ss = getScriptSlider();

    if (slider == nullptr || ss == nullptr)
        return;

    auto style = juce::Slider::RotaryHorizontalVerticalDrag;

    switch (ss->getStyle())
    {
        case SS::Style::RotaryHorizontalVerticalDrag:
        {
            // Any text other than the two named directions, an empty one included, lets the drag
            // work on both axes.
            const auto direction = property (SS::dragDirection).toString();
            style = direction == "Horizontal" ? juce::Slider::RotaryHorizontalDrag
                  : direction == "Vertical"   ? juce::Slider::RotaryVerticalDrag
                                              : juce::Slider::RotaryHorizontalVerticalDrag;
            break;
        }
        case SS::Style::LinearBar: style = juce::Slider::LinearBar; break;
        case SS::Style::LinearBarVertical: style = juce::Slider::LinearBarVertical; break;
        case SS::Style::TwoValueHorizontal: style = juce::Slider::TwoValueHorizontal; break;
    }

    slider->setSliderStyle (style);

    if (style == juce::Slider::TwoValueHorizontal)
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        // Bars take their text box size from the slider's size at the time of this call. Without a
        // text box the outline colour is made transparent as well.
        if ((bool) property (SS::showTextBox))
        {
            slider->setTextBoxStyle (juce::Slider::TextBoxAbove, false, slider->getWidth(), slider->getHeight());
        }
        else
        {
            slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
            slider->setTextBoxStyle (juce::Slider::NoTextBox, true, slider->getWidth(), slider->getHeight());
        }
    }
}

// Each colour is stored under the framework's slider ids and again under the general component
// ids, so a look-and-feel that reads either set finds the same four colours.
void SliderWrapper::updateColours()
{
    auto* slider = getSlider();

    if (slider == nullptr)
        return;

    const auto bg = getColourFromVar (property (SC::bgColour));
    const auto item = getColourFromVar (property (SC::itemColour));
    const auto item2 = getColourFromVar (property (SC::itemColour2));
    const auto text = getColourFromVar (property (SC::textColour));

    slider->setColour (juce::Slider::backgroundColourId, bg);
    slider->setColour (juce::Slider::thumbColourId, item);
    slider->setColour (juce::Slider::trackColourId, item2);
    slider->setColour (juce::Slider::textBoxTextColourId, text);

    slider->setColour (outlineColourId, bg);
    slider->setColour (itemColourId, item);
    slider->setColour (itemColour2Id, item2);
    slider->setColour (textColourId, text);
}

void SliderWrapper::updateSensitivity()
{
    auto* slider = getSlider();

    if (slider == nullptr)
        return;

    const double s = (double) property (SS::mouseSensitivity);

    // 1.0 is the default: it leaves an extent a script set before as it was.
    if (s != 1.0 && std::isfinite (s))
        slider->setMouseDragSensitivity ((int) juce::jmax (s * dragPixelsPerSensitivity, 1.0));
}

void SliderWrapper::updateFilmstrip()
{
    auto* slider = getSlider();
    auto* ss = getScriptSlider();

    if (slider == nullptr || ss == nullptr)
        return;

    const auto& handle = ss->getFilmstripImage();
    auto* image = handle.getData();

    // With no image loaded, the look-and-feel and style already on the slider stay.
    if (image == nullptr)
        return;

    const auto reference = property (SS::filmstripImage).toString();
    const int strips = (int) property (SS::numStrips);
    const double scale = (double) property (SS::scaleFactor);

    // updateComponent() comes through here at every refresh; without this early return each one
    // would allocate and install another look-and-feel.
    if (reference == lastFilmstripReference && strips == lastNumStrips && scale == lastScaleFactor)
        return;

    lastFilmstripReference = reference;
    lastNumStrips = strips;
    lastScaleFactor = scale;

    auto* laf = new FilmstripLookAndFeel();
    laf->setFilmstripImage (*image, strips, (bool) property (SS::isVertical));
    laf->scaleFactor = (float) scale;

    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The slider takes over the raw pointer. The wrapper keeps no copy of it and must not delete
    // it.
    slider->setLookAndFeelOwned (laf);
    slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    ++numFilmstripsInstalled;
}

void SliderWrapper::updateTooltip()
{
    auto* slider = getSlider();

    if (slider == nullptr)
        return;

    // The template is read from the property each time, because the slider's own tooltip no longer
    // holds the placeholder after the first replacement. A tooltip without the placeholder is left
    // alone.
    const auto tooltip = property (SC::tooltip).toString();

    if (tooltip.contains ("{VALUE}"))
        slider->setTooltip (tooltip.replace ("{VALUE}", slider->getTextFromValue (slider->getValue())));
}

// ------------------------------------------------------------------------------------ popup

juce::String SliderWrapper::getTextForValuePopup()
{
    auto* slider = getSlider();
    return slider != nullptr ? slider->getTextFromValue (slider->getValue()) : juce::String();
}

juce::Point<int> SliderWrapper::getValuePopupPosition (juce::Rectangle<int> b) const
{
    // Before a popup exists its size counts as 0. For a control at (100, 50) sized 80 x 40 and a
    // popup of 30 x 20, "Above" gives (125, 25), "Left" (60, 60) and "Right" (190, 60). Any other
    // text except "No" puts it below at (125, 90), or at (125, 100) for a bar.
    const auto where = property (SS::showValuePopup).toString();
    auto* popup = getCurrentPopup();
    const int pw = popup != nullptr ? popup->getWidth() : 0;
    const int ph = popup != nullptr ? popup->getHeight() : 0;

    if (where == "No")
        return {};

    if (where == "Above")
        return { b.getX() + b.getWidth() / 2 - pw / 2, b.getY() - 25 };

    if (where == "Left")
        return { b.getX() - pw - 10, b.getY() + b.getHeight() / 2 - ph / 2 };

    if (where == "Right")
        return { b.getRight() + 10, b.getY() + b.getHeight() / 2 - ph / 2 };

    auto* slider = getSlider();
    const bool bar = slider != nullptr
                     && (slider->getSliderStyle() == juce::Slider::LinearBar || slider->getSliderStyle() == juce::Slider::LinearBarVertical);
    return { b.getX() + b.getWidth() / 2 - pw / 2, b.getBottom() + (bar ? 10 : 0) };
}

// ------------------------------------------------------------------------------------ slider events

void SliderWrapper::sliderValueChanged (juce::Slider* s)
{
    auto* ss = getScriptSlider();

    // Ordinary sliders leave here: only the two-thumb style reports its changes through this
    // callback.
    if (s == nullptr || ss == nullptr || ! s->isTwoValue())
        return;

    double v;

    if (s->getThumbBeingDragged() == 1)
    {
        // The script component gets the new end before changed() is called, so whatever that
        // triggers already reads the current pair.
        ss->setMinValue (s->getMinValue());
        v = s->getMinValue();
    }
    else
    {
        ss->setMaxValue (s->getMaxValue());
        v = s->getMaxValue();
    }

    changed (v);
}

void SliderWrapper::sliderDragStarted (juce::Slider*)
{
    if (property (SS::showValuePopup).toString() != "No" && getComponent() != nullptr)
        showValuePopup();
}

void SliderWrapper::sliderDragEnded (juce::Slider*) { hideValuePopupLater(); }
} // namespace ovra::ScriptCreatedComponentWrappers
