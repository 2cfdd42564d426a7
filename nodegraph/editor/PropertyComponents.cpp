/*
 * Builds four property rows for a panel (file chooser, colour field with picker, on/off button,
 * bar slider) and the helper that opens a row's popup in a call-out box. Each row holds a
 * juce::Value and registers itself as its listener. A user edit goes from the control into the
 * value; a change of the value comes back through valueChanged and updates the control. That way
 * back uses dontSendNotification, so showing a value never counts as a new edit and the two
 * directions cannot chase each other. The destructors take the listeners off again before the
 * members go.
 */
#include "nodegraph/editor/PropertyComponents.h"

#include "nodegraph/editor/CanvasScroller.h"
#include "nodegraph/editor/PropertyEditor.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/OutsideText.h"

#include <cmath>

namespace vennet
{
using Face = ovra::EmbeddedFonts::Face;

// The copied juce::Value shares its source with the caller's, so writing to the member changes the
// property itself. The chooser flags mean: the name can be typed, files rather than folders are
// picked, and the choice is for opening, not saving.
FilePropertyComponent::FilePropertyComponent (const juce::String& name, const juce::File& initialFolder, const juce::Value& v)
    : juce::PropertyComponent (name),
      value (v),
      chooser (name, initialFolder, true, false, false, "*", {}, "No file selected")
{
    addAndMakeVisible (chooser);
    chooser.addListener (this);
    value.addListener (this);
    // Loads the stored path at once, since the listener reports only later changes.
    refresh();
}

FilePropertyComponent::~FilePropertyComponent()
{
    value.removeListener (this);
    chooser.removeListener (this);
}

void FilePropertyComponent::refresh()
{
    // The two arguments after the file keep it out of the recently used list and stop
    // filenameComponentChanged from writing the path straight back.
    const auto path = value.toString();

    // A relative or empty text names no file: a juce::File is made of absolute paths only.
    chooser.setCurrentFile (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File(), false, juce::dontSendNotification);
}

void FilePropertyComponent::filenameComponentChanged (juce::FilenameComponent*)
{
    // An empty field would otherwise name the working folder.
    value.setValue (chooser.getCurrentFileText().isEmpty() ? juce::String() : chooser.getCurrentFile().getFullPathName());
}

// Ownership of the content passes to the call-out box, and the call returns before the box is
// dismissed. Callers must therefore not count on the content, or on the row, still existing later;
// anything in the content that points back to the row needs a weak pointer.
void launchRowCallOut (juce::Component& from, juce::Rectangle<int> localArea, std::unique_ptr<juce::Component> content)
{
    // A call-out box stays inside its parent: a property panel of a node popup is smaller than
    // the colour picker, the scroller around the canvas is not.
    juce::Component* parent = from.findParentComponentOfClass<DspNetworkGraph::ScrollableParent>();

    if (parent == nullptr)
        parent = from.findParentComponentOfClass<MultiColumnPropertyPanel>();

    // The target area must be in the coordinates of whatever holds the box: the parent's when
    // there is one, the screen's when the box goes on the desktop.
    if (parent != nullptr)
        juce::CallOutBox::launchAsynchronously (std::move (content), parent->getLocalArea (&from, localArea), parent);
    else
        juce::CallOutBox::launchAsynchronously (std::move (content), from.localAreaToGlobal (localArea), nullptr);
}

// ======================================================================================= colour row

ColourSelectorPropertyComponent::ColourComp::Popup::Popup (ColourComp& parent)
    : selector (juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace, 4, 4)
{
    selector.setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector.setColour (juce::ColourSelector::labelTextColourId, juce::Colours::white);
    // The start colour is set silently and before the listener is added, so merely opening the
    // picker does not write the property.
    selector.setCurrentColour (juce::Colour (parent.getDisplayedColour()), juce::dontSendNotification);

    selector.addChangeListener (this);
    field = &parent;

    addAndMakeVisible (selector);
    // Setting the size last lays out the selector through resized(): 300 x 300 less 10 on each
    // side leaves it 280 x 280.
    setSize (300, 300);
}

ColourSelectorPropertyComponent::ColourComp::Popup::~Popup()
{
    selector.removeChangeListener (this);
}

void ColourSelectorPropertyComponent::ColourComp::Popup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Change messages arrive asynchronously, so the field may have been deleted by now. The source
    // is passed on unchanged because the field reads the colour from the selector itself.
    if (auto* f = field.getComponent())
        f->changeListenerCallback (source);
}

void ColourSelectorPropertyComponent::ColourComp::Popup::resized()
{
    selector.setBounds (getLocalBounds().reduced (10));
}

