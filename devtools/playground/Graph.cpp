/*
 * Turns an audio buffer into a zoomable waveform with a hover readout, beside four selector boxes.
 * setBuffer keeps a copy, builds its outlines in sample coordinates and scales them onto the
 * component, so a new width means building again from that copy. The wheel changes the zoom,
 * Graph::resized turns the zoom into the inner component's width, and that component's own resized
 * calls setBuffer with the copy it already holds. Painting and hovering read the outlines, the
 * sample count and the mouse position left by those calls, where position 0, 0 stands for no
 * mouse.
 */
#include "devtools/playground/Graph.h"

#include "jit/types/TypedValue.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <cmath>

namespace tumo
{
namespace jit
{

namespace
{
// Strip kept free at the right of the viewport; Graph::paint writes the ranges into the outer 50
// of these 60 pixels.
constexpr int labelMargin = 60;
constexpr int selectorHeight = 30;

/** Maps the path's own bounds onto the area exactly, so every waveform fills its lane whatever
    its level. A flat extent (one sample, a constant) is moved, not stretched to infinity. */
void fitPath (juce::Path& p, juce::Rectangle<float> area)
{
    if (p.isEmpty())
        return;

    // The bounds are those of the outline, not of -1 to 1, so the zero line has no fixed height:
    // an outline from y 0.2 to 1.8 in a lane 100 high scales by 62.5 and puts zero (y 1.0) at 50,
    // while a purely positive signal has it at the bottom.
    auto b = p.getBounds();
    auto sx = b.getWidth() > 0.0f ? area.getWidth() / b.getWidth() : 1.0f;
    auto sy = b.getHeight() > 0.0f ? area.getHeight() / b.getHeight() : 1.0f;
    // The path moves to the origin before scaling; otherwise the scale would also shift its corner
    // and it would miss the area.
    p.applyTransform (juce::AffineTransform::translation (-b.getX(), -b.getY())
                          .scaled (sx, sy)
                          .translated (area.getX(), area.getY()));
}

juce::Range<float> channelRange (const juce::AudioBuffer<float>& b, int channel)
{
    if (b.getNumSamples() == 0)
        return {};

    return juce::FloatVectorOperations::findMinAndMax (b.getReadPointer (channel), b.getNumSamples());
}
} // namespace

//==============================================================================
Graph::InternalGraph::InternalGraph() = default;

// Works in sample coordinates: x is the sample index and y is 1 minus the value, so zero lies at y
// 1 and louder positive samples lie higher. It also sets numSamples and pixelsPerSample, which
// paint and the hover code rely on. fitPath must follow to bring the path to pixels.
void Graph::InternalGraph::buildChannelPath (juce::Path& p, const juce::AudioBuffer<float>& b, int channel)
{
    numSamples = b.getNumSamples();
    p.clear();

    // A silent channel leaves the path empty, which paint takes as nothing to draw. The negated
    // comparison also catches a NaN magnitude.
    if (numSamples == 0 || ! (b.getMagnitude (channel, 0, numSamples) > 0.0f))
        return;

    auto samplesPerPixel = (float) numSamples / (float) juce::jmax (getWidth(), 1);
    pixelsPerSample = 1.0f / samplesPerPixel;

    // One point per pixel column when zoomed out, one per sample when zoomed in: 44100 samples on
    // 400 pixels give 110.25 samples per pixel and chunks of 110, while 16 samples on 512 pixels
    // give chunks of 1.
    const auto chunk = juce::jmax (1, (int) samplesPerPixel);
    const auto* data = b.getReadPointer (channel);

    p.startNewSubPath (0.0f, 1.0f);

    for (int e = 0; e < numSamples; e += chunk)
    {
        auto r = juce::FloatVectorOperations::findMinAndMax (data + e, juce::jmin (chunk, numSamples - e));
        // Keeps the extreme that lies further from zero, with its sign: a chunk from -0.8 to 0.3
        // yields -0.8, drawn at y 1.8.
        auto peak = r.getEnd() > -r.getStart() ? r.getEnd() : r.getStart();
        p.lineTo ((float) e, 1.0f - peak);
    }

    // Zoomed out the outline is filled, so it must come back to the zero line; zoomed in it is a
    // stroked line through the samples.
    if (! (pixelsPerSample > 10.0f))
    {
        p.lineTo ((float) (numSamples - 1), 1.0f);
        p.closeSubPath();
    }
}

void Graph::InternalGraph::setBuffer (const juce::AudioBuffer<float>& b)
{
    if (b.getNumSamples() == 0)
        return;

    // displayBuffer owns its memory, so the pointers match when resized or the wheel handler
    // passes displayBuffer itself. The copy is then skipped and only the outlines are rebuilt.
    const bool same = displayBuffer.getNumChannels() > 0 && b.getNumChannels() > 0
                      && displayBuffer.getReadPointer (0) == b.getReadPointer (0);

    if (! same)
    {
        juce::AudioBuffer<float> copy (b.getNumChannels(), b.getNumSamples());

        // A program can write NaN or infinities; they would make the outline's bounds (and so
        // the whole drawing) non-finite, so the shown copy holds silence in their place.
        for (int c = 0; c < b.getNumChannels(); ++c)
        {
            const auto* src = b.getReadPointer (c);
            auto* dst = copy.getWritePointer (c);

            for (int i = 0; i < b.getNumSamples(); ++i)
                dst[i] = std::isfinite (src[i]) ? src[i] : 0.0f;
        }

        // Replaced only after the copy is complete, as the source is read until then.
        displayBuffer = std::move (copy);
    }

    const auto& shown = displayBuffer;

    if (shown.getNumChannels() == 0)
    {
        leftPath.clear();
        rightPath.clear();
        numSamples = 0;
        repaint();
        return;
    }

    // The outlines are rebuilt from the samples each time because fitPath overwrites their
    // coordinates with pixels; scaling an already fitted path would lose the sample positions.
    buildChannelPath (leftPath, shown, 0);
    // Only exactly two channels count as stereo; with any other number, channel 0 alone is drawn
    // over the full height.
    stereo = shown.getNumChannels() == 2;

    if (stereo)
        buildChannelPath (rightPath, shown, 1);
    else
        rightPath.clear();

    // Taken from the shown copy, so replaced samples count as 0 here too.
    leftRange = channelRange (shown, 0);

    auto area = getLocalBounds().toFloat();

    if (stereo)
    {
        fitPath (leftPath, area.withHeight (area.getHeight() * 0.5f));
        fitPath (rightPath, area.withTrimmedTop (area.getHeight() * 0.5f));
        rightRange = channelRange (shown, 1);
    }
    else
    {
        fitPath (leftPath, area);
    }

    repaint();
}

// Walks the fitted outline in drawing order and returns the end point of the first element that
// reaches the target, so the result lies on a drawn point. Elements without an end point of their
// own, such as a close, are skipped.
int Graph::InternalGraph::xAtOrRightOf (float targetX) const
{
    juce::Path::Iterator it (leftPath);

    while (it.next())
    {
        float x;

        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
            case juce::Path::Iterator::lineTo: x = it.x1; break;
            case juce::Path::Iterator::quadraticTo: x = it.x2; break;
            case juce::Path::Iterator::cubicTo: x = it.x3; break;
            default: continue;
        }

        if (x >= targetX)
            return juce::roundToInt (x);
    }

