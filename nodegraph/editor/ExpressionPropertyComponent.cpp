/*
 * Turns the text of an expression property into a drawn curve and lets the user edit that text.
 * Return in the field writes it into a shared juce::Value, whose listener in the display then
 * recompiles. Recompiling wraps the text in a function, samples it over inputs 0 to 1, finds the
 * value range and builds a path in pixels, which painting only fills. Because the path depends on
 * the size, each layout recompiles as well. The samples and range left behind also serve the hover
 * read-out.
 */
#include "nodegraph/editor/ExpressionPropertyComponent.h"

#include "nodegraph/editor/PropertyComponents.h"
#include "nodegraph/editor/PropertyEditor.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <cmath>
#include <limits>

namespace tumo::ExpressionHelpers
{
// The same refusal as the node's expressions: a text that would close the wrapper function and
// add code of its own is not compiled.
juce::String checkSingleExpression (const juce::String& expression);
} // namespace tumo::ExpressionHelpers

namespace vennet
{
using Face = ovra::EmbeddedFonts::Face;
using Display = ExpressionPropertyComponent::Comp::Display;

// ======================================================================================== display

Display::Display (const juce::Value& v, bool isSmall) : small (isSmall)
{
    // Refers to the same source as the row's value, so text written there arrives here through
    // valueChanged.
    value.referTo (v);
    value.addListener (this);

    if (! small)
    {
        // The label lies over the curve, so it must let the mouse through for the hover read-out
        // to work beneath it.
        label.setInterceptsMouseClicks (false, false);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setFont (ovra::EmbeddedFonts::getFont (Face::SourceCodeProRegular, 14.0f));
        label.setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }

    // The display has no size yet, so this run yields the state, samples and range but no visible
    // curve; resized() builds that later.
    recompile();
}

Display::~Display()
{
    value.removeListener (this);
}

juce::Colour Display::getBackgroundColour() const
{
    return juce::Colour (ok ? 0xff008000 : 0xffff0000).withSaturation (0.3f).withBrightness (0.4f);
}

std::unique_ptr<Display> Display::createLargeDisplay() const
{
    // The new display shares the value source rather than a copy of the text, so it follows later
    // edits while it is open. Setting the size triggers its layout and with it the compile that
    // fills its curve.
    auto d = std::make_unique<Display> (value, false);
    d->setSize (largeSize, largeSize);
    return d;
}

// Maps the sampled range to 0 to 1: with a range of -1 to 1, the value 0.5 gives 1.5 / 2 = 0.75.
double Display::normalise (double v) const
{
    // A constant has no range to spread over: it lies at half height.
    const double span = maxValue - minValue;
    return span > 0.0 ? (v - minValue) / span : 0.5;
}

void Display::recompile()
{
    // Emptied first, so that an empty or failing expression leaves no samples of the previous one
    // for the hover code to read.
    samples.clear();
    const auto expression = value.toString();

    if (expression.isEmpty())
    {
        // The sign of an empty field: the lower right half of the display (in unit size it would
        // cover less than a pixel).
        curve.clear();
        curve.startNewSubPath (0.0f, 1.0f);
        curve.lineTo (1.0f, 0.0f);
        curve.lineTo (1.0f, 1.0f);
        curve.closeSubPath();
        curve.applyTransform (juce::AffineTransform::scale ((float) getWidth(), (float) getHeight()));
        repaint();
        return;
    }

    auto error = tumo::ExpressionHelpers::checkSingleExpression (expression);

    if (error.isEmpty())
    {
        tumo::jit::Compiler compiler (scope);
        compiler.setAssemblyListing (false);
        compiler.setFunctionBodiesKept (false);
        // The text becomes the return expression of a function: "input * 2" compiles as "double
        // get(double input){ return input * 2; }". The name and signature must match the lookup
        // and the pointer cast below.
        obj = compiler.compileJitObject ("double get(double input){ return " + expression + "; }");
        error = compiler.getLastError();
    }
    else
    {
        // Drops the previously compiled object, so the lookup below can't find the function of an
        // earlier expression.
        obj = {};
    }

    ok = error.isEmpty();

    if (! ok)
        label.setText (error, juce::dontSendNotification);

    const auto f = obj.getFunction (juce::Identifier ("get"));

    if (ok && f.functionPointer != nullptr)
    {
        numSamples = small ? numSmallSamples : numLargeSamples;
        // The range comes from the samples alone: starting from fixed bounds (such as +-5e6)
        // would report a bound that no sample reaches for curves lying wholly beyond it.
        minValue = std::numeric_limits<double>::max();
        maxValue = std::numeric_limits<double>::lowest();

        auto get = reinterpret_cast<double (*) (double)> (f.functionPointer);

        for (int i = 0; i < numSamples; ++i)
        {
            // Dividing by one less than the count makes the samples include both ends: with 32
            // samples the last input is 31 / 31 = 1.
            const double r = get ((double) i / (double) (numSamples - 1));
            samples.add (r);

            // Infinite and NaN results are stored but kept out of the range; the path loop below
            // then meets them and rejects the curve.
            if (std::isfinite (r))
            {
                minValue = juce::jmin (minValue, r);
                maxValue = juce::jmax (maxValue, r);
            }
        }

        juce::Path p;
        // Starts in the lower left corner, since y grows downwards. Together with the closing
        // point at the lower right this makes the filled area reach from the curve to the bottom
        // edge.
        p.startNewSubPath (0.0f, 1.0f);
        bool valid = true;

        for (int j = 0; j < numSamples; ++j)
        {
            const double r = samples[j];

            if (! std::isfinite (r))
            {
                // A single non-finite sample discards the whole curve and turns the background
                // red, even though the expression compiled.
                valid = false;
                break;
            }

            p.lineTo ((float) j / (float) (numSamples - 1), (float) (1.0 - normalise (r)));
        }

        curve.clear();

        if (! valid)
        {
            ok = false;
            label.setText ("Invalid values", juce::dontSendNotification);
        }
        else
        {
            p.lineTo (1.0f, 1.0f);
            p.closeSubPath();

            // The curve spans the unit square (its maximum at the top, the start at the bottom); a
            // constant's flat line is placed in that square too, not stretched over the display.
            const bool constant = ! (maxValue > minValue);
            // A constant's path covers only y 0.5 to 1. Fitting those bounds would stretch it to
            // full height, while fitting the unit square keeps its line in the middle.
            const auto from = constant ? juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f) : p.getBounds();
            const auto area = getLocalBounds().toFloat();

            // Before the first layout the area is empty and there is nothing to fit into, so the
            // curve stays cleared.
            if (from.getWidth() > 0.0f && from.getHeight() > 0.0f && ! area.isEmpty())
            {
                p.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (from, area));
                curve = p;
            }

            maxValue = juce::jmax (minValue, maxValue);
        }
    }
    else
    {
        curve.clear();
    }

    repaint();
}

