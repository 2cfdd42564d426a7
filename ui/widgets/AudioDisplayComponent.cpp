/*
 * Shows an audio preview with draggable sample areas over it and converts between sample numbers
 * and pixels in both directions. Stored sample ranges flow to the screen through
 * refreshSampleAreaBounds, which places the areas and the preview's displayed range. A drag flows
 * back the other way: the area's bounds change freely while the mouse moves, and mouseUp turns
 * them into a sample range and tells the listeners. Both conversions depend on getTotalSamples and
 * the component's width, so a missing file or a zero width has its own early exit.
 */
#include "ui/widgets/AudioDisplayComponent.h"

#include "ui/widgets/AudioDisplayServices.h"

#include <cmath>
#include <limits>

namespace ovra
{
AudioDisplayComponent::AudioDisplayComponent()
{
    AudioDisplayServices::registerFormats (formatManager);
    addAndMakeVisible (preview);
}

AudioDisplayComponent::~AudioDisplayComponent()
{
    // The pointer refers to one of the areas, so it is reset before the list is emptied.
    currentArea = nullptr;
    areas.clear();
}

int AudioDisplayComponent::getTotalSamples() const
{
    const auto total = getSampleRate() * preview.getLengthInSeconds();

    if (! std::isfinite (total) || total <= 0.0)
        return 0;

    // samples / 44100 * 44100 is not always the whole number it started as (15 samples give
    // 14.999...): a count within a millionth of a sample of a whole number is that number.
    const auto nearest = std::round (total);
    const auto count = std::abs (total - nearest) < 1.0e-6 ? nearest : std::floor (total);
    // The count is capped while still a double, because converting a value beyond the int range is
    // undefined.
    return (int) juce::jmin (count, (double) std::numeric_limits<int>::max());
}

void AudioDisplayComponent::resized()
{
    preview.setBounds (getLocalBounds());
    // Passing null skips no area, so all of them follow the new size.
    refreshSampleAreaBounds (nullptr);
}

void AudioDisplayComponent::mouseMove (const juce::MouseEvent& e)
{
    if (getWidth() > 0)
        hoverSample = (float) e.x / (float) getWidth() * (float) getTotalSamples();
}

void AudioDisplayComponent::paint (juce::Graphics& g)
{
    if (preview.getLengthInSeconds() == 0.0)
        return;

    const int total = getTotalSamples();

    // The integer division asks for at least ten whole pixels per sample: at a width of 500, 50
    // samples get grid lines and 51 do not.
    if (total > 0 && getWidth() / total >= 10)
    {
        g.setColour (juce::Colour (0x0c555555));
        auto* first = areas.getFirst();

        for (int i = 0; i < total; ++i)
            g.fillRect (getSamplePositionX (first, i), 0, 1, getHeight());
    }

    drawPlaybackBar (g);
}

void AudioDisplayComponent::drawPlaybackBar (juce::Graphics& g)
{
    auto* first = areas.getFirst();

    // Written as a negated comparison so that a NaN position is rejected along with zero and
    // negative ones.
    if (! (playbackPosition > 0.0) || first == nullptr || first->getWidth() <= 0)
        return;

    // The position is a fraction of the first area, not of the whole display: with the area at x
    // 100 and 200 wide, 0.25 draws the bar at 150.
    const auto x = (int) ((double) first->getX() + (double) first->getWidth() * juce::jlimit (0.0, 1.0, playbackPosition));

    g.setColour (juce::Colour (0x7fffa500));
    g.fillRect (x, 0, x == 0 ? 3 : 1, getHeight());
    g.setColour (juce::Colour (0x99ff4500));
    g.drawLine ((float) x, 0.0f, (float) x, (float) getHeight(), 0.5f);
}

// Moves the areas to their stored sample ranges. An area being dragged must be passed as the one
// to skip, because its stored range changes only on mouseUp and would pull it back under the
// mouse. With no samples the areas keep their bounds.
void AudioDisplayComponent::refreshSampleAreaBounds (SampleArea* areaToSkip)
{
    if (getTotalSamples() == 0)
        return;

    for (int i = 0; i < areas.size(); ++i)
    {
        auto* area = areas.getUnchecked (i);

        if (area == areaToSkip)
            continue;

        const auto range = area->getSampleRange();
        const int x1 = getSamplePositionX (area, range.getStart());
        const int x2 = getSamplePositionX (area, range.getEnd());

        area->getLeftEdge().setTooltip (juce::String (range.getStart()));
        area->getRightEdge().setTooltip (juce::String (range.getEnd()));

        // The first area also decides which part the preview shows, so that part stays put while
        // the first area itself is skipped.
        if (i == 0)
        {
            preview.setDisplayedRange (x1, x2);
            preview.repaint();
        }

        area->setBounds (x1, 0, x2 - x1, getHeight());
    }

    repaint();
}

// Spreads the samples so that the last one falls on the right edge: with 101 samples over 500
// pixels, sample 50 is at 250 and sample 100 at 500. Larger numbers stay at the right edge. The
// result is in the coordinates of the area's parent, which may be a component other than this
// display.
int AudioDisplayComponent::getSamplePositionX (const SampleArea* area, int sample) const
{
    const int total = getTotalSamples();

    // One sample (or none) has no span to spread over.
    const int x = total > 1 ? juce::roundToInt ((double) getWidth() * juce::jmin (1.0, (double) sample / (double) (total - 1)))
                            : 0;

    if (area != nullptr)
        if (auto* p = area->getParentComponent(); p != nullptr && p != this)
            return p->getLocalPoint (this, juce::Point<int> (x, 0)).x;

    return x;
}

void AudioDisplayComponent::sendAreaChangedMessage()
{
    // The index is -1 when the current area is not in the list.
    const int index = areas.indexOf (currentArea);
    const auto listeners = areaListeners; // a listener may leave while it is told

    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners.getReference (i).get())
            l->rangeChanged (this, index);