    return 0;
}

int Graph::InternalGraph::xForSample (int index) const
{
    if (numSamples <= 0)
        return 0;

    // The outline spans numSamples - 1 steps, so the plain fraction falls just left of the
    // sample's point and the search moves on to it. With 16 samples on 512 pixels, sample 8 gives
    // 256; point 7 lies at 238.9 and point 8 at 273.07, so the result is 273.
    return xAtOrRightOf ((float) index / (float) numSamples * (float) getWidth());
}

int Graph::InternalGraph::sampleIndexUnderMouse() const
{
    auto fraction = juce::jlimit (0.0f, 1.0f, (float) mouseX / (float) juce::jmax (1, getWidth()));
    // At the right edge the fraction is 1 and rounds to numSamples, one past the end, hence the
    // upper limit. The inner jmax keeps that limit from going below 0 without samples.
    return juce::jlimit (0, juce::jmax (0, numSamples - 1), juce::roundToInt (fraction * (float) numSamples));
}

juce::String Graph::InternalGraph::getHoverText() const
{
    // The sample counts must agree before getSample may use an index derived from numSamples.
    if ((mouseX == 0 && mouseY == 0) || numSamples <= 0 || displayBuffer.getNumChannels() == 0
        || displayBuffer.getNumSamples() != numSamples)
        return {};

    auto index = sampleIndexUnderMouse();
    // In stereo the lower half of the component belongs to the right channel, matching the lanes
    // set in setBuffer.
    auto channel = (stereo && mouseY > getHeight() / 2) ? 1 : 0;
    auto value = displayBuffer.getSample (channel, index);

    return "data[" + juce::String (index) + "]: " + TypedValue (value).toString();
}

void Graph::InternalGraph::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x33666666));
    g.setFont (ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenRegular, 14.0f));

    if (leftPath.isEmpty() && rightPath.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x7f));
        g.drawText ("No signal to draw", getLocalBounds(), juce::Justification::centred);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));

        auto draw = [&] (const juce::Path& p)
        {
            // This threshold must equal the one in buildChannelPath: above it the outline is left
            // open for stroking, below it closed for filling.
            if (pixelsPerSample > 10.0f)
                g.strokePath (p, juce::PathStrokeType (2.0f));
            else
                g.fillPath (p);
        };

        draw (leftPath);

        if (stereo && ! rightPath.isEmpty())
            draw (rightPath);
    }

    // A marker at sample 0 is not drawn; 0 means no marker.
    if (markerSample > 0 && numSamples > 0)
    {
        g.setColour (juce::Colours::red);
        g.fillRect (xForSample (markerSample), 0, 1, getHeight());
    }

    // Lines at each sample appear only when samples are more than 20 pixels apart; closer together
    // they would cover the waveform.
    if (pixelsPerSample > 20.0f && numSamples > 0)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));

        for (int i = 0; i < numSamples; ++i)
            g.fillRect (xForSample (i), 0, 1, getHeight());
    }

    if (mouseX == 0 && mouseY == 0)
        return;

    auto x = (float) xForSample (sampleIndexUnderMouse());

    // The dot sits where the hover line crosses the outline.
    juce::PathFlatteningIterator flat (leftPath, {}, 0.36f);

    while (flat.next())
    {
        auto lo = juce::jmin (flat.x1, flat.x2), hi = juce::jmax (flat.x1, flat.x2);

        if (x >= lo && x <= hi)
        {
            // Interpolates along the segment: from (100, 40) to (140, 80), x 110 gives t 0.25 and
            // y 50. A vertical segment takes t 0, which avoids dividing by zero.
            auto t = hi > lo ? (x - flat.x1) / (flat.x2 - flat.x1) : 0.0f;
            auto y = flat.y1 + t * (flat.y2 - flat.y1);
            g.setColour (juce::Colours::white);
            g.fillEllipse (x - 2.0f, y - 2.0f, 4.0f, 4.0f);
            break;
        }
    }

    g.setColour (juce::Colours::white);
    g.drawVerticalLine ((int) x, 0.0f, (float) getHeight());

    // A running timer means the mouse has not rested long enough, so the line and dot are drawn
    // without the label.
    if (isTimerRunning())
        return;

    auto text = getHoverText();

    if (text.isEmpty())
        return;

    auto font = ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::SourceCodeProRegular, 14.0f);
    auto w = font.getStringWidthFloat (text) + 10.0f;
    auto h = font.getHeight() + 5.0f;
    // Centres the label on the mouse but holds it inside: 100 wide at mouse 390 in a width of 400
    // would start at 340 and is moved to 300. The inner jmax keeps the limits in order when the
    // label is wider than the component.
    auto bx = juce::jlimit (0.0f, juce::jmax (0.0f, (float) getWidth() - w), (float) mouseX - w * 0.5f);
    auto by = juce::jlimit (0.0f, juce::jmax (0.0f, (float) getHeight() - h), (float) mouseY - 20.0f);
    juce::Rectangle<float> box (bx, by, w, h);

    g.setColour (juce::Colour (0xeeaaaaaa));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xe6));
    g.drawRoundedRectangle (box, 2.0f, 1.0f);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred);
}