ColourSelectorPropertyComponent::ColourComp::ColourComp (ColourSelectorPropertyComponent& o) : owner (o)
{
    label.setText ({}, juce::dontSendNotification);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff90ffb1));
    label.setFont (ovra::EmbeddedFonts::getFont (Face::OxygenBold, 14.0f));
    // One click opens the editor, and losing the focus keeps the typed text instead of discarding
    // it.
    label.setEditable (true, false, false);
    label.addListener (this);
    addAndMakeVisible (label);
}

ColourSelectorPropertyComponent::ColourComp::~ColourComp()
{
    label.removeListener (this);
}

// Keeps the colour for paint() and for the picker's start colour, and rewrites the text in full:
// 0x80FF0000 shows as "#80FF0000". The silent setText keeps labelTextChanged from running.
void ColourSelectorPropertyComponent::ColourComp::setDisplayedColour (juce::uint32 argb)
{
    colour = argb;

    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.withAlpha (0.5f));
    label.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    label.setText ("#" + juce::Colour (argb).toDisplayString (true), juce::dontSendNotification);
    repaint();
}

std::unique_ptr<ColourSelectorPropertyComponent::ColourComp::Popup> ColourSelectorPropertyComponent::ColourComp::createPopup()
{
    return std::make_unique<Popup> (*this);
}

void ColourSelectorPropertyComponent::ColourComp::resized()
{
    label.setBounds (0, 0, juce::jmin (getWidth(), labelWidth), getHeight());
}

void ColourSelectorPropertyComponent::ColourComp::paint (juce::Graphics& g)
{
    // The swatch takes what the label leaves. In a row narrower than labelWidth its width is 0,
    // never negative.
    const int left = juce::jmin (getWidth(), labelWidth);
    const juce::Rectangle<int> area (left, 0, getWidth() - left, getHeight());

    // The checkerboard goes down first so that it shows through a colour with alpha below 0xFF.
    g.fillCheckerBoard (area.toFloat(), (float) cellSize, (float) cellSize, juce::Colour (0xff888888), juce::Colour (0xff444444));
    g.setColour (juce::Colour (colour));
    g.fillRect (area);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x7f));
    g.drawRect (area, 1);
}

// Clicks on the text go to the label, a child component, so only those on the swatch arrive here.
// The call-out points at the swatch alone.
void ColourSelectorPropertyComponent::ColourComp::mouseDown (const juce::MouseEvent&)
{
    const int left = juce::jmin (getWidth(), labelWidth);
    launchRowCallOut (*this, { left, 0, getWidth() - left, getHeight() }, createPopup());
}

// Turns typed text into a colour: "#80FF0000" loses its leading '#' and is read as hex 0x80FF0000.
// Text without a hex digit gives 0. The stored colour is not touched here; it follows when the
// written value comes back through refresh().
void ColourSelectorPropertyComponent::ColourComp::labelTextChanged (juce::Label* l)
{
    auto text = l->getText().trim();

    while (text.startsWithChar ('#'))
        text = text.substring (1);

    owner.writeColour ((juce::uint32) text.getHexValue32());
}

void ColourSelectorPropertyComponent::ColourComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A selector without alpha channel answers its colour with alpha 0xFF.
    if (auto* s = dynamic_cast<juce::ColourSelector*> (source))
        owner.writeColour (s->getCurrentColour().getARGB());
}

ColourSelectorPropertyComponent::ColourSelectorPropertyComponent (const juce::String& name, const juce::Value& v)
    : juce::PropertyComponent (name, 25), value (v), colourComp (*this)
{
    addAndMakeVisible (colourComp);
    value.addListener (this);
    refresh();
}

ColourSelectorPropertyComponent::~ColourSelectorPropertyComponent()
{
    value.removeListener (this);
}

// Both branches go through 64 bits and then cut to 32, so signed and unsigned forms of one colour
// agree: the string "4294901760" and the int -65536 both give 0xFFFF0000.
juce::uint32 ColourSelectorPropertyComponent::readColour (const juce::var& v)
{
    if (v.isString())
        return (juce::uint32) v.toString().getLargeIntValue();

    if (v.isInt() || v.isInt64())
        return (juce::uint32) (juce::int64) v;

    return 0;
}

void ColourSelectorPropertyComponent::refresh()
{
    colourComp.setDisplayedColour (readColour (value.getValue()));
}

void ColourSelectorPropertyComponent::writeColour (juce::uint32 argb)
{
    // As a positive 64-bit number: the same integer whatever the alpha, and read back unchanged.
    value.setValue ((juce::int64) argb);
}