    repaint();
}

void AudioDisplayComponent::addAreaListener (Listener* l)
{
    if (l == nullptr)
        return;

    // Entries whose listener has been deleted are dropped here, which keeps the list from growing
    // with dead references.
    areaListeners.removeIf ([] (const juce::WeakReference<Listener>& w) { return w.get() == nullptr; });

    for (const auto& existing : areaListeners)
        if (existing.get() == l)
            return;

    areaListeners.add (l);
}

// Dead entries go along with the given listener, so passing null merely tidies the list.
void AudioDisplayComponent::removeAreaListener (Listener* l)
{
    areaListeners.removeIf ([l] (const juce::WeakReference<Listener>& w) { return w.get() == l || w.get() == nullptr; });
}

void AudioDisplayComponent::setPlaybackPosition (double position)
{
    if (position != playbackPosition)
    {
        playbackPosition = position;
        repaint();
    }
}

// ---- SampleArea ------------------------------------------------------------------------------------

AudioDisplayComponent::SampleArea::SampleArea (int type, AudioDisplayComponent& display)
    : parentDisplay (display), areaType (type)
{
    // One look-and-feel object serves both edges and must outlive their use of it. The edges have
    // to exist before setAreaEnabled, which dereferences them.
    edgeLookAndFeel = std::make_unique<EdgeLookAndFeel> (*this);
    leftEdge = std::make_unique<AreaEdge> (this, juce::ResizableEdgeComponent::leftEdge);
    rightEdge = std::make_unique<AreaEdge> (this, juce::ResizableEdgeComponent::rightEdge);

    addAndMakeVisible (*leftEdge);
    addAndMakeVisible (*rightEdge);

    setAreaEnabled (false);

    leftEdge->setLookAndFeel (edgeLookAndFeel.get());
    rightEdge->setLookAndFeel (edgeLookAndFeel.get());
    // The area listens to its edges, so its own mouse handlers run for drags that start on an
    // edge.
    leftEdge->addMouseListener (this, true);
    rightEdge->addMouseListener (this, true);

    // Clicks on the area's body pass through to what lies beneath, while the edges can still
    // receive them.
    setInterceptsMouseClicks (false, true);
}