juce::Point<int> Display::getHoverPoint (float normalisedX) const
{
    if (samples.isEmpty())
        return {};

    // The limit matters at the right edge: with 128 samples a position of 1.0 gives index 128, one
    // past the end, and is brought back to 127.
    const int index = juce::jlimit (0, samples.size() - 1, juce::roundToInt ((float) numSamples * normalisedX));
    return { juce::roundToInt ((float) getWidth() * normalisedX),
             juce::roundToInt ((double) getHeight() * (1.0 - normalise (samples[index]))) };
}

void Display::paint (juce::Graphics& g)
{
    g.fillAll (getBackgroundColour());
    g.setColour (curveColour);
    g.fillPath (curve);

    if (small || ! ok)
        return;

    const auto font = ovra::EmbeddedFonts::getFont (Face::OxygenBold, 14.0f);
    g.setFont (font);

    const auto minText = getNumberText (minValue);
    const auto maxText = getNumberText (maxValue);
    const int W = getWidth(), H = getHeight();

    const int minW = juce::jmin (W, font.getStringWidth (minText) + 15), minH = juce::jmin (H, 26);
    const juce::Rectangle<int> minBox (0, H - minH, minW, minH);
    // The upper box gets only the height the lower one leaves, so they never overlap: at a height
    // of 40 they take 26 and 14 pixels.
    const int maxW = juce::jmin (W, font.getStringWidth (maxText) + 15), maxH = juce::jmin (H - minH, 26);
    const juce::Rectangle<int> maxBox (W - maxW, 0, maxW, maxH);

    g.setColour (juce::Colour (0x4c000000));
    g.fillRect (minBox);
    g.fillRect (maxBox);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.drawText (minText, minBox.reduced (3), juce::Justification::centredLeft, false);
    g.drawText (maxText, maxBox.reduced (3), juce::Justification::centredRight, false);

    // Both coordinates at zero stand for no hover, the state that mouseExit() restores.
    if ((hoverX == 0.0f && hoverY == 0.0f) || samples.isEmpty())
        return;

    // Must use the same index formula as getHoverPoint(), so that the text names the sample the
    // dot sits on.
    const int index = juce::jlimit (0, samples.size() - 1, juce::roundToInt ((float) numSamples * hoverX));
    const auto dot = getHoverPoint (hoverX);
    g.setColour (hoverColour);
    g.fillEllipse ((float) dot.x - 5.0f, (float) dot.y - 5.0f, 10.0f, 10.0f);

    const auto text = juce::String (hoverX, 2) + " | " + getNumberText (samples[index]);
    const int bw = font.getStringWidth (text) + 10;
    // Centred on the dot, then pushed back inside. With a width of 300, a box of 80 and the dot at
    // 290, it moves from 250 to 220. The left edge is corrected last, so a box wider than the
    // display starts at 0.
    int bx = dot.x - bw / 2;

    if (bx + bw > W)
        bx = W - bw;

    if (bx < 0)
        bx = 0;

    // For values in the lower half the text goes above the dot, otherwise below it, which keeps it
    // towards the middle of the display.
    const int by = normalise (samples[index]) < 0.5 ? dot.y - 40 : dot.y + 20;
    const juce::Rectangle<float> box ((float) bx, (float) by, (float) bw, 20.0f);
    g.setColour (juce::Colour (0x7f000000));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.drawText (text, box, juce::Justification::centred, false);
}