// ======================================================================================= switch row

ToggleButtonPropertyComponent::ToggleButtonPropertyComponent (const juce::String& name, const juce::Value& v)
    : juce::PropertyComponent (name, 25), value (v)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&laf);
    button.addListener (this);
    addAndMakeVisible (button);
    value.addListener (this);
    // Called by hand to set the first state and text, as refresh() does nothing in this row.
    valueChanged (value);
}

ToggleButtonPropertyComponent::~ToggleButtonPropertyComponent()
{
    value.removeListener (this);
    button.removeListener (this);
    // Detaches the button while laf still exists, since a look-and-feel must not be destroyed
    // while a component uses it.
    button.setLookAndFeel (nullptr);
}

void ToggleButtonPropertyComponent::valueChanged (juce::Value&)
{
    const bool on = (bool) value.getValue();
    button.setToggleState (on, juce::dontSendNotification);
    button.setButtonText (on ? "Enabled" : "Disabled");
}

void ToggleButtonPropertyComponent::buttonClicked (juce::Button*)
{
    // The button toggles itself before it calls its listeners, so this is already the new state.
    const bool on = button.getToggleState();
    button.setButtonText (on ? "Enabled" : "Disabled");
    value.setValue (on);
}

// ================================================================================ range-limit row

namespace
{
// Tells whether a property can be read as a single number. Void counts as plain, so a missing
// property reads as 0.
bool isPlainValue (const juce::var& v)
{
    return ! (v.isObject() || v.isArray() || v.isBinaryData() || v.isMethod());
}

// The fallback covers only infinity and NaN; text that is not a number converts to 0 and is
// returned as such.
double finiteOr (const juce::var& v, double fallback)
{
    const double d = (double) v;
    return std::isfinite (d) ? d : fallback;
}
} // namespace

// Works out the filled part from the slider's value, not from the pixel positions JUCE passes to
// the drawing call. With width 104 and a range of 0 to 1, the value 0.25 fills from 2 to 27.
juce::Range<float> SliderWithLimit::SliderWithLimitSetter::Laf::getBarRange (const juce::Slider& s, int width)
{
    const double start = s.getMinimum(), end = s.getMaximum();
    const double span = end - start;
    double p = span > 0.0 ? juce::jlimit (0.0, 1.0, (s.getValue() - start) / span) : 0.0;

    // A NaN slips through jlimit, because its comparisons are all false, and would otherwise reach
    // the drawing coordinates.
    if (! std::isfinite (p))
        p = 0.0;

    const double skew = s.getSkewFactor();

    // Applies the slider's own skew so that the bar matches its mapping: p 0.25 with skew 0.5
    // becomes 0.5.
    if (skew != 1.0 && skew > 0.0)
        p = std::pow (p, skew);

    // Leaves 2 pixels free on each side for the outline, and stays at 0 for a width below 4.
    const double iw = juce::jmax (0, width - 4);
    const double end1 = 2.0 + p * iw;

    if (start < 0.0 && end > 0.0)
    {
        // For width 104 the centre is 52. In a range of -1 to 1 the value 0.5 fills 52 to 77 and
        // -0.5 fills 27 to 52; the ends are swapped for negative values because a Range needs its
        // start first.
        const double c = iw / 2.0 + 2.0;
        return s.getValue() > 0.0 ? juce::Range<float> ((float) c, (float) end1) : juce::Range<float> ((float) end1, (float) c);
    }

    return { 2.0f, (float) end1 };
}

void SliderWithLimit::SliderWithLimitSetter::Laf::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                                                     float, const juce::Slider::SliderStyle, juce::Slider& s)
{
    const juce::Rectangle<int> area (x, y, width, height);
    g.setColour (fieldColour);
    g.fillRect (area);
    g.setColour (outlineColour);
    g.drawRect (area, 1);

    // The bar is measured from 0, so the slider's x is added when drawing.
    const auto bar = getBarRange (s, width);
    g.setColour (barColour);
    g.fillRect (juce::Rectangle<float> ((float) x + bar.getStart(), (float) y + 2.0f, bar.getLength(), (float) juce::jmax (0, height - 4)));
}

juce::Label* SliderWithLimit::SliderWithLimitSetter::Laf::createSliderTextBox (juce::Slider& s)
{
    auto* l = juce::LookAndFeel_V3::createSliderTextBox (s);
    l->setFont (ovra::EmbeddedFonts::getFont (Face::OxygenBold, 14.0f));
    return l;
}