void Graph::InternalGraph::resized()
{
    if (displayBuffer.getNumSamples() > 0)
        setBuffer (displayBuffer);
}

void Graph::InternalGraph::mouseMove (const juce::MouseEvent& e)
{
    mouseX = e.x;
    mouseY = e.y;
    // Each move restarts the countdown, so the label disappears while the mouse travels.
    startTimer (hoverDelayMs);
    repaint();
}

void Graph::InternalGraph::mouseExit (const juce::MouseEvent&)
{
    stopTimer();
    mouseX = mouseY = 0;
    repaint();
}

void Graph::InternalGraph::timerCallback()
{
    // Stopped before the repaint, because paint shows the label only when the timer is idle.
    stopTimer();
    repaint();
}

void Graph::InternalGraph::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown())
    {
        // A delta of 0.2 adds 1, taking the zoom from 1 to 2.
        auto next = zoom + wheel.deltaY * 5.0f;
        // A non-finite wheel delta from a driver keeps the zoom where it was.
        if (std::isfinite (next))
            zoom = juce::jlimit (1.0f, 32.0f, next);

        // The parent computes this component's width from the zoom, so it has to lay out again for
        // the change to show.
        if (auto* graph = findParentComponentOfClass<Graph>())
            graph->resized();

        // Also rebuilds and repaints when the new size equals the old one and no resize callback
        // came.
        setBuffer (displayBuffer);
        return;
    }

    // Without a modifier the event goes on to the parents, which lets the viewport scroll.
    juce::Component::mouseWheelMove (e, wheel);
}

