/*
 * Turns mouse gestures into bar values and keeps a row of juce::Slider bars in step with a
 * SliderPackData. An edit moves a bar first; the bar's notification reaches sliderValueChanged,
 * which writes the data and then tells the pack's listeners. The other way round,
 * changeListenerCallback and updateSliders copy the data into the bars without notification, so a
 * refresh does not come back as an edit. The data is held through a weak reference and can vanish,
 * so methods test it before use. flashLevels runs parallel to bars, and setNumSliders rebuilds the
 * two together.
 */
#include "ui/widgets/SliderPack.h"

#include <cmath>

namespace ovra
{
SliderPack::Listener::~Listener()
{
    // From here on a juce::WeakReference to this listener reads null, so a holder can tell that it
    // has gone.
    masterReference.clear();
}

//==================================================================================================

void SliderPack::SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float,
                                                      float, float, const juce::Slider::SliderStyle,
                                                      juce::Slider& s)
{
    g.fillAll (s.findColour (juce::Slider::backgroundColourId));

    const auto h = (double) height;
    const auto min = s.getMinimum(), max = s.getMaximum(), v = s.getValue();
    const auto length = max - min;
    double filledHeight = 0.0, top = h;

    // An empty range would divide by zero below; it keeps a filled height of 0 with the top at the
    // bottom edge.
    if (length > 0.0)
    {
        if (min < 0.0 && 0.0 < max)
        {
            // p is measured from the top with the sign of the value flipped. For -1 to 1 and a
            // height of 100, 0.5 gives p = 0.25, a fill from 25 down to 50; -0.5 gives p = 0.75, a
            // fill from 50 down to 75.
            const auto p = (-v - min) / length;
            filledHeight = h * std::abs (0.5 - p);
            top = h * juce::jmin (p, 0.5);
        }
        else
        {
            // The proportion is limited to 0 .. 1 before the power, since a negative base with a
            // fractional skew gives NaN. With a range of 0 to 1, a value of 0.25 and a skew of
            // 0.5, q is 0.5 and half the bar is filled.
            const auto q = std::pow (juce::jlimit (0.0, 1.0, (v - min) / length), s.getSkewFactor());
            filledHeight = q * h;
            top = h - filledHeight;
        }
    }

    const bool enabled = s.isEnabled(); // the parent's state included
    const auto c = s.findColour (juce::Slider::thumbColourId);
    const auto bottomColour = c.withMultipliedAlpha (enabled ? 1.0f : 0.3f).withMultipliedBrightness (0.9f);
    const auto topColour = c.withMultipliedAlpha (enabled ? 1.0f : 0.4f);
    // The extra pixel of height leaves a thin line at the middle of a bar that spans 0 and stands
    // at 0; the extra width puts the outline's right edge outside the bar.
    const juce::Rectangle<float> area (0.0f, (float) top, (float) width + 1.0f, (float) filledHeight + 1.0f);

    // The gradient runs over the whole bar height and not just the filled part, so bars of equal
    // height have the same shade at the same level.
    g.setGradientFill (juce::ColourGradient (topColour, 0.0f, 0.0f, bottomColour, 0.0f, (float) height, false));
    g.fillRect (area);

    if (width >= 5)
    {
        g.setColour (s.findColour (juce::Slider::trackColourId));
        g.drawRect (area, 1.0f);
    }
}

//==================================================================================================

SliderPack::SliderPack (SliderPackData* d) : data (d)
{
    if (data == nullptr)
    {
        data = &standByData;
        standByData.setNumSliders (128);
    }

    data->addChangeListener (this);

    // The colours must be set before setNumSliders, which ends in updateSliders and copies the
    // pack's colours into the new bars.
    setColour (juce::Slider::backgroundColourId, juce::Colour (0x22000000));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x33ffffff));
    setColour (juce::Slider::thumbColourId, juce::Colour (0x99ffffff));

    setNumSliders (data->getNumSliders());
}

SliderPack::~SliderPack()
{
    if (auto* d = data.get())
        d->removeChangeListener (this);

    // The bars refer to barLookAndFeel and to this pack as their listener, so they are deleted
    // while both still exist.
    bars.clear();
    data = nullptr;
    listeners.clear();
    stopTimer();
}

