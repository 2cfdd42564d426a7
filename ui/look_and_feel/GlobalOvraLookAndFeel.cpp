/*
 * Paints the framework's knobs, toggle boxes and bars, and registers this class as the default
 * look. The constructor fills the image slots, which the draw methods then read without loading
 * again. Knobs and toggle boxes lay down the shared gradient box first and draw a strip frame over
 * it. Knob frames and bar lengths come from the same skewed proportion of the slider's value. A
 * frame size of 0, from an image that did not load, skips the frame drawing.
 */
#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"

#include "ui/look_and_feel/BuiltInImageData.h"
#include "ui/look_and_feel/BuiltInImages.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/DefaultLookAndFeel.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/GlobalLookAndFeelHolder.h"

namespace ovra
{
using juce::PopupMenu;
using Face = EmbeddedFonts::Face;

namespace
{
// drawImage blends with the opacity of the current colour, so setting this first shows a disabled
// control at about half strength; the black itself does not tint the image.
juce::Colour blackAtEnablement (bool enabled) { return juce::Colours::black.withAlpha ((juce::uint8) (enabled ? 0xff : 0x7f)); }

/** A value as text with n decimals; n of 0 gives a whole number without a point. */
juce::String withDecimals (double v, int n)
{
    // JUCE takes 0 decimals to mean no fixed count, so whole numbers use the integer path below.
    // Values that are not finite or are huge stay off that path because the 64-bit rounding may
    // not hold them.
    if (n > 0 || ! std::isfinite (v) || std::abs (v) > 1.0e15)
        return juce::String (v, juce::jmax (1, n));
    return juce::String ((juce::int64) std::llround (v));
}

/** The proportion of the slider's travel by the power law of its skew; 0 for an empty range. */
double proportionOf (const juce::Slider& s)
{
    const double span = s.getMaximum() - s.getMinimum();
    // The negated test catches NaN and a reversed range as well as an empty one.
    if (! (span > 0.0))
        return 0.0;
    const double linear = juce::jlimit (0.0, 1.0, (s.getValue() - s.getMinimum()) / span);
    // jlimit lets NaN through, since both of its comparisons fail.
    if (! std::isfinite (linear))
        return 0.0;
    // A skew below 1 gives low values more travel: with 0.5, a value a quarter of the way up the
    // range lies at half the travel.
    const double p = std::pow (linear, s.getSkewFactor());
    return std::isfinite (p) ? juce::jlimit (0.0, 1.0, p) : 0.0;
}
} // namespace

void GlobalOvraLookAndFeel::registerAsGlobalLookAndFeel() noexcept
{
    GlobalLookAndFeelHolder::InterfaceLook look;
    look.createDefault = [] () -> std::unique_ptr<juce::LookAndFeel> { return std::make_unique<GlobalOvraLookAndFeel>(); };
    // This passes the function, not a result: it looks up the registered creator when called, so
    // the scripting layer may register after this.
    look.createScripted = &createScriptedLookAndFeel;
    look.giveDefaultColours = [] (juce::Component& c) { setDefaultColours (c, false); };
    GlobalLookAndFeelHolder::setInterfaceLook (look);
}

GlobalOvraLookAndFeel::GlobalOvraLookAndFeel()
{
    namespace b = builtin_images;
    images[0] = loadBuiltInImage (0);
    images[1] = loadBuiltInImage (1);
    // Slots and image numbers differ from here on: number 2 goes to slot 9 and number 3 to slot 2.
    images[9] = loadBuiltInImage (2);
    images[2] = loadBuiltInImage (3);
    images[3] = loadCachedImage (b::barStrip, b::barStripSize);
    images[4] = loadCachedImage (b::bipolarBarStrip, b::bipolarBarStripSize);

    setColour (PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff90ffb1));
    setColour (PopupMenu::backgroundColourId, juce::Colour (0xff252525));
    setColour (PopupMenu::textColourId, juce::Colour (0xff999999));
    setColour (PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff999999));
    setColour (PopupMenu::highlightedTextColourId, juce::Colour (0xff252525));
    popupFont = EmbeddedFonts::getFont (Face::OxygenRegular, 13.0f);
}

GlobalOvraLookAndFeel::~GlobalOvraLookAndFeel() = default;

