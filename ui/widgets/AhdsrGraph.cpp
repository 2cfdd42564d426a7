/*
 * Polls an envelope on a timer and draws from cached copies of what it read. A tick copies the
 * attributes and the playing state into members, rebuilds the paths through the two scaling
 * functions if an attribute differs, and asks for a repaint. Painting works on those members and
 * reads just the clock live, to place the ball. getSegmentForState links a state to its path and
 * duration, for the highlight as well as for the ball.
 */
#include "ui/widgets/AhdsrGraph.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

#include <cmath>

namespace ovra
{

AhdsrGraph::AhdsrGraph (Processor* envelope) : processor (envelope)
{
    // The graph is painted from a cached image, so a change to a member shows only after
    // repaint().
    setBufferedToImage (true);
    setColour (lineColour, juce::Colour (0x4cd3d3d3));

    // A null envelope also fails the cast in getStateSource, so it leaves the timer off too.
    // resized() takes a running timer as the sign that there is an envelope to follow.
    if (getStateSource() != nullptr)
        startTimer (timerInterval);
}

AhdsrGraph::~AhdsrGraph()
{
    stopTimer();

    for (auto& p : paths)
        p.clear();

    processor = nullptr;
}

const EnvelopeDisplayState* AhdsrGraph::getStateSource() const
{
    return dynamic_cast<const EnvelopeDisplayState*> (processor.get());
}

double AhdsrGraph::getUptime() const
{
    if (auto* p = processor.get())
        if (auto* mc = p->getMainController())
            return mc->getUptime();

    return 0.0;
}

// The exponent spreads out the levels near 0 dB: -6 dB gives 0.06 ^ 0.4, about 0.32, and -50 dB
// gives about 0.76. Values outside -100 to 0 dB are clamped first, and a non-finite one, such as
// minus infinity, lands at the bottom.
float AhdsrGraph::getLevelPosition (float decibels) noexcept
{
    const float proportion = std::isfinite (decibels) ? juce::jlimit (0.0f, 1.0f, 1.0f - (decibels + 100.0f) / 100.0f) : 1.0f;
    return std::pow (proportion, 0.4f);
}

// The fifth root keeps short times visible: 20 ms gives about 0.25 and 20000 ms gives 1. Longer
// times are not clamped and return more than 1. Zero, negative and non-finite times return 0
// before the power is taken.
float AhdsrGraph::getTimePosition (float milliseconds) noexcept
{
    if (! std::isfinite (milliseconds) || milliseconds <= 0.0f)
        return 0.0f;

    return std::pow (milliseconds / 20000.0f, 0.2f);
}

void AhdsrGraph::timerCallback()
{
    auto* p = processor.get();
    auto* source = getStateSource();

    if (p == nullptr || source == nullptr)
        return;

    std::array<float, numValues> now {};

    for (int i = 0; i < numValues; ++i)
        now[(size_t) i] = p->getAttribute (firstAttribute + i);

    const auto state = source->getEnvelopeDisplayState();
    lastState = state.state;
    lastStateTime = state.startTime;

    // Only the path building is skipped when nothing changed; the repaint below is still needed
    // because the ball moves with the clock.
    if (now != values)
    {
        values = now;
        rebuildPaths();
    }

    repaint();
}

void AhdsrGraph::enableFlatDesign (bool shouldUseFlatDesign)
{
    useFlatDesign = shouldUseFlatDesign;
    repaint();
}

void AhdsrGraph::resized()
{
    // The paths follow the size only once the graph follows an envelope: an unconnected graph
    // keeps its empty paths.
    if (isTimerRunning())
        rebuildPaths();
}

// Lays the segments out inside a 3 pixel margin. At a width of 206, w is 200 and seg is 40: attack
// and hold each take 40 pixels at 20000 ms, the decay segment ends at x 160, and the release
// starts there.
void AhdsrGraph::rebuildPaths()
{
    const float w = (float) getWidth() - 6.0f;
    const float h = (float) getHeight() - 6.0f;
    const float bottom = h + 3.0f;
    const float seg = 0.2f * w;

    const float a = getLevelPosition (values[sustainLevel]);
    const float b = getLevelPosition (values[attackLevel]);
    // The smaller position is the louder level, so the peak takes the louder of attack level and
    // sustain level, and the sustain line cannot rise above it.
    const float top = h * juce::jmin (a, b) + 3.0f;
    const float curve = std::isfinite (values[attackCurve]) ? values[attackCurve] : 0.0f;

    for (auto& p : paths)
        p.clear();

    auto& whole = paths[wholePath];
    auto& attack = paths[attackPath];
    auto& hold = paths[holdPath];
    auto& decay = paths[decayPath];
    auto& release = paths[releasePath];

    whole.startNewSubPath (3.0f, bottom);
    attack.startNewSubPath (3.0f, bottom);
    const float xA = getTimePosition (values[attackTime]) * seg + 3.0f;
    // The curve value moves the control point vertically at the middle of the attack: 0 puts it
    // level with the peak for a fast early rise, 0.5 gives a straight line, and 1 puts it on the
    // baseline for a slow start.
    const juce::Point<float> attackControl ((xA + 3.0f) / 2.0f, (h - h * juce::jmin (a, b)) * curve + top);
    whole.quadraticTo (attackControl, { xA, top });
    attack.quadraticTo (attackControl, { xA, top });
    attack.lineTo (xA, bottom);
    attack.closeSubPath();

    hold.startNewSubPath (xA, bottom);
    hold.lineTo (xA, top);
    const float xH = xA + getTimePosition (values[holdTime]) * seg;
    whole.lineTo (xH, top);
    hold.lineTo (xH, top);
    hold.lineTo (xH, bottom);
    hold.closeSubPath();

    decay.startNewSubPath (xH, bottom);
    decay.lineTo (xH, top);
    const float xR = 0.8f * w;
    const float ySustain = h * a + 3.0f;
    // The decay may stretch over four segment widths but is cut at xR, so the flat sustain line
    // that follows does not run backwards.
    const float xD = juce::jmin (xR, getTimePosition (values[decayTime]) * seg * 4.0f + xH);
    whole.quadraticTo ({ xH, ySustain }, { xD, ySustain });
    decay.quadraticTo ({ xH, ySustain }, { xD, ySustain });
    whole.lineTo (xR, ySustain);
    decay.lineTo (xR, ySustain);
    decay.lineTo (xR, bottom);
    decay.closeSubPath();

    release.startNewSubPath (xR, bottom);
    release.lineTo (xR, ySustain);
    const float xE = xR + getTimePosition (values[releaseTime]) * seg;
    whole.quadraticTo ({ xR, bottom }, { xE, bottom });
    release.quadraticTo ({ xR, bottom }, { xE, bottom });
    release.closeSubPath();
    whole.closeSubPath();
}

// On false both outputs are left untouched, so a caller must test the result before reading them.
// The factors make the ball arrive early, after half the decay time or 80 % of the release time.
// Sustain reuses the decay path with a tiny duration, which drives the progress to its end almost
// at once.
bool AhdsrGraph::getSegmentForState (int state, PathId& segment, float& durationMs) const noexcept
{
    switch (state)
    {
        case EnvelopeDisplayState::attack: segment = attackPath; durationMs = values[attackTime]; return true;
        case EnvelopeDisplayState::hold: segment = holdPath; durationMs = values[holdTime]; return true;
        case EnvelopeDisplayState::decay: segment = decayPath; durationMs = values[decayTime] * 0.5f; return true;
        case EnvelopeDisplayState::sustain: segment = decayPath; durationMs = 0.001f; return true;
        case EnvelopeDisplayState::release: segment = releasePath; durationMs = values[releaseTime] * 0.8f; return true;
        default: return false;
    }
}

bool AhdsrGraph::getBallPosition (juce::Point<float>& centre) const
{
    PathId segment;
    float duration;

    if (! getSegmentForState (lastState, segment, duration))
        return false;

    const auto& path = paths[(size_t) segment];
    const auto bounds = path.getBounds();
    float progress = 0.0f;

    // The uptime difference is in seconds and the duration in milliseconds: 0.1 s into a release
    // of 500 ms gives 100 / 400, so 0.25. A zero duration skips the division and leaves the ball
    // at the segment's start.
    if (duration > 0.0f && std::isfinite (duration))
        progress = juce::jlimit (0.01f, 1.0f, (float) ((getUptime() - lastStateTime) * 1000.0 / duration));

    // Half a pixel inside the segment at either end: a line on the segment's own edge would meet
    // no inside to clip to (the sustain state sits at the very end of the decay).
    const float x = juce::jlimit (bounds.getX() + 0.5f, juce::jmax (bounds.getX() + 0.5f, bounds.getRight() - 0.5f),
                                  bounds.getX() + progress * bounds.getWidth());
    // The vertical line stops one pixel above the baseline, and only its part inside the segment
    // is kept.
    const auto clipped = path.getClippedLine ({ x, 0.0f, x, (float) getHeight() - 4.0f }, false);

    if (clipped.getLength() <= 0.0f)
        return false;

    // The end with the smaller y lies on the curve, whichever way round the clipped line comes
    // back.
    centre = clipped.getStartY() <= clipped.getEndY() ? clipped.getStart() : clipped.getEnd();
    return true;
}

void AhdsrGraph::paint (juce::Graphics& g)
{
    const auto& whole = paths[wholePath];

    if (useFlatDesign)
    {
        g.setColour (findColour (bgColour));
        g.fillRect (g.getClipBounds());
        g.setColour (findColour (fillColour));
        g.fillPath (whole);
        g.setColour (findColour (lineColour));
        g.strokePath (whole, juce::PathStrokeType (1.0f));
        g.setColour (findColour (outlineColour));
        g.drawRect (getLocalBounds(), 1);
    }
    else
    {
        drawPathWithBorders (g, whole, (float) getWidth(), (float) getHeight(), true);
        g.setColour (isColourSpecified (lineColour) ? findColour (lineColour) : juce::Colours::black);
        g.strokePath (whole, juce::PathStrokeType (1.0f));
        g.setColour (juce::Colour (0x19d3d3d3));
        g.drawRect (getLocalBounds(), 1);
    }

    PathId segment;
    float duration;

    if (! getSegmentForState (lastState, segment, duration))
        return;

    g.setColour (juce::Colour (0x19ffffff));
    g.fillPath (paths[(size_t) segment]);

    juce::Point<float> centre;

    if (getBallPosition (centre))
    {
        // The line colour set in the constructor is translucent, so the alpha is raised to make
        // the ball opaque.
        g.setColour (findColour (lineColour).withAlpha ((juce::uint8) 0xff));
        g.fillEllipse (centre.x - 3.0f, centre.y - 3.0f, 6.0f, 6.0f);
    }
}

} // namespace ovra