// Existing bars are deleted even when the count stays the same, so a pointer from getSlider must
// not be kept across this call. The data is resized first because updateSliders then reads one
// value per new bar. A negative count becomes 0.
void SliderPack::setNumSliders (int count)
{
    count = juce::jmax (0, count);

    if (auto* d = data.get())
        d->setNumSliders (count);

    bars.clear();
    flashLevels.clearQuick();
    flashLevels.insertMultiple (0, 0.0f, count);

    for (int i = 0; i < count; ++i)
    {
        auto* bar = bars.add (new juce::Slider());
        bar->setSliderStyle (juce::Slider::LinearBarVertical);
        bar->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        bar->addListener (this);
        bar->setLookAndFeel (&barLookAndFeel);
        bar->setInterceptsMouseClicks (false, false); // the pack receives every mouse event
        addAndMakeVisible (bar);
    }

    updateSliders();
}

void SliderPack::updateSliders()
{
    auto* d = data.get();

    if (d == nullptr)
        return;

    const auto range = d->getRange();
    const auto step = d->getStepSize();
    const bool validRange = std::isfinite (range.getStart()) && std::isfinite (range.getEnd())
                            && range.getEnd() > range.getStart();

    for (int i = 0; i < bars.size(); ++i)
    {
        auto* bar = bars.getUnchecked (i);

        // With a range that is empty or not finite the bar keeps the range it had. A step that is
        // not finite or not positive becomes 0, which JUCE takes as continuous.
        if (validRange)
            bar->setRange (range.getStart(), range.getEnd(), std::isfinite (step) && step > 0.0 ? step : 0.0);

        bar->setColour (juce::Slider::backgroundColourId, findColour (juce::Slider::backgroundColourId));
        bar->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        bar->setColour (juce::Slider::thumbColourId, findColour (juce::Slider::thumbColourId));
        bar->setColour (juce::Slider::trackColourId, findColour (juce::Slider::trackColourId));

        const auto v = d->getValue (i);
        // NaN, infinity and denormal values are shown as 0. Zero is not "normal" either, but ends
        // up as 0 all the same.
        bar->setValue (std::isnormal (v) ? (double) v : 0.0, juce::dontSendNotification);
    }

    if (getWidth() > 0)
        resized();
}

void SliderPack::setSliderColour (int colourId, juce::Colour colour)
{
    // The pack needs the colour as well, because updateSliders later copies the background, thumb
    // and track colours from the pack over those of the bars.
    setColour (colourId, colour);

    for (auto* bar : bars)
        bar->setColour (colourId, colour);
}

void SliderPack::addListener (Listener* l)
{
    listeners.add (l);
}

void SliderPack::removeListener (Listener* l)
{
    listeners.remove (l);
}

void SliderPack::setBarBoundaries (const juce::Array<juce::var>& boundaries)
{
    barBoundaries = boundaries;
    resized();
}

void SliderPack::notifyPackListeners (int index)
{
    listeners.call ([this, index] (Listener& l) { l.packSliderChanged (this, index); });
}

//==================================================================================================

int SliderPack::findSliderIndex (const juce::MouseEvent& event) const
{
    const int w = getWidth();

    if (w <= 0)
        return 0;

    const auto e = event.getEventRelativeTo (const_cast<SliderPack*> (this));
    // The limit of 0.999 keeps the right edge inside the last bar: with 4 equal bars, x = width
    // gives 3.996 and so index 3, not 4.
    const auto nx = juce::jlimit (0.0f, 0.999f, (float) e.getPosition().x / (float) w);

    if (barBoundaries.isEmpty())
        return (int) ((float) bars.size() * nx);

    if (barBoundaries.size() < 2)
        return 0;

    // Takes the first bar whose right edge is not left of the mouse. With boundaries 0, 0.5, 0.75,
    // 1 a position of 0.6 gives bar 1, and exactly 0.5 still belongs to bar 0. The result follows
    // the boundaries and not the number of bars, so callers must check it against bars.
    for (int i = 0; i < barBoundaries.size() - 1; ++i)
        if (nx <= (float) barBoundaries.getReference (i + 1))
            return i;

    return 0;
}