SliderWithLimit::SliderWithLimitSetter::SliderWithLimitSetter()
{
    setSliderStyle (juce::Slider::LinearBar);
    setLookAndFeel (&laf);
    setColour (juce::Slider::thumbColourId, juce::Colour (0xff666666));
    setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    setColour (juce::TextEditor::textColourId, juce::Colours::white);
}

SliderWithLimit::SliderWithLimitSetter::~SliderWithLimitSetter()
{
    // laf is a member of this class and is destroyed before the juce::Slider base, which would
    // otherwise still refer to it.
    setLookAndFeel (nullptr);
}

juce::String SliderWithLimit::SliderWithLimitSetter::getTextFromValue (double v)
{
    return getNumberText (v);
}

// Besides parsing, this changes the slider: range and step are adapted before the number is
// returned, because the slider then fits the result to its current range and step. Text that gives
// no finite number returns the present value, so nothing moves.
double SliderWithLimit::SliderWithLimitSetter::getValueFromText (const juce::String& text)
{
    const double x = ovra::OutsideText::toDouble (text);

    if (! std::isfinite (x))
        return getValue();

    // The step follows the typed decimals: 0.25 steps by 0.001, 3 by 0.1.
    int places = 0;
    double scaled = x;

    // Counts decimals by multiplying by ten until the number is whole: 0.25, 2.5, 25 gives 2
    // places. The tolerance absorbs binary rounding, and the limit of 4 places keeps the step at
    // 0.00001 or more.
    while (places < 4 && std::abs (scaled - std::round (scaled)) > 1e-9 * juce::jmax (1.0, std::abs (scaled)))
    {
        scaled *= 10.0;
        ++places;
    }

    const double interval = std::pow (10.0, -(places + 1));
    const double newMin = juce::jmin (x, getMinimum());
    const double newMax = juce::jmax (x, getMaximum());
    // The range only grows here: typing 3 into 0 to 1 gives 0 to 3. If both ends coincide, one
    // step is added to keep it from being empty.
    setRange (newMin, newMax > newMin ? newMax : newMin + interval, interval);
    return x;
}

SliderWithLimit::SliderWithLimit (juce::ValueTree& data, const juce::Identifier& id, juce::UndoManager* um)
    : juce::PropertyComponent (id.toString(), 25)
{
    const auto v = data.getProperty (id);
    const auto lower = data.getProperty (PropertyIds::LowerLimit, 0.0);
    const auto upper = data.getProperty (PropertyIds::UpperLimit, 1.0);
    // A negative step becomes 0, which a slider takes as continuous.
    const double step = juce::jmax (0.0, finiteOr (data.getProperty (PropertyIds::StepSize, 0.01), 0.01));

    const double value = isPlainValue (v) ? finiteOr (v, 0.0) : 0.0;
    const bool plain = isPlainValue (v);
    const double lo = finiteOr (lower, 0.0), hi = finiteOr (upper, 1.0);

    // A limit that the value has passed, or that is no plain number, gives way to the value:
    // limits 0 and 1 with value 3 give 0 to 3.
    const double minimum = plain && isPlainValue (lower) && lo < value ? lo : value;
    double maximum = plain && isPlainValue (upper) && value < hi ? hi : value;

    // A slider needs a range: a value at both limits gets one step above it.
    if (! (maximum > minimum))
        maximum = minimum + (step > 0.0 ? step : 1.0);

    // The range must come before the value, which setValue would otherwise clamp to the slider's
    // default range.
    slider.setRange (minimum, maximum, step);
    slider.setValue (value, juce::dontSendNotification);

    // Binds to the tree property with the undo manager, and with synchronous updates, so
    // valueChanged runs within the change. The "this->" is needed because the local number has the
    // same name.
    this->value.referTo (data.getPropertyAsValue (id, um, true));
    this->value.addListener (this);
    // Set after the first setValue, so building the row never writes to the tree.
    slider.onValueChange = [this] { this->value.setValue (slider.getValue()); };
    addAndMakeVisible (slider);
}

SliderWithLimit::~SliderWithLimit()
{
    value.removeListener (this);
}

void SliderWithLimit::valueChanged (juce::Value&)
{
    const auto v = value.getValue();

    if (! isPlainValue (v) || ! std::isfinite ((double) v))
        return;

    const double x = (double) v;

    // The range is widened before the value is set and keeps its step: 5 arriving in 0 to 1 gives
    // 0 to 5.
    if (x < slider.getMinimum() || x > slider.getMaximum())
        slider.setRange (juce::jmin (x, slider.getMinimum()), juce::jmax (x, slider.getMaximum()), slider.getInterval());

    slider.setValue (x, juce::dontSendNotification);
}
} // namespace vennet