void GlobalOvraLookAndFeel::drawWidgetBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                  juce::Component* component, bool isMouseOver)
{
    juce::Colour top (0x66333333), bottom (0xfb111111), outline (0x4cffffff);
    if (component != nullptr)
    {
        top = component->findColour (itemColourId, true);
        bottom = component->findColour (itemColour2Id, true);
        outline = component->findColour (outlineColourId, true);
    }

    // Hovering lightens both ends of the gradient, with brightness capped at full. The grey 0x33
    // has brightness 0.2, which becomes 0.32 hovered and 0.22 otherwise.
    top = top.withMultipliedBrightness (isMouseOver ? 1.6f : 1.1f);
    bottom = bottom.withMultipliedBrightness (isMouseOver ? 1.9f : 1.0f);

    // The gradient's points are fixed, not relative to x and y.
    g.setGradientFill (juce::ColourGradient (top, 64.0f, 8.0f, bottom, 64.0f, (float) height + 32.0f, false));
    g.fillRect (x, y, width, height);

    g.setColour (outline);
    if (width >= 1 && height >= 1)
        g.drawRect (juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height), 1.0f);
}

void GlobalOvraLookAndFeel::drawWaveformPath (juce::Graphics& g, const juce::Path& path, float areaWidth,
                                              float areaHeight, bool highlighted)
{
    const juce::Colour lightGrey (0xffd3d3d3);

    if (highlighted)
    {
        g.setColour (lightGrey.withAlpha ((juce::uint8) 0xcc));
        g.fillPath (path);
        g.setColour (lightGrey.withAlpha ((juce::uint8) 0x19));
        g.fillRect (0.0f, 0.0f, areaWidth, areaHeight);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x88ffffff), 0.0f, 0.0f, juce::Colour (0x11ffffff), 0.0f,
                                             areaHeight, false));
    g.fillPath (path);
    g.setColour (juce::Colours::white.withAlpha (highlighted ? 0.2f : 0.1f));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

// Scaling by numFrames - 1 lets full travel reach the last frame: with 128 frames, half travel
// gives 63.5, truncated to 63, and full travel gives 127. The inner jmax keeps the limits in order
// for a count of 0.
int GlobalOvraLookAndFeel::getFrameIndex (const juce::Slider& slider, int numFrames)
{
    return juce::jlimit (0, juce::jmax (0, numFrames - 1), (int) ((double) (numFrames - 1) * proportionOf (slider)));
}

void GlobalOvraLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& s)
{
    // This runs on every paint, so it compares first and leaves a slider that already has the
    // style alone. The false means not read-only, which matches the editable test.
    if (s.getTextBoxPosition() != juce::Slider::TextBoxRight || ! s.isTextBoxEditable() || s.getTextBoxWidth() != 80
        || s.getTextBoxHeight() != 28)
        s.setTextBoxStyle (juce::Slider::TextBoxRight, false, 80, 28);

    drawWidgetBackground (g, 12, 10, s.getWidth() - 12, 30, &s, false);

    const int index = getFrameIndex (s, 128);
    // Frames are square, so this one number is both width and height: 12288 / 128 = 96. Body and
    // arc share it and the index, which keeps them in step.
    const int strip = images[0].getHeight() / 128;
    if (strip > 0)
    {
        g.setColour (blackAtEnablement (s.isEnabled()));
        g.drawImage (images[0], 0, 3, 48, 48, 0, index * strip, strip, strip);
        g.drawImage (images[1], 0, 3, 48, 48, 0, index * strip, strip, strip);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb3));
    g.setFont (EmbeddedFonts::getFont (Face::OxygenBold, 14.0f));
    // The text width grows with the slider: a width of 128 gives 10 + 69 = 79 pixels from x 45.
    g.drawText (s.getName(), 45, 13, 10 + (int) ((float) s.getWidth() * 0.5391f), 12, juce::Justification::centred, true);

    // The effect gets the body frame alone, without the arc, and runs last, so its output lies on
    // top. It takes a modifiable image, hence the named local.
    if (auto* effect = s.getComponentEffect(); effect != nullptr && strip > 0)
    {
        auto frame = images[0].getClippedImage ({ 0, index * strip, strip, strip });
        effect->applyEffect (frame, g, 1.0f, 1.0f);
    }
}

void GlobalOvraLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool isMouseOver, bool)
{
    const int w = b.getWidth(), h = b.getHeight();
    drawWidgetBackground (g, 0, 0, w, h - 2, &b, isMouseOver);

    const bool on = b.getToggleState();
    // A 32 x 64 strip gives f = 32, so the on state reads from y 32.
    const int f = images[2].getHeight() / 2;

    // Starting at x 30 keeps the text clear of the icon, which ends at x 23. A width up to 36 or a
    // height up to 12 leaves no text area.
    const juce::Rectangle<int> textArea (30, 6, w - 36, h - 12);
    if (! textArea.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (on ? 0xe6 : 0x66)));
        g.setFont (EmbeddedFonts::getFont (Face::OxygenRegular, 13.0f));
        g.drawText (b.getButtonText(), textArea, juce::Justification::centredLeft, true);
    }

    if (f > 0)
    {
        g.setColour (blackAtEnablement (b.isEnabled()));
        g.drawImage (images[2], 7, (h - 16) / 2, 16, 16, 0, on ? f : 0, f, f);
    }
}

void GlobalOvraLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float minSliderPos,
                                              float maxSliderPos, const juce::Slider::SliderStyle style, juce::Slider& s)
{
    using S = juce::Slider;
    // This style uses the passed positions and returns before the transparency layer below is
    // opened; the other styles work from the slider's own size and value.
    if (style == S::TwoValueHorizontal)
    {
        const float m1 = minSliderPos, m2 = maxSliderPos;
        g.fillAll (s.findColour (S::backgroundColourId));
        g.setColour (s.findColour (S::thumbColourId));
        // The fill reaches one pixel past the range on each side, and the frame and marker lines
        // go over it. jmax stops crossed positions from giving a negative width.
        g.fillRect (juce::Rectangle<float> (m1 - 1.0f, -1.0f, juce::jmax (0.0f, m2 - m1 + 2.0f), (float) height + 2.0f));
        g.setColour (s.findColour (S::trackColourId));
        g.drawRect (0, 0, width, height, 1);
        g.drawLine (m1, 0.0f, m1, (float) height, 1.0f);
        g.drawLine (m2, 0.0f, m2, (float) height, 1.0f);

        // An interval of 0 or less has no decimals of its own: the slider's own display places stand in.
        const double interval = s.getInterval();
        // More decimals than a double carries would only print noise.
        const int n = juce::jlimit (0, 15, interval > 0.0 ? (int) -std::log10 (interval) : s.getNumDecimalPlacesToDisplay());
        g.setColour (s.findColour (S::textBoxTextColourId));
        g.setFont (EmbeddedFonts::getFont (Face::OxygenRegular, 13.0f));
        // The decimals follow the interval: 0.01 gives 2, while 10 gives -1, limited to 0, so the
        // values print as whole numbers.
        g.drawText (withDecimals (s.getMinValue(), n) + " - " + withDecimals (s.getMaxValue(), n), 0, 0, width, height,
                    juce::Justification::centred, false);
        return;
    }

    const int w = s.getWidth(), h = s.getHeight();
    const bool dimmed = ! s.isEnabled();
    // The layer dims the whole bar as one picture. It must be matched by endTransparencyLayer, so
    // no return may come in between.
    if (dimmed)
        g.beginTransparencyLayer (0.4f);

    const auto p = (float) proportionOf (s);
    g.fillAll (s.findColour (S::backgroundColourId));
    g.setColour (s.findColour (S::thumbColourId));
    // Styles other than these two get background and outline only. The vertical bar fills from the
    // bottom: p of 0.25 in a height of 100 starts at y 75 and is 25 high.
    if (style == S::LinearBar)
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, p * (float) w, (float) h));
    else if (style == S::LinearBarVertical)
        g.fillRect (juce::Rectangle<float> (0.0f, (1.0f - p) * (float) h, (float) w, p * (float) h));
    g.setColour (s.findColour (S::trackColourId));
    g.drawRect (0, 0, w, h, 1);

    if (dimmed)
        g.endTransparencyLayer();
}

// The slider that asks for the label takes ownership of it, hence the plain new.
juce::Label* GlobalOvraLookAndFeel::createSliderTextBox (juce::Slider& s)
{
    auto* l = new juce::Label ("Textbox", {});
    l->setFont (EmbeddedFonts::getFont (Face::OxygenRegular, 13.0f));
    l->setEditable (false, false);
    l->setJustificationType (juce::Justification::centred);

    juce::Colour t, highlighted;
    if (s.getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag)
    {
        t = juce::Colour (0x66ffffff);
        highlighted = juce::Colours::black;
    }
    else
    {
        t = s.findColour (juce::Slider::textBoxTextColourId);
        highlighted = t.contrasting (1.0f);
    }

    l->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    l->setColour (juce::Label::textColourId, t);
    l->setColour (juce::Label::textWhenEditingColourId, t);
    // The text colour doubles as the selection colour, so selected text needs the contrasting one
    // chosen above to stay readable.
    l->setColour (juce::TextEditor::highlightColourId, t);
    l->setColour (juce::TextEditor::focusedOutlineColourId, t);
    l->setColour (juce::TextEditor::highlightedTextColourId, highlighted);
    return l;
}

// Takes the V2 layout and moves only a knob's text box, so that it ends 3 pixels above the bottom
// edge: a box 28 high in a slider 48 high gets y 17.
juce::Slider::SliderLayout GlobalOvraLookAndFeel::getSliderLayout (juce::Slider& s)
{
    auto layout = juce::LookAndFeel_V2::getSliderLayout (s);
    if (s.getSliderStyle() == juce::Slider::RotaryHorizontalVerticalDrag)
        layout.textBoxBounds.setY (s.getHeight() - layout.textBoxBounds.getHeight() - 3);
    return layout;
}
} // namespace ovra