double SliderPack::valueFromHeight (juce::Slider& bar, float y) const
{
    const auto h = (double) getHeight();
    // y grows downwards, so it is flipped: at a height of 100, y = 25 is the proportion 0.75. The
    // bar then applies its own range and skew.
    return h > 0.0 ? bar.proportionOfLengthToValue ((h - (double) y) / h) : bar.getMinimum();
}

void SliderPack::setBarValueFromHeight (int index, float y)
{
    auto* bar = bars.getUnchecked (index);
    // The index must be valid, as getUnchecked does not test it. The synchronous notification runs
    // sliderValueChanged before the next line, so the data is already written when the overlay
    // state changes. currentValue is read back from the bar because the bar may have snapped or
    // limited the value.
    bar->setValue (valueFromHeight (*bar, y), juce::sendNotificationSync);
    dragging = true;
    currentIndex = index;
    currentValue = bar->getValue();
    repaint();
}

void SliderPack::flashSlider (int index)
{
    if (index == lastFlashedIndex)
        return;

    lastFlashedIndex = index;

    // An index outside the bars lights nothing but is still remembered as the last one flashed.
    // From 0.4, timerCallback takes off 0.05 per tick, so a flash fades in about eight ticks of 30
    // ms.
    if (juce::isPositiveAndBelow (index, flashLevels.size()))
        flashLevels.set (index, 0.4f);

    startTimer (30);
}

void SliderPack::applyLineToSliders()
{
    const auto h = (float) getHeight();

    for (auto* bar : bars)
    {
        const juce::Rectangle<float> r ((float) bar->getX(), 0.0f, (float) bar->getWidth(), h);
        const juce::Line<float> edges[] = { { r.getTopLeft(), r.getTopRight() },
                                            { r.getTopRight(), r.getBottomRight() },
                                            { r.getBottomRight(), r.getBottomLeft() },
                                            { r.getBottomLeft(), r.getTopLeft() } };

        // A line that lies wholly inside one bar crosses none of its edges, so the end points are
        // tested too.
        bool affected = r.contains (line.getStart()) || r.contains (line.getEnd());

        for (const auto& edge : edges)
            affected = affected || line.intersects (edge);

        if (! affected)
            continue;

        const auto cx = r.getX() + r.getWidth() / 2.0f;
        juce::Point<float> crossing;
        // For a slanted line that stops short of the centre, JUCE still gives the point where its
        // extension would meet it. A line from (0, 20) to (12, 44) meets the centre x = 15 at y =
        // 50, which is the proportion 0.5 at a height of 100.
        line.intersects (juce::Line<float> (cx, 0.0f, cx, h), crossing);
        // The bars move at once, while sliderValueChanged follows later from the message loop,
        // after the line has been cleared.
        bar->setValue (valueFromHeight (*bar, crossing.y), juce::sendNotificationAsync);
    }

    line = {};
    lineActive = false;
}

//==================================================================================================

void SliderPack::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const auto pos = e.getEventRelativeTo (this).getMouseDownPosition().toFloat();

    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        line = { pos, pos };
        lineActive = true;
        repaint();
        return;
    }

    line = {};
    lineActive = false;

    const int index = findSliderIndex (e);
    flashSlider (index);

    // Covers a pack without bars, where the index is 0, and boundaries that describe more bars
    // than there are.
    if (index >= bars.size())
        return;

    setBarValueFromHeight (index, pos.y);
}

void SliderPack::mouseDrag (const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;

    const auto e = event.getEventRelativeTo (this);
    auto x = e.getPosition().x, y = e.getPosition().y;
    const bool outside = ! getLocalBounds().contains (x, y);

    if (! lineActive)
    {
        if (bars.isEmpty())
            return;

        // Only y needs limiting here, as findSliderIndex limits x itself; a drag above the pack
        // therefore holds the bar at its top value.
        if (outside)
            y = juce::jlimit (0, getHeight(), y);

        setBarValueFromHeight (juce::jlimit (0, bars.size() - 1, findSliderIndex (e)), (float) y);
        return;
    }

    if (outside)
    {
        x = juce::jlimit (0, getWidth(), x);
        y = juce::jlimit (0, getHeight(), y);
    }

    line.setEnd ((float) x, (float) y);
    repaint();
}