//==============================================================================
Graph::Graph()
{
    struct Selector
    {
        juce::ComboBox& box;
        const char* name;
        const char* nothing;
        juce::StringArray items;
    };

    Selector selectors[] = {
        { testSignal, "TestSignal", "Select test signal", { "Noise", "Ramp", "Fast Ramp" } },
        { channelMode, "ChannelMode", "Select channel mode", { "Mono", "Stereo" } },
        { bufferSize, "", "Select Buffer size", { "16", "512", "44100" } },
        { processing, "", "Select processing", { "Frame", "Block" } },
    };

    for (auto& s : selectors)
    {
        s.box.setName (s.name);
        s.box.setTextWhenNothingSelected (s.nothing);
        // Ids follow the list order from 1, since a combo box uses 0 for no selection: "Ramp" is
        // 2.
        s.box.addItemList (s.items, 1);
        s.box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff444444));
        s.box.setColour (juce::ComboBox::textColourId, juce::Colours::white);
        s.box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
        s.box.setColour (ovra::backgroundColourId, juce::Colours::transparentBlack);
        s.box.setColour (ovra::itemColourId, juce::Colours::transparentBlack);
        s.box.setColour (ovra::itemColour2Id, juce::Colours::transparentBlack);
        s.box.setColour (ovra::outlineColourId, juce::Colours::transparentBlack);
        s.box.setColour (ovra::textColourId, juce::Colours::white);
        addAndMakeVisible (s.box);
    }

    // The false leaves ownership here: internalGraph is a member and the viewport must not delete
    // it.
    viewport.setViewedComponent (&internalGraph, false);
    viewport.setScrollBarsShown (false, true);
    addAndMakeVisible (viewport);
}

Graph::~Graph()
{
    viewport.setViewedComponent (nullptr, false);
}

void Graph::resized()
{
    auto area = getLocalBounds();
    area.removeFromRight (labelMargin);

    auto column = area.removeFromLeft (juce::jmin (area.getWidth(), selectorWidth));

    for (auto* box : { &testSignal, &channelMode, &bufferSize, &processing })
        box->setBounds (column.removeFromTop (selectorHeight));

    viewport.setBounds (area);

    // The viewport's bounds must be set first, as both sizes come from it. A panel 480 wide leaves
    // 420 after the margin and 292 after the selectors, so zoom 2 makes the graph 584 wide.
    auto graphWidth = juce::roundToInt ((float) viewport.getWidth() * internalGraph.getZoom());
    internalGraph.setSize (graphWidth, viewport.getMaximumVisibleHeight());
}

void Graph::paint (juce::Graphics& g)
{
    auto h = viewport.getMaximumVisibleHeight();
    auto column = juce::Rectangle<int> (getWidth() - 50, viewport.getY(), 50, h);

    g.setColour (juce::Colours::white);
    g.setFont (ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenRegular, 14.0f));

    auto drawRange = [&] (juce::Rectangle<int> lane, juce::Range<float> r)
    {
        g.drawText (juce::String (r.getEnd(), 1), lane.removeFromTop (18), juce::Justification::left, true);
        g.drawText (juce::String (r.getStart(), 1), lane.removeFromBottom (18), juce::Justification::left, true);
    };

    if (internalGraph.isStereo())
    {
        // removeFromTop also shortens the column, so the right channel's labels land in the lower
        // half, beside its lane.
        drawRange (column.removeFromTop (h / 2), internalGraph.getLeftRange());
        drawRange (column, internalGraph.getRightRange());
    }
    else
    {
        drawRange (column, internalGraph.getLeftRange());
    }
}

} // namespace jit
} // namespace tumo