void Display::resized()
{
    if (! small)
        label.setBounds (0, getHeight() - juce::jmin (getHeight(), 32), getWidth(), juce::jmin (getHeight(), 32));

    // The stored path is in pixels of the old size and has to be built again.
    recompile();
}

void Display::mouseMove (const juce::MouseEvent& e)
{
    hoverX = getWidth() > 0 ? (float) e.x / (float) getWidth() : 0.0f;
    hoverY = getHeight() > 0 ? (float) e.y / (float) getHeight() : 0.0f;
    repaint();
}

void Display::mouseExit (const juce::MouseEvent&)
{
    hoverX = hoverY = 0.0f;
    repaint();
}

void Display::mouseDown (const juce::MouseEvent&)
{
    // Only the small display opens a call-out; a click on the large one does nothing.
    if (! small)
        return;

    launchRowCallOut (*this, getLocalBounds(), createLargeDisplay());
}

// ============================================================================================ row

ExpressionPropertyComponent::Comp::Comp (const juce::Value& v) : display (v, true)
{
    value.referTo (v);

    editor.setFont (ovra::EmbeddedFonts::getFont (Face::SourceCodeProRegular, 14.0f));
    editor.setText (value.toString(), false);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xb3));
    editor.setSelectAllWhenFocused (true);
    // Key listeners are asked before the editor handles a key itself, so Return can be taken here
    // as the commit.
    editor.addKeyListener (this);

    addAndMakeVisible (editor);
    addAndMakeVisible (display);
}

ExpressionPropertyComponent::Comp::~Comp()
{
    editor.removeKeyListener (this);
}

bool ExpressionPropertyComponent::Comp::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();

    // Return with one of these modifiers isn't consumed and goes on to the editor.
    if (key.getKeyCode() == juce::KeyPress::returnKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        value.setValue (editor.getText());
        return true;
    }

    return false;
}

void ExpressionPropertyComponent::Comp::resized()
{
    const int w = getWidth(), h = getHeight();
    // The display takes its width first and the field gets the rest: a 200 x 29 row gives a
    // display 32 wide and a field of 168 x 26.
    const int ds = juce::jmin (w, h + 3);
    display.setBounds (w - ds, 0, ds, h);
    editor.setBounds (0, 0, w - ds, h - juce::jmin (h, 3));
}

ExpressionPropertyComponent::ExpressionPropertyComponent (const juce::String& name, const juce::Value& v)
    : juce::PropertyComponent (name, preferredHeight), comp (v)
{
    addAndMakeVisible (comp);
}

ExpressionPropertyComponent::~ExpressionPropertyComponent() = default;
} // namespace vennet