void SliderPack::mouseUp (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    dragging = false;

    if (lineActive)
        applyLineToSliders();

    repaint();
}

void SliderPack::mouseExit (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    dragging = false;
    repaint();
}

void SliderPack::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* d = data.get();

    if (! isEnabled() || d == nullptr || getWidth() <= 0)
        return;

    if (e.mods.isShiftDown())
    {
        // Writes to the data and not to the bars, which catch up through the data's change
        // message.
        for (int i = 0; i < d->getNumSliders(); ++i)
            d->setValue (i, (float) defaultValue, juce::sendNotification, false);

        return;
    }

    const auto x = e.getEventRelativeTo (this).getMouseDownPosition().x;
    const auto index = (int) ((float) x / (float) getWidth() * (float) bars.size());
    d->setValue (index, (float) defaultValue, juce::sendNotification, false); // past the end: nothing
}

//==================================================================================================

void SliderPack::sliderValueChanged (juce::Slider* s)
{
    const int index = bars.indexOf (s);

    // The data is written before the listeners are told, so a listener that reads it finds the new
    // value.
    if (auto* d = data.get())
        d->setValue (index, (float) s->getValue(), juce::sendNotification, true);

    notifyPackListeners (index);
}

void SliderPack::changeListenerCallback (SafeChangeBroadcaster*)
{
    auto* d = data.get();

    if (d == nullptr)
        return;

    // The size is matched first, so that the index and values below refer to existing bars.
    if (d->getNumSliders() != bars.size())
        setNumSliders (d->getNumSliders());

    const auto displayed = d->getDisplayedIndex();

    // A newly displayed index only starts a flash and leaves the bar values alone; -1 means that
    // no bar is displayed.
    if (displayed != -1 && displayed != lastFlashedIndex)
    {
        flashSlider (displayed);
        return;
    }

    for (int i = 0; i < bars.size(); ++i)
    {
        const auto v = d->getValue (i);
        bars.getUnchecked (i)->setValue (std::isnormal (v) ? (double) v : 0.0, juce::dontSendNotification);
    }
}

void SliderPack::timerCallback()
{
    auto* d = data.get();

    if (d == nullptr || ! d->isFlashActive())
        return;

    bool lowered = false;

    for (auto& level : flashLevels)
    {
        if (level > 0.0f)
        {
            level -= 0.05f;
            lowered = true;
        }
    }

    // The tick that brings the last level to 0 or below still repaints, which removes the flash
    // from the screen; the timer stops one tick later.
    if (lowered)
        repaint();
    else
        stopTimer();
}

//==================================================================================================

void SliderPack::resized()
{
    const int w = getWidth(), h = getHeight();
    const int n = bars.size();

    if (data != nullptr && barBoundaries.size() == n + 1)
    {
        int x = 0;

        for (int i = 0; i < n; ++i)
        {
            const auto share = ((double) barBoundaries.getReference (i + 1) - (double) barBoundaries.getReference (i)) * w;
            // A bar is at least 5 pixels wide, also for a share that is not finite. The share is
            // limited before the cast because converting a double beyond the range of int is
            // undefined.
            const int width = std::isfinite (share) ? juce::jmax (5, (int) std::round (juce::jlimit (-1.0e6, 1.0e6, share))) : 5;
            bars.getUnchecked (i)->setBounds (x, 0, width, h);
            x += width;
        }

        return;
    }

    // No values, no bars: the equal share would divide by zero.
    if (n == 0)
        return;

    const auto step = (float) w / (float) n;
    float s = 0.0f;

    for (auto* bar : bars)
    {
        const auto x = std::floor (s);
        // The fraction lost by rounding x down is added to the width, so the rounding error does
        // not pile up, and one pixel is left as a gap. For a width of 50 and 4 bars the step is
        // 12.5: x is 0, 12, 25, 37 and the widths are 11, 12, 11, 12.
        bar->setBounds ((int) x, 0, (int) std::floor ((s - x) + step) - 1, h);
        s += step;
    }
}