AudioDisplayComponent::SampleArea::~SampleArea()
{
    leftEdge->removeMouseListener (this);
    rightEdge->removeMouseListener (this);
    // The edges must let go of the look-and-feel before it is deleted below.
    leftEdge->setLookAndFeel (nullptr);
    rightEdge->setLookAndFeel (nullptr);
    edgeLookAndFeel.reset();
    rightEdge.reset();
    leftEdge.reset();
}

juce::Colour AudioDisplayComponent::SampleArea::getAreaColour (int type) noexcept
{
    switch (type)
    {
        case 0:  return juce::Colour (0xffffffff);
        case 1:  return juce::Colour (0xff0000ff);
        case 2:  return juce::Colour (0xff008000);
        case 3:  return juce::Colour (0xffffff00);
        default: return juce::Colour (0x00000000);
    }
}

// Controls whether the edges can be grabbed; paint() also uses the flag to draw a disabled area
// fainter.
void AudioDisplayComponent::SampleArea::setAreaEnabled (bool shouldBeEnabled)
{
    areaEnabled = shouldBeEnabled;
    leftEdge->setInterceptsMouseClicks (areaEnabled, false);
    rightEdge->setInterceptsMouseClicks (areaEnabled, false);
    repaint();
}

// Takes limits in samples, despite the name, and stores them as pixels for the display width at
// the time of the call. The constraint is switched off only when both ranges are empty; one empty
// range still counts and pins that edge to a single position.
void AudioDisplayComponent::SampleArea::setAllowedPixelRanges (juce::Range<int> startRange, juce::Range<int> endRange)
{
    if (startRange.isEmpty() && endRange.isEmpty())
    {
        useConstraint = false;
        return;
    }

    useConstraint = true;
    allowedStart = { parentDisplay.getSamplePositionX (this, startRange.getStart()),
                     parentDisplay.getSamplePositionX (this, startRange.getEnd()) };
    allowedEnd = { parentDisplay.getSamplePositionX (this, endRange.getStart()),
                   parentDisplay.getSamplePositionX (this, endRange.getEnd()) };
}

int AudioDisplayComponent::SampleArea::getSampleForX (int x) const
{
    const auto displayX = getParentComponent() != nullptr && getParentComponent() != &parentDisplay
                              ? parentDisplay.getLocalPoint (getParentComponent(), juce::Point<int> (x, 0)).x
                              : x;

    if (parentDisplay.getWidth() <= 0)
        return 0;

    // The cast truncates towards zero: x 250 of 500 pixels with 101 samples gives 50.5, so sample
    // 50.
    return (int) ((double) displayX / (double) parentDisplay.getWidth() * (double) parentDisplay.getTotalSamples());
}

void AudioDisplayComponent::SampleArea::resized()
{
    // Each handle is 5 pixels wide, so at the 10 pixel minimum kept by checkBounds the two just
    // fit side by side.
    leftEdge->setBounds (0, 0, 5, getHeight());
    rightEdge->setBounds (getWidth() - 5, 0, 5, getHeight());
}

void AudioDisplayComponent::SampleArea::paint (juce::Graphics& g)
{
    const auto c = getAreaColour (areaType);
    const auto outline = c.withAlpha ((juce::uint8) 0x4c);

    // This type is drawn as a ramp rising from bottom left to top right instead of a rectangle.
    if (areaType == 3)
    {
        juce::Path p;
        p.startNewSubPath (0.0f, (float) getHeight());
        p.lineTo ((float) getWidth(), 0.0f);
        p.lineTo ((float) getWidth(), (float) getHeight());
        p.closeSubPath();

        g.setColour (c.withAlpha (areaEnabled ? 0.1f : 0.05f));
        g.fillPath (p);
        g.setColour (outline);
        g.strokePath (p, juce::PathStrokeType (1.0f));
    }
    else if (areaType == 0)
    {
        g.setColour (juce::Colours::white.withAlpha (areaEnabled ? 0.1f : 0.02f));
        g.fillAll();
        g.setColour (outline);
        g.drawRect (getLocalBounds(), 1);
    }
    else
    {
        g.setColour (c.withAlpha (areaEnabled ? 0.15f : 0.06f));
        g.fillAll();
        g.setColour (outline);
        g.drawRect (getLocalBounds(), 1);
        g.setColour (c);
        g.fillRect (0, 0, 1, getHeight());
        g.fillRect (getWidth() - 1, 0, 1, getHeight());
    }
}

