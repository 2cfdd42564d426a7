/*
 * Draws the small box that shows a control's value during an edit, and holds the style data for
 * it. The popup asks its parent wrapper for the text and the content component for the style, so
 * it keeps neither a value nor colours of its own. A changed text sets a new size and triggers a
 * repaint. Without style data it neither resizes nor paints.
 */
#include "scripting/components/wrappers/ValuePopup.h"

#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "ui/floating_tiles/ColourFromVar.h"
#include "vq_core/main/MainController.h"

#include <cmath>

namespace ovra
{
using Popup = ScriptCreatedComponentWrapper::ValuePopup;

// The values are looked up by number, so the order of these lines has to match the Index enum. The
// defaults must be registered before the data is read. The int64 casts are needed because
// 0xFFFFFFFF does not fit a signed 32-bit int.
Popup::Properties::Properties (MainController* mc, const juce::var& data) : ControlledObject (mc)
{
    addDefaultableProperty ("fontName", "Default");
    addDefaultableProperty ("fontSize", 14.0);
    addDefaultableProperty ("borderSize", 2.0);
    addDefaultableProperty ("borderRadius", 2.0);
    addDefaultableProperty ("margin", 3.0);
    addDefaultableProperty ("bgColour", (juce::int64) 0xFFFFFFFF);
    addDefaultableProperty ("itemColour", (juce::int64) 0xAA222222);
    addDefaultableProperty ("itemColour2", (juce::int64) 0xAA222222);
    addDefaultableProperty ("textColour", (juce::int64) 0xFFFFFFFF);

    fromDynamicObject (data);
}

void Popup::Properties::fromDynamicObject (const juce::var& object)
{
    // The base class takes in the data first, because the font kept here is built from the new
    // name and size.
    ObjectWithDefaultProperties::fromDynamicObject (object);

    const auto name = getValue (fontName).toString();
    const float size = getFloat (fontSize);

    // "fontSize" is the height, whatever height the named font comes with.
    if (auto* mc = getMainController())
        font = mc->getFontFromString (name, size).withHeight (size);
    else
        font = juce::Font (size);
}

juce::var Popup::Properties::getValue (Index i) const
{
    return const_cast<Properties*> (this)->getDefaultableValue ((int) i).getValue();
}

float Popup::Properties::getFloat (Index i) const
{
    const auto v = getValue (i);
    const auto f = (float) (double) v;
    // NaN or infinity from the data would spoil sizes and drawing, so the registered default is
    // used instead.
    return std::isfinite (f) ? f : (float) (double) getDefaultProperty ((int) i);
}

juce::Colour Popup::Properties::getColour (Index i) const { return getColourFromVar (getValue (i)); }

// ------------------------------------------------------------------------------------ popup

Popup::ValuePopup (ScriptCreatedComponentWrapper& w) : parent (w)
{
    // It shows beside the mouse (a table's curve popup right at it): further presses and wheel
    // turns belong to the control below.
    setInterceptsMouseClicks (false, false);
    shadower.setOwner (this);
    updateText();
    startTimer (pollIntervalMs);
}

Popup::~ValuePopup() { stopTimer(); }

const Popup::Properties* Popup::getProperties() const
{
    auto* cc = parent.getContentComponent();
    return cc != nullptr ? cc->getValuePopupProperties() : nullptr;
}

void Popup::updateText()
{
    const auto text = parent.getTextForValuePopup();
    auto* properties = getProperties();

    // Without properties currentText stays unchanged, so a later call still sees the text as new
    // and sizes the box then.
    if (properties == nullptr || text == currentText)
        return;

    currentText = text;
    ++numTextChanges;

    const int m = (int) properties->getFloat (Properties::margin);
    const auto& font = properties->getFont();
    const int textWidth = (int) std::ceil (font.getStringWidthFloat (currentText));

    // With a margin of 3, a text 40.2 pixels wide and a font height of 14, the width is 6 + 41 + 5
    // = 52 and the height 6 + 14 = 20.
    setSize (2 * m + textWidth + 5, 2 * m + (int) font.getHeight());
    repaint();
}

void Popup::paint (juce::Graphics& g)
{
    auto* properties = getProperties();

    if (properties == nullptr)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    const float b = properties->getFloat (Properties::borderSize);
    const float radius = properties->getFloat (Properties::borderRadius);
    // The outline is drawn centred on this edge, so the area is inset by half the border to keep
    // it from being clipped: 52 x 20 with a border of 2 gives (1, 1, 50, 18).
    const juce::Rectangle<float> area (b / 2.0f, b / 2.0f, juce::jmax (w - b, 0.0f), juce::jmax (h - b, 0.0f));

    g.setGradientFill (juce::ColourGradient (properties->getColour (Properties::itemColour), 0.0f, 0.0f,
                                             properties->getColour (Properties::itemColour2), 0.0f, h, false));
    g.fillRoundedRectangle (area, radius);

    g.setColour (properties->getColour (Properties::bgColour));
    g.drawRoundedRectangle (area, radius, b);

    g.setFont (properties->getFont());
    g.setColour (properties->getColour (Properties::textColour));
    g.drawText (currentText, getLocalBounds(), juce::Justification::centred, true);
}
} // namespace ovra