void SliderPack::paint (juce::Graphics& g)
{
    const auto c = findColour (juce::Slider::backgroundColourId);
    const auto bottom = c.withMultipliedBrightness (0.8f); // at most 1, alpha kept
    g.setGradientFill (juce::ColourGradient (c, 0.0f, 0.0f, bottom, 0.0f, (float) getHeight(), false));
    g.fillRect (getLocalBounds());

    g.setColour (findColour (juce::Slider::textBoxOutlineColourId));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

juce::String SliderPack::getValueText (double value, double stepSize)
{
    // Written as a negated comparison so that NaN also takes this path. Below, a step of 0.01
    // gives 2 decimals and a step of 10 gives -1, limited to 0.
    if (! (stepSize > 0.0) || ! std::isfinite (stepSize))
        return juce::String (value);

    // A double carries no more than 15 decimals; a step above 1 shows none.
    const auto decimals = juce::jlimit (0, 15, -(int) std::round (std::log10 (stepSize)));
    return juce::String (value, decimals);
}

void SliderPack::paintOverChildren (juce::Graphics& g)
{
    auto* d = data.get();

    // Equal sizes are what allow the unchecked access to both arrays below.
    if (d == nullptr || flashLevels.size() != bars.size())
        return;

    if (isTimerRunning() && d->isFlashActive())
    {
        for (int i = 0; i < bars.size(); ++i)
        {
            const auto a = flashLevels.getUnchecked (i);

            if (a <= 0.0f)
                continue;

            auto* bar = bars.getUnchecked (i);
            // The y of the value inside the bar. At a height of 100, p = 30 is lit from 30 to the
            // bottom; for a range that starts below 0, p = 70 is lit from the middle at 50 down to
            // 70.
            const auto p = (int) bar->getPositionOfValue (bar->getValue());
            g.setColour (juce::Colour (flashColour).withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (255.0f * a))));

            if (bar->getMinimum() >= 0.0)
                g.fillRect (bar->getX(), bar->getY() + p, bar->getWidth(), bar->getHeight() - p);
            else
            {
                const auto middle = bar->getHeight() / 2;
                g.fillRect (bar->getX(), bar->getY() + juce::jmin (p, middle), bar->getWidth(), std::abs (middle - p));
            }
        }
    }

    // A press without movement has a line of length 0 and draws nothing. While a line is drawn,
    // the value overlay is left out.
    if (lineActive && line.getLength() > 0.0f)
    {
        const auto colour = juce::Colour (0x7fffffff);
        const auto start = juce::Rectangle<float> (4.0f, 4.0f).withCentre (line.getStart());
        const auto end = juce::Rectangle<float> (4.0f, 4.0f).withCentre (line.getEnd());
        g.setColour (colour);
        g.drawLine (line, 3.0f);
        g.drawRoundedRectangle (start, 10.0f, 5.0f);
        g.drawRoundedRectangle (end, 10.0f, 3.0f);
        g.setColour (juce::Colour (0xffcccccc));
        g.fillRoundedRectangle (start, 10.0f);
        g.fillRoundedRectangle (end, 10.0f);
        return;
    }

    if (dragging && d->isValueOverlayShown())
    {
        const auto text = " X " + juce::String (currentIndex) + " & " + " Y "
                          + getValueText (currentValue, d->getStepSize()) + valueSuffix + " ";
        const juce::Font font (14.0f);
        // The box is as wide as its text rounded up to whole pixels and sits in the top right
        // corner. The bar number in it counts from 0.
        const int t = (int) std::ceil (font.getStringWidthFloat (text));
        const juce::Rectangle<int> box (getWidth() - t, 0, t, 18);
        g.setColour (juce::Colour (0xff222222));
        g.fillRect (box);
        g.setColour (juce::Colour (0xccffffff));
        g.setFont (font);
        g.drawText (text, box, juce::Justification::centredRight, true);
    }
}
} // namespace ovra