// Remembers the width so that mouseUp can tell a drag from a plain click, and makes this area the
// current one, whose index sendAreaChangedMessage reports.
void AudioDisplayComponent::SampleArea::mouseDown (const juce::MouseEvent& e)
{
    widthAtMouseDown = getWidth();
    leftEdgeClicked = e.eventComponent == leftEdge.get();
    parentDisplay.setCurrentArea (this);
}

void AudioDisplayComponent::SampleArea::mouseDrag (const juce::MouseEvent&)
{
    checkBounds();
    parentDisplay.refreshSampleAreaBounds (this);
}

void AudioDisplayComponent::SampleArea::mouseUp (const juce::MouseEvent& e)
{
    checkBounds();
    leftEdgeClicked = e.eventComponent == leftEdge.get();

    // A click that moved nothing leaves the range alone; converting pixels back to samples would
    // otherwise shift it by rounding.
    if (getWidth() == widthAtMouseDown)
        return;

    if (leftEdgeClicked)
    {
        sampleRange.setStart (getSampleForX (getX()));

        if (sampleRange.getEnd() < sampleRange.getStart())
            sampleRange.setEnd (sampleRange.getStart());
    }
    else
    {
        const int end = getSampleForX (getRight());
        // The start is lowered with the end if needed: a range of 100 to 200 whose new end is 80
        // becomes 80 to 80.
        sampleRange = { juce::jmin (sampleRange.getStart(), end), end };
    }

    parentDisplay.sendAreaChangedMessage();
}

// Corrects the bounds after a mouse move, in order: minimum width, left border, right border, then
// the allowed ranges. The tests use the edges read on entry, apart from x after the left border
// correction, and a later step replaces the bounds set by an earlier one.
void AudioDisplayComponent::SampleArea::checkBounds()
{
    int x = getX();
    const int width = getWidth(), height = getHeight();
    const int right = x + width;
    auto* parent = getParentComponent();

    // The edge that is not being dragged stays put: dragging the left edge to a width of 4 with
    // the right edge at 200 gives x 190 and width 10.
    if (width < 10)
        setBounds (leftEdgeClicked ? right - 10 : x, 0, 10, height);

    if (x < 0)
    {
        setBounds (0, 0, right, height);
        x = 0;
    }

    if (parent != nullptr && right > parent->getWidth())
        setBounds (x, 0, parent->getWidth() - x, height);

    // At most one of these branches runs per call, with the start limits tested first. Each one
    // recomputes the width so that the opposite edge keeps its place.
    if (useConstraint)
    {
        if (x < allowedStart.first)
            setBounds (allowedStart.first, 0, right - allowedStart.first, height);
        else if (x > allowedStart.second)
            setBounds (allowedStart.second, 0, right - allowedStart.second, height);
        else if (right < allowedEnd.first)
            setBounds (x, 0, allowedEnd.first - x, height);
        else if (right > allowedEnd.second)
            setBounds (x, 0, allowedEnd.second - x, height);
    }
}

void AudioDisplayComponent::SampleArea::EdgeLookAndFeel::drawStretchableLayoutResizerBar (
    juce::Graphics& g, int w, int h, bool, bool isMouseOver, bool isMouseDragging)
{
    if (isMouseDragging)
    {
        g.fillAll (juce::Colour (0x4cffffff));
        g.setColour (juce::Colour (0xb3ffffff));
        // The bright line marks the outer side of the dragged handle. Both edges share this
        // object, so the area is asked which one was clicked.
        g.fillRect (area.isLeftEdgeClicked() ? 0 : w - 1, 0, 1, h);
    }
    else
    {
        // An edge that is neither dragged nor under the mouse gets zero alpha and is invisible.
        g.fillAll (getAreaColour (area.getAreaType()).withAlpha (isMouseOver ? 0.2f : 0.0f));
    }
}
} // namespace ovra
